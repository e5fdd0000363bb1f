# int DosExec(const char* path, void* block): runs the program at path
# with the parameter block (int 21h 4B00h); returns 0 or the DOS code.
# DOS gives back only the low halves of the registers it saves, and the
# child, being code of this build, uses whole ones: every register the
# caller keeps is saved here whole, SS and ESP in the code segment, which
# is the one segment still known on return.
	.code16
	.text
	.globl	DosExec
DosExec:
	pushl	%ebp
	pushl	%ebx
	pushl	%esi
	pushl	%edi
	pushw	%ds
	pushw	%es
	movl	24(%esp), %edx
	movl	28(%esp), %ebx
	movw	%ss, %cs:saved_ss
	movl	%esp, %cs:saved_esp
	movw	$0x4b00, %ax
	int	$0x21
	movw	%cs:saved_ss, %ss
	movl	%cs:saved_esp, %esp
	popw	%es
	popw	%ds
	movzwl	%ax, %eax
	jc	1f
	xorl	%eax, %eax
1:	popl	%edi
	popl	%esi
	popl	%ebx
	popl	%ebp
	retl

saved_ss:
	.word	0
saved_esp:
	.long	0

	.section .note.GNU-stack, "", @progbits
