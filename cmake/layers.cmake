# Every library that the programs are made of, its sources listed here and
# nowhere else: an object library for each folder of the layers and the
# systems, named after it, and the static libraries over them. Every build
# (Linux, Windows, DOS and the tests on the fake system) makes its programs
# from these lists and libraries.
#
#   varnoxel_core_run       run/: the run, its phases, the board's files, the console
#   varnoxel_core_tally     tally/: the tally, the log, the lookup and the ranking
#   varnoxel_core_bulletin  bulletin/: the bulletin's rows and art
#   varnoxel_core_x86       tally/kernels_x86.cpp: the lookup's SSE2 and SSE4.1
#                           forms (x86-64 only)
#   varnoxel_main           run/main.cpp: the program's entry
#   platform_records        platform/records/: the record layer
#   platform_util           platform/util/: the counted strings, the runtime
#                           error locations, the stop's words and what it is
#                           told of the run, the contracts' stop
#   platform_common         platform/common/: what every system does alike
#                           above its own calls: the fatal stop
#   platform_hosted         platform/hosted/: what Linux and Windows share
#   platform_linux, platform_win32, platform_dos
#                           the system's own folder
#   varnoxel_program        the whole program but its entry, as one static
#                           library, which the programs and the tests link
#                           (Linux, Windows)
#   preview, hostsim        preview/ and tools/: the preview's rendering and the
#                           host simulator (Linux, Windows)
#
# Included from the top directory once the build's own flags are set, so
# that the libraries take them.

# The core and the platform above the systems' folders are freestanding,
# so that the same sources build for DOS: no standard library, no
# exceptions, no RTTI. Building them so everywhere keeps them that way.
# Every library of those folders links this, privately, and so does DOS's
# own; Linux's and Windows' own, which take their systems' C++ libraries,
# and the tools do not: the flags stay on those sources.
add_library(varnoxel_freestanding INTERFACE)
target_compile_options(varnoxel_freestanding INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-ffreestanding -nostdinc++ -fno-exceptions -fno-rtti>)
# Nor does it run code before main: its state starts as constants, which
# clang holds it to (the DOS build, the fuzzing build).
target_compile_options(varnoxel_freestanding INTERFACE
  $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:Clang>>:-Werror=global-constructors>)

set(VARNOXEL_RUN_SOURCES
  run/boardfiles.cpp
  run/datadir.cpp
  run/messages.cpp
  run/node.cpp
  run/run.cpp
)
set(VARNOXEL_TALLY_SOURCES
  tally/index.cpp
  tally/kernels.cpp
  tally/kernels_scalar.cpp
  tally/log.cpp
  tally/rank.cpp
  tally/tally.cpp
)
# The lookup's portable form, which DOS and the processors without the
# faster forms choose.
set(VARNOXEL_PORTABLE_FORM tally/kernels_plain.cpp)
set(VARNOXEL_BULLETIN_SOURCES
  bulletin/art.cpp
  bulletin/bulletin.cpp
)
set(VARNOXEL_RECORDS_SOURCES
  platform/records/cache.cpp
  platform/records/mapped.cpp
  platform/records/records.cpp
)
set(VARNOXEL_UTIL_SOURCES
  platform/util/causes.cpp
  platform/util/check.cpp
  platform/util/stopnote.cpp
  platform/util/text.cpp
  platform/util/where.cpp
)
set(VARNOXEL_COMMON_SOURCES
  platform/common/fatal.cpp
)
set(VARNOXEL_HOSTED_SOURCES
  platform/hosted/flatblocks.cpp
  platform/hosted/flatindex.cpp
  platform/hosted/maps.cpp
  platform/hosted/runfiles.cpp
  platform/hosted/sizing.cpp
  platform/hosted/textout.cpp
)
# The parts that Linux and Windows both have, each in a file of the same
# name in both folders, and what each has alone.
set(VARNOXEL_HOSTED_PARTS
  args.cpp blocks.cpp create.cpp error.cpp index.cpp mapfile.cpp memory.cpp path.cpp process.cpp
  rawfile.cpp runfiles.cpp textfile.cpp
)
set(VARNOXEL_LINUX_SOURCES ${VARNOXEL_HOSTED_PARTS} reader.cpp sysio.cpp walk.cpp)
set(VARNOXEL_WIN32_SOURCES ${VARNOXEL_HOSTED_PARTS} calls.cpp entry.cpp)
list(TRANSFORM VARNOXEL_LINUX_SOURCES PREPEND platform/linux/)
list(TRANSFORM VARNOXEL_WIN32_SOURCES PREPEND platform/win32/)
# DOS's, with the startup and the few runtime pieces a freestanding program
# needs; every DOS program links them (add_dos_exe, cmake/dos.cmake).
set(VARNOXEL_DOS_SOURCES
  platform/dos/start.S
  platform/dos/call.S
  platform/dos/rt.cpp
  platform/dos/services.cpp
  platform/dos/args.cpp
  platform/dos/process.cpp
  platform/dos/runfiles.cpp
  platform/dos/blocks.cpp
  platform/dos/index.cpp
  platform/dos/indexfile.cpp
  platform/dos/rawfile.cpp
  platform/dos/textfile.cpp
)
foreach(list RUN TALLY BULLETIN RECORDS UTIL COMMON HOSTED LINUX WIN32 DOS)
  list(TRANSFORM VARNOXEL_${list}_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/)
