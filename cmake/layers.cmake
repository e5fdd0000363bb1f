# The layers above the systems, each an object library whose sources are
# listed here and nowhere else; every build (Linux, Windows, DOS and the
# tests on the fake system) makes its programs from these lists.
#
#   varnoxel_core_run       the run: its phases, the board's files, the console
#   varnoxel_core_tally     the tally, the log, the lookup and the ranking
#   varnoxel_core_bulletin  the bulletin's rows and art
#   varnoxel_core_x86       the lookup's SSE and AVX2 forms (x86-64 only)
#   varnoxel_main           the program's entry, run/main.cpp
#   platform_records        the record layer, with the counted strings, the
#                           location table, and the stop's words and what
#                           it is told of the run, which it shares with the
#                           systems
#   platform_common         what every system does alike above its own
#                           calls: the fatal stop
#
# Each system's folder lists its own sources (platform/linux, platform/win32,
# platform/dos); the parts that Linux and Windows both have are named once
# here, each in a file of the same name in both folders. Included from the top directory once the build's own flags
# are set, so that the libraries take them.

# The core is freestanding, so that the same sources build for DOS: no
# standard library, no exceptions, no RTTI. Building it so everywhere keeps
# it that way. Every target that compiles the core's or the record layer's
# sources links this, privately, and nothing else does: the flags stay on
# those sources.
add_library(varnoxel_freestanding INTERFACE)
target_compile_options(varnoxel_freestanding INTERFACE -ffreestanding -nostdinc++ -fno-exceptions -fno-rtti)
# Nor does it run code before main: its state starts as constants, which
# clang holds it to (the DOS build, the fuzzing build).
target_compile_options(varnoxel_freestanding INTERFACE $<$<CXX_COMPILER_ID:Clang>:-Werror=global-constructors>)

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
  platform/records/records.cpp
  platform/util/causes.cpp
  platform/util/check.cpp
  platform/util/stopnote.cpp
  platform/util/text.cpp
  platform/util/where.cpp
)
set(VARNOXEL_COMMON_SOURCES
  platform/common/fatal.cpp
)
set(VARNOXEL_HOSTED_PARTS
  args.cpp blocks.cpp create.cpp error.cpp index.cpp memory.cpp path.cpp process.cpp rawfile.cpp
  runfiles.cpp textfile.cpp
)
foreach(list RUN TALLY BULLETIN RECORDS COMMON)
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
# compiler's intrinsics and builtins, and are built as the systems are.
set(VARNOXEL_X86 OFF)
if(NOT VARNOXEL_DOS AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  set(VARNOXEL_X86 ON)
endif()

varnoxel_layer(varnoxel_core_bulletin OBJECT ${VARNOXEL_BULLETIN_SOURCES})
varnoxel_layer(varnoxel_core_run OBJECT ${VARNOXEL_RUN_SOURCES})
if(VARNOXEL_X86)
  varnoxel_layer(varnoxel_core_tally OBJECT ${VARNOXEL_TALLY_SOURCES})
  add_library(varnoxel_core_x86 OBJECT ${PROJECT_SOURCE_DIR}/tally/kernels_x86.cpp)
  target_include_directories(varnoxel_core_x86 PUBLIC ${PROJECT_SOURCE_DIR})
else()
  varnoxel_layer(varnoxel_core_tally OBJECT ${VARNOXEL_TALLY_SOURCES} ${VARNOXEL_PORTABLE_FORM})
endif()
varnoxel_layer(varnoxel_main OBJECT ${PROJECT_SOURCE_DIR}/run/main.cpp)
varnoxel_layer(platform_records OBJECT ${VARNOXEL_RECORDS_SOURCES})
varnoxel_layer(platform_common OBJECT ${VARNOXEL_COMMON_SOURCES})

# The core's layers in the order the programs link them.
set(VARNOXEL_CORE_LAYERS varnoxel_core_bulletin varnoxel_core_run varnoxel_core_tally)
if(VARNOXEL_X86)
  list(APPEND VARNOXEL_CORE_LAYERS varnoxel_core_x86)
endif()
