# Linux on arm64 from Debian's cross compiler (g++-aarch64-linux-gnu), whose
# headers and libraries live under /usr/aarch64-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VARNOXEL_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${VARNOXEL_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VARNOXEL_TRIPLE}-g++)
set(VARNOXEL_SYSROOT /usr/${VARNOXEL_TRIPLE})

# Libraries, headers and packages come from the target's tree alone, or a
# host's GoogleTest would be linked into arm64 programs; programs run here.
set(CMAKE_FIND_ROOT_PATH ${VARNOXEL_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# On another processor the tests run in QEMU's user-mode emulator, which
# finds the arm64 loader and C library in the cross compiler's tree. CTest
# starts the test programs through it, and needs no binfmt handler to; the
# programs a test starts in turn go through it too (tests/common/support.cpp), and
# so do bench/run.py's, which read it from the cache.
if(NOT CMAKE_HOST_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  find_program(VARNOXEL_QEMU qemu-aarch64-static NO_CMAKE_FIND_ROOT_PATH)
  if(VARNOXEL_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VARNOXEL_QEMU} -L ${VARNOXEL_SYSROOT}
      CACHE STRING "the command that runs the build's programs here")
  endif()
endif()
