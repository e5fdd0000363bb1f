# FAKEDOS's resident part (tests/dos/fakedos.cpp): an int 21h handler in
# front of DOS's own that raises, once, what a DOS kernel raises where
# DOSBox's never does: a critical error of a disk (int 24h) at a call, or
# a break (int 23h) at a close. Its variables lie in the code segment: a
# caller's DS is its own.
	.code16
	.text

# A critical error (mode 1) at the first call of function func on the
# drive whose letter is drive: by a path on it, or for a close, read or
# write (3Eh to 40h) by the handle that the last open or create on it
# gave; a break (mode 2) at the close of the handle that the last create
# new (5Bh) gave. The mode is 0 once it is done.
hook:
	cmpb	$0, %cs:mode
	je	pass
	cmpb	$2, %cs:mode
	je	brk
	cmpb	%ah, %cs:func
	je	chosen
	cmpb	$0x3c, %ah
	je	opened
	cmpb	$0x3d, %ah
	je	opened
	cmpb	$0x5b, %ah
	je	opened
pass:
	ljmpw	*%cs:old21

opened:
	call	ondrive
	jne	pass
# The call made by DOS, and the handle it gave kept; its flags are the
# caller's.
keep:
	pushfw
	lcallw	*%cs:old21
	jc	1f
	movw	%ax, %cs:handle
1:	lret	$2

chosen:
	cmpb	$0x3e, %ah
	jb	bypath
	cmpb	$0x40, %ah
	ja	bypath
	cmpw	%cs:handle, %bx
	jne	pass
	jmp	raise
bypath:
	call	ondrive
	jne	pass

# The handler called as DOS calls it for a disk: AH the failures it may
# answer (fail, retry and ignore), AL the drive, DI the driver's code.
# After Fail the call fails with 5, as DOS fails a handle call then;
# after Ignore it goes on; after Retry or Abort the program ends with 254.
raise:
	movb	$0, %cs:mode
	pushaw
	pushw	%ds
	pushw	%es
	movb	%cs:drive, %al
	subb	$'A', %al
	movb	$0x38, %ah
	movzbw	%cs:code, %di
	int	$0x24
	movb	%al, %cs:answer
	popw	%es
	popw	%ds
	popaw
	cmpb	$3, %cs:answer
	je	failed
	cmpb	$0, %cs:answer
	je	pass
	movw	$0x4cfe, %ax
	int	$0x21
failed:
	movw	$5, %ax
	stc
	lret	$2

brk:
	cmpb	$0x5b, %ah
	je	keep
	cmpb	$0x3e, %ah
	jne	pass
	cmpw	%cs:handle, %bx
	jne	pass
	movb	$0, %cs:mode
	int	$0x23
	jmp	pass

# ZF set where the path at DS:DX starts with the drive's letter, in
# either case, and a colon.
ondrive:
	pushw	%ax
	pushw	%si
	movw	%dx, %si
	movb	(%si), %al
	andb	$0xdf, %al
	cmpb	%cs:drive, %al
	jne	1f
	cmpb	$':', 1(%si)
1:	popw	%si
	popw	%ax
	ret

# void FakeDosInstall(uint16_t mode, uint16_t func, uint16_t drive,
# uint16_t code): the settings, and int 21h pointed at the handler.
	.globl	FakeDosInstall
FakeDosInstall:
	pushl	%ebx
	pushw	%es
	pushw	%ds
	movw	16(%esp), %ax
	movb	%al, %cs:func
	movw	20(%esp), %ax
	movb	%al, %cs:drive
	movw	24(%esp), %ax
	movb	%al, %cs:code
	movw	$0x3521, %ax
	int	$0x21
	movw	%bx, %cs:old21
	movw	%es, %cs:old21+2
	movw	12(%esp), %ax
	movb	%al, %cs:mode
	pushw	%cs
	popw	%ds
	movw	$hook, %dx
	movw	$0x2521, %ax
	int	$0x21
	popw	%ds
	popw	%es
	popl	%ebx
	retl

# void FakeDosRemove(): int 21h as it was.
	.globl	FakeDosRemove
FakeDosRemove:
	pushw	%ds
	movw	%cs:old21, %dx
	movw	%cs:old21+2, %ds
	movw	$0x2521, %ax
	int	$0x21
	popw	%ds
	retl

old21:
	.long	0
handle:
	.word	0xffff
mode:
	.byte	0
func:
	.byte	0
drive:
	.byte	0
code:
	.byte	0
answer:
	.byte	0

	.section .note.GNU-stack, "", @progbits
