# DOS programs from the host's clang: real-mode code for a 386 or later,
# linked by GNU ld into a small-model .EXE (cmake/dos.cmake).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_ASM_COMPILER clang)
set(CMAKE_CXX_COMPILER_TARGET i386-unknown-none)
set(CMAKE_ASM_COMPILER_TARGET i386-unknown-none)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# -march=i386: DOSBox lacks the CMOV of the default i686 and hangs on it.
set(CMAKE_CXX_FLAGS_INIT "-m16 -march=i386 -ffreestanding -nostdlibinc -fno-exceptions -fno-rtti -fno-pic -fno-threadsafe-statics -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-stack-protector -ffunction-sections -fdata-sections")
set(CMAKE_ASM_FLAGS_INIT "-m16 -march=i386")

set(VARNOXEL_DOS ON CACHE BOOL "build the DOS programs" FORCE)

# The host's build flags in the environment, as dpkg-buildflags gives them
# to a package's build (-fstack-protector-strong, -Wl,-z,relro), are for
# programs on the host's C library: the DOS program links nothing but its
# own platform, and ld is called here without the compiler to take -Wl.
foreach(flags CFLAGS CXXFLAGS CPPFLAGS ASFLAGS LDFLAGS)
  set(ENV{${flags}} "")
endforeach()
