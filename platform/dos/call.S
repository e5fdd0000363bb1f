# The way from C++ into DOS and into memory outside the data segment.
# Functions built with -m16 are called with calll and return with retl;
# arguments are 32-bit stack slots.
	.code16
	.text

# int DosCall(DosRegs* r): loads AX BX CX DX SI DI DS ES from *r, calls
# int 21h, stores them back and returns the carry flag. The block is
# addressed through BP, whose segment is SS: it stays reachable while DS
# holds the caller's segment for the call. A critical error during the
# call fails it, whatever DOS returned, with the cause's code in AX
# (Critical, below) rather than the 5 or 3 that DOS gives after a Fail.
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
	movw	$0, %cs:critical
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
	movw	%cs:critical, %cx
	jcxz	1f
	movw	%cx, 0(%bp)
	movl	$1, %eax
1:	popw	%es
	popw	%ds
	popl	%edi
	popl	%esi
	popl	%ebx
	popl	%ebp
	retl

# The code of the first critical error (platform/util/where.h's kDosCritical).
	.equ	kDosCritical, 19

# The critical error handler (int 24h), which DOS calls when a device
# fails (a write-protected or an empty drive, a sector it cannot read)
# instead of prompting for Abort, Retry, Ignore or Fail: it keeps the
# first cause since DosCall began, the driver's code (DI's low byte) plus
# kDosCritical, and answers Fail, so that DOS returns from the call at
# once. Where DOS allows no Fail (AH bit 3) it answers Ignore where that
# is allowed (bit 5); DosCall fails the call either way.
Critical:
	pushw	%dx
	movw	%di, %dx
	xorb	%dh, %dh
	addw	$kDosCritical, %dx
	cmpw	$0, %cs:critical
	jne	1f
	movw	%dx, %cs:critical
1:	popw	%dx
	movb	$3, %al
	testb	$0x08, %ah
	jnz	2f
	testb	$0x20, %ah
	jz	2f
	movb	$0, %al
2:	iret

# The break handler (int 23h), which DOS calls on a Ctrl-C or Ctrl-Break
# it finds at a call, with the call's registers and the program's own
# stack: BreakStop (process.cpp) ends the run, from the data segment, or
# returns once the run is stopping already, and DOS goes on with the call.
Break:
	pushal
	pushw	%ds
	pushw	%es
	movw	%cs:dataseg, %ax
	movw	%ax, %ds
	movw	%ax, %es
	movzwl	%sp, %esp
	cld
	calll	BreakStop
	popw	%es
	popw	%ds
	popal
	iret

# void DosHandlers(): int 23h and int 24h pointed at the handlers, for
# the rest of the run (int 21h 25h). DOS gives the parent's back itself:
# it keeps them in the PSP when the program starts and sets them from
# there again when it ends, whatever way.
	.globl	DosHandlers
DosHandlers:
	pushw	%ds
	movw	%ds, %cs:dataseg
	pushw	%cs
	popw	%ds
	movw	$Break, %dx
	movw	$0x2523, %ax
	int	$0x21
	movw	$Critical, %dx
	movw	$0x2524, %ax
	int	$0x21
	popw	%ds
	retl

critical:
	.word	0
dataseg:
	.word	0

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
