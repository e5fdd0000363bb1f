# Building DOS programs: add_dos_exe(NAME [STACK bytes] SOURCES...
# [LIBRARIES objects...]) makes NAME.EXE at the top of the build directory
# from the sources, the object libraries (cmake/layers.cmake), the DOS
# platform, the common layer, the record layer and the utilities, linked
# in that order. The stack shares the data segment's 64 KB with the data,
# and is 16 KB unless STACK says otherwise.

# GNU binutils, not the LLVM tools that CMake finds beside clang: ld.lld
# refuses the script's overlapping segments, and the check reads GNU
# objdump's disassembly.
find_program(DOS_LD NAMES ld.bfd REQUIRED)
find_program(DOS_OBJCOPY NAMES objcopy REQUIRED)
find_program(DOS_OBJDUMP NAMES objdump REQUIRED)
find_program(DOS_NM NAMES nm REQUIRED)

# Every object is linked by GNU ld with the script that writes the MZ
# header; nothing else is linked in, so a call to a helper the platform
# does not have (64-bit division, say) fails the link.
set(CMAKE_CXX_LINK_EXECUTABLE
  "${DOS_LD} -m elf_i386 -nostdlib --gc-sections <LINK_FLAGS> -T ${CMAKE_SOURCE_DIR}/platform/dos/dos.ld <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")

# The build type's -O3 would come after the toolchain's flags.
add_compile_options(-Os)

function(add_dos_exe name)
  cmake_parse_arguments(PARSE_ARGV 1 DOS "" "STACK" "LIBRARIES")
  add_executable(${name} ${DOS_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${DOS_LIBRARIES} platform_dos platform_common platform_records platform_util)
  if(DOS_STACK)
    target_link_options(${name} PRIVATE --defsym=STACK_SIZE=${DOS_STACK})
  endif()
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${name}.elf
    LINK_DEPENDS ${CMAKE_SOURCE_DIR}/platform/dos/dos.ld)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DELF=$<TARGET_FILE:${name}>
      -DEXE=${CMAKE_BINARY_DIR}/${name}.EXE
      -DOBJCOPY=${DOS_OBJCOPY} -DOBJDUMP=${DOS_OBJDUMP} -DNM=${DOS_NM}
      -P ${CMAKE_SOURCE_DIR}/cmake/dosbin.cmake
    BYPRODUCTS ${CMAKE_BINARY_DIR}/${name}.EXE
    VERBATIM)
endfunction()
