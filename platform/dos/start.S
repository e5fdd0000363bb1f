# Entry of a small-model .EXE: DOS sets CS to the code and SS:SP to the top
# of the stack in the data segment; DS and ES still hold the PSP.
	.code16
	.section .startup, "ax"
	.globl	_start
_start:
	cld
	movw	%ds, %bx
	movw	%ss, %ax
	movw	%ax, %ds
	movw	%ax, %es
	# Code built with -m16 addresses locals through the whole ESP.
	movzwl	%sp, %esp

	movw	$__bss_start, %di
	movw	$__bss_end, %cx
	subw	%di, %cx
	xorb	%al, %al
	rep stosb
	movw	%bx, g_psp

	# Keep only the PSP, the code and the data segment: the rest of the
	# program's block goes back to DOS for the cache.
	movw	%ds, %ax
	subw	%bx, %ax
	addw	$__data_paras, %ax
	movw	%bx, %es
	movw	%ax, %bx
	movb	$0x4a, %ah
	int	$0x21
	movw	%ds, %ax
	movw	%ax, %es
	jc	nomem

	movl	$__init_array_start, %esi
1:	cmpl	$__init_array_end, %esi
	jae	2f
	calll	*(%esi)
	addl	$4, %esi
	jmp	1b
2:
	# Freestanding, clang mangles main like any function: int main(int, char**).
	pushl	$0
	pushl	$0
	calll	_Z4mainiPPc
	movb	$0x4c, %ah
	int	$0x21

nomem:
	movw	$0x4c08, %ax
	int	$0x21

	.section .note.GNU-stack, "", @progbits
