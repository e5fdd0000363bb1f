# The fake XMS driver's resident part (tests/dos/fakexms.cpp): an int 2Fh
# handler that answers 4310h with its own entry, and that entry, which
# refuses what its settings say and passes every other call to the real
# driver's entry. Its variables lie in the code segment: a caller's DS is
# its own.
	.code16
	.text

# The entry, called far with AH the function. A move (0Bh) of odd length
# is refused with A7h, as XMS 3.0 has it; the move numbered fail_move
# (counted from 1) fails with A9h; the free (0Ah) numbered fail_free, or
# every free where it is FFFFh, is said to fail with A2h, after the real
# driver has freed the block, so that the session's memory stays whole. A
# failure is AX 0 and the error code in BL.

# Counts a call in count; ZF set where it is the call numbered nth.
.macro	numbered count, nth
	incw	%cs:\count
	pushw	%ax
	movw	%cs:\count, %ax
	cmpw	%cs:\nth, %ax
	popw	%ax
.endm

entry:
	cmpb	$0x0b, %ah
	je	move
	cmpb	$0x0a, %ah
	jne	pass
	cmpw	$0, %cs:fail_free
	je	pass
	cmpw	$0xffff, %cs:fail_free
	je	1f
	numbered frees, fail_free
	jne	pass
1:	lcallw	*%cs:real
	movb	$0xa2, %bl
	jmp	refuse
move:
	testb	$1, (%si)
	jz	1f
	movb	$0xa7, %bl
	jmp	refuse
1:	cmpw	$0, %cs:fail_move
	je	pass
	numbered moves, fail_move
	jne	pass
	movb	$0xa9, %bl
refuse:
	xorw	%ax, %ax
	lret
pass:
	ljmpw	*%cs:real

handler:
	cmpw	$0x4310, %ax
	jne	1f
	pushw	%cs
	popw	%es
	movw	$entry, %bx
	iret
1:	ljmpw	*%cs:old2f

# void FakeInstall(uint32_t real, uint16_t fail_move, uint16_t fail_free):
# the settings, and int 2Fh pointed at the handler (int 21h 35h, 25h).
	.globl	FakeInstall
FakeInstall:
	pushl	%ebx
	pushw	%es
	pushw	%ds
	movl	12(%esp), %eax
	movl	%eax, %cs:real
	movw	16(%esp), %ax
	movw	%ax, %cs:fail_move
	movw	20(%esp), %ax
	movw	%ax, %cs:fail_free
	movw	$0x352f, %ax
	int	$0x21
	movw	%bx, %cs:old2f
	movw	%es, %cs:old2f+2
	pushw	%cs
	popw	%ds
	movw	$handler, %dx
	movw	$0x252f, %ax
	int	$0x21
	popw	%ds
	popw	%es
	popl	%ebx
	retl

# void FakeRemove(): int 2Fh as it was.
	.globl	FakeRemove
FakeRemove:
	pushw	%ds
	movw	%cs:old2f, %dx
	movw	%cs:old2f+2, %ds
	movw	$0x252f, %ax
	int	$0x21
	popw	%ds
	retl

real:
	.long	0
old2f:
	.long	0
moves:
	.word	0
fail_move:
	.word	0
frees:
	.word	0
fail_free:
	.word	0

	.section .note.GNU-stack, "", @progbits
