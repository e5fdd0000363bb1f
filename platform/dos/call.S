# The way from C++ into DOS and into memory outside the data segment.
# Functions built with -m16 are called with calll and return with retl;
# arguments are 32-bit stack slots.
	.code16
	.text

# int DosCall(DosRegs* r): loads AX BX CX DX SI DI DS ES from *r, calls
# int 21h, stores them back and returns the carry flag. The block is
# addressed through BP, whose segment is SS: it stays reachable while DS
# holds the caller's segment for the call.
	.globl	DosCall
DosCall:
	pushl	%ebp
	pushl	%ebx
	pushl	%esi
	pushl	%edi
	movl	20(%esp), %ebp
	pushw	%ds
	pushw	%es
	movw	14(%bp), %es
	movw	0(%bp), %ax
	movw	2(%bp), %bx
	movw	4(%bp), %cx
	movw	6(%bp), %dx
	movw	8(%bp), %si
	movw	10(%bp), %di
	movw	12(%bp), %ds
	int	$0x21
	movw	%ax, 0(%bp)
	movw	%bx, 2(%bp)
	movw	%cx, 4(%bp)
	movw	%dx, 6(%bp)
	movw	%si, 8(%bp)
	movw	%di, 10(%bp)
	movw	%ds, 12(%bp)
	movw	%es, 14(%bp)
	sbbl	%eax, %eax
	negl	%eax
	popw	%es
	popw	%ds
	popl	%edi
	popl	%esi
	popl	%ebx
	popl	%ebp
	retl

# void FarCopy(uint16_t dseg, uint16_t doff, uint16_t sseg, uint16_t soff,
#     unsigned n): four bytes a step, then the bytes over; the blocks it
# copies are whole slots, and each step costs an emulator about the same
# whatever its size.
	.globl	FarCopy
FarCopy:
	pushl	%esi
	pushl	%edi
	pushw	%ds
	pushw	%es
	movw	16(%esp), %es
	movzwl	20(%esp), %edi
	movw	24(%esp), %ds
	movzwl	28(%esp), %esi
	movl	32(%esp), %ecx
	movl	%ecx, %edx
	shrl	$2, %ecx
	rep movsl
	movl	%edx, %ecx
	andl	$3, %ecx
	rep movsb
	popw	%es
	popw	%ds
	popl	%edi
	popl	%esi
	retl

# void FarZero(uint16_t seg, uint16_t off, unsigned n)
	.globl	FarZero
FarZero:
	pushl	%edi
	pushw	%es
	movw	10(%esp), %es
	movzwl	14(%esp), %edi
	movl	18(%esp), %ecx
	movl	%ecx, %edx
	shrl	$2, %ecx
	xorl	%eax, %eax
	rep stosl
	movl	%edx, %ecx
	andl	$3, %ecx
	rep stosb
	popw	%es
	popl	%edi
	retl

# uint8_t FarByte(uint16_t seg, uint16_t off)
	.globl	FarByte
FarByte:
	pushw	%ds
	movw	6(%esp), %ds
	movzwl	10(%esp), %eax
	movzbl	(%eax), %eax
	popw	%ds
	retl

# uint32_t XmsEntry(): int 2Fh 4300h says whether an XMS driver is there
# (80h in AL), 4310h where it is called (ES:BX).
	.globl	XmsEntry
XmsEntry:
	pushl	%ebx
	pushw	%es
	xorl	%ebx, %ebx
	movw	$0x4300, %ax
	int	$0x2f
	cmpb	$0x80, %al
	jne	1f
	movw	$0x4310, %ax
	int	$0x2f
	movw	%es, %ax
	shll	$16, %eax
	movw	%bx, %ax
	jmp	2f
1:	xorl	%eax, %eax
2:	popw	%es
	popl	%ebx
	retl

# uint32_t XmsCall(uint16_t ax, uint16_t dx, const void* si): a far call
# to the driver with DS the data segment. The driver keeps the other
# registers but BX, as the XMS interface has it; those the compiler keeps
# are saved whole anyway.
	.globl	XmsCall
XmsCall:
	pushl	%ebx
	pushl	%esi
	pushl	%edi
	pushl	%ebp
	pushw	%ds
	pushw	%es
	movw	24(%esp), %ax
	movw	28(%esp), %dx
	movw	32(%esp), %si
	lcallw	*g_xms
	popw	%es
	popw	%ds
	shll	$16, %edx
	movw	%ax, %dx
	movl	%edx, %eax
	popl	%ebp
	popl	%edi
	popl	%esi
	popl	%ebx
	retl

	.section .note.GNU-stack, "", @progbits
