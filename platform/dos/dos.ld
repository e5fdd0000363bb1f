/* A small-model MZ .EXE without relocations.
 *
 * The file is the 32-byte header, the code (CS, offsets from 0) padded to
 * a paragraph, then the data (DS = SS = ES, offsets from 0), padded to a
 * whole 512-byte page: DOSBox reckons a program's size in whole pages
 * while DOS counts the bytes of the last one, and so both give the same.
 * The bss and the stack follow the data in memory only; the page's
 * padding lies under the bss. The header fields:
 *   offset 0x00  "MZ"
 *   offset 0x02  bytes in the last 512-byte page (0: a whole page)
 *   offset 0x04  pages in the file, the last one partly
 *   offset 0x06  relocations: none
 *   offset 0x08  header size in paragraphs
 *   offset 0x0A  paragraphs needed beyond the image: bss and stack
 *   offset 0x0C  paragraphs wanted beyond the image: all; startup shrinks
 *   offset 0x0E  SS, paragraphs from the image's start: the data segment
 *   offset 0x10  SP: the top of the stack
 *   offset 0x12  checksum, unused
 *   offset 0x14  IP
 *   offset 0x16  CS, paragraphs from the image's start
 *   offset 0x18  offset of the relocation table
 *   offset 0x1A  overlay number
 */
OUTPUT_ARCH(i386)
ENTRY(_start)

/* 16 KB unless add_dos_exe gives another size: a stack that overflows
 * writes silently over the bss below it. */
STACK_SIZE = DEFINED(STACK_SIZE) ? STACK_SIZE : 0x4000;

SECTIONS
{
	.header 0 : AT(0) {
		SHORT(0x5A4D)
		SHORT(__file_size % 512)
		SHORT((__file_size + 511) / 512)
		SHORT(0)
		SHORT(2)
		SHORT(MAX(32 + SIZEOF(.text) + __data_paras * 16 - __file_size, 0) / 16)
		SHORT(0xFFFF)
		SHORT(__code_paras)
		SHORT(__stack_top)
		SHORT(0)
		SHORT(_start)
		SHORT(0)
		SHORT(0x1C)
		SHORT(0)
		. = 32;
	}

	.text 0 : AT(32) {
		*(.startup)
		*(.text .text.*)
		. = ALIGN(16);
	}
	__code_paras = SIZEOF(.text) / 16;

	.data 0 : AT(32 + SIZEOF(.text)) {
		*(.rodata .rodata.*)
		. = ALIGN(4);
		__init_array_start = .;
		KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
		KEEP(*(.init_array))
		__init_array_end = .;
		*(.data .data.*)
		. = ALIGN(16);
	}
	__data_file = SIZEOF(.data);
	__file_size = ALIGN(32 + SIZEOF(.text) + __data_file, 512);

	.bss __data_file (NOLOAD) : {
		__bss_start = .;
		*(.bss .bss.* COMMON)
		. = ALIGN(16);
		. += STACK_SIZE;
		__bss_end = .;
	}
	__stack_top = __bss_end;
	__data_paras = __bss_end / 16;

	ASSERT(SIZEOF(.text) <= 0x10000, "code over 64 KB")
	ASSERT(__bss_end <= 0xFFF0, "data, bss and stack over 64 KB")

	/DISCARD/ : {
		*(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) *(.dtors*)
	}
}