endforeach()
list(TRANSFORM VARNOXEL_PORTABLE_FORM PREPEND ${PROJECT_SOURCE_DIR}/)

# varnoxel_layer(NAME OBJECT|STATIC SOURCES...) makes a library of
# freestanding sources; the test builds make their own of the same lists.
function(varnoxel_layer name type)
  add_library(${name} ${type} ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE varnoxel_freestanding)
endfunction()

# The lookup's faster forms, where the processor has them; they take the
# compiler's own intrinsics and builtins.
set(VARNOXEL_X86 OFF)
if(NOT VARNOXEL_DOS AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  set(VARNOXEL_X86 ON)
endif()

varnoxel_layer(varnoxel_core_bulletin OBJECT ${VARNOXEL_BULLETIN_SOURCES})
varnoxel_layer(varnoxel_core_run OBJECT ${VARNOXEL_RUN_SOURCES})
if(VARNOXEL_X86)
  varnoxel_layer(varnoxel_core_tally OBJECT ${VARNOXEL_TALLY_SOURCES})
  varnoxel_layer(varnoxel_core_x86 OBJECT ${PROJECT_SOURCE_DIR}/tally/kernels_x86.cpp)
else()
  varnoxel_layer(varnoxel_core_tally OBJECT ${VARNOXEL_TALLY_SOURCES} ${VARNOXEL_PORTABLE_FORM})
endif()
varnoxel_layer(varnoxel_main OBJECT ${PROJECT_SOURCE_DIR}/run/main.cpp)
varnoxel_layer(platform_records OBJECT ${VARNOXEL_RECORDS_SOURCES})
varnoxel_layer(platform_util OBJECT ${VARNOXEL_UTIL_SOURCES})
varnoxel_layer(platform_common OBJECT ${VARNOXEL_COMMON_SOURCES})

# The core's layers in the order the programs link them.
set(VARNOXEL_CORE_LAYERS varnoxel_core_bulletin varnoxel_core_run varnoxel_core_tally)
if(VARNOXEL_X86)
  list(APPEND VARNOXEL_CORE_LAYERS varnoxel_core_x86)
endif()

# DOS: the system's library, which add_dos_exe links into every DOS program.
if(VARNOXEL_DOS)
  varnoxel_layer(platform_dos OBJECT ${VARNOXEL_DOS_SOURCES})
  return()
endif()

# Linux and Windows: what they share, the system's own library, and the
# programs' libraries over them.
varnoxel_layer(platform_hosted OBJECT ${VARNOXEL_HOSTED_SOURCES})
string(TOUPPER ${VARNOXEL_SYSTEM} system)
add_library(platform_${VARNOXEL_SYSTEM} OBJECT ${VARNOXEL_${system}_SOURCES})
target_include_directories(platform_${VARNOXEL_SYSTEM} PUBLIC ${PROJECT_SOURCE_DIR})
if(VARNOXEL_SYSTEM STREQUAL "win32")
  # CommandLineToArgvW; GetSecurityInfo, for the owner of a link at the
  # bulletin's path.
  target_link_libraries(platform_win32 PUBLIC shell32 advapi32)
endif()

add_library(varnoxel_program STATIC)
target_link_libraries(varnoxel_program PUBLIC ${VARNOXEL_CORE_LAYERS} platform_records platform_util
  platform_common platform_hosted platform_${VARNOXEL_SYSTEM})
target_include_directories(varnoxel_program PUBLIC ${PROJECT_SOURCE_DIR})

add_library(preview STATIC ${PROJECT_SOURCE_DIR}/preview/render.cpp)
target_include_directories(preview PUBLIC ${PROJECT_SOURCE_DIR})
add_library(hostsim STATIC ${PROJECT_SOURCE_DIR}/tools/hostsim.cpp)
target_link_libraries(hostsim PUBLIC varnoxel_program)
