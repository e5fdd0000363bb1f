# The Windows build (cmake --preset windows): varnoxel.exe from the same
# core and record layer on platform/win32, the preview and the host
# simulator beside it, the release's ZIP, and the unit tests for Windows,
# which run under Wine (tests/win32).
add_library(varnoxel_core STATIC
  ${VARNOXEL_CORE_SOURCES}
  ${VARNOXEL_KERNELS}
  ${VARNOXEL_SHARED_SOURCES}
  platform/flat.cpp
  platform/win32/blocks.cpp
  platform/win32/create.cpp
  platform/win32/entry.cpp
  platform/win32/error.cpp
  platform/win32/files.cpp
  platform/win32/index.cpp
  platform/win32/path.cpp
  platform/win32/process.cpp
  platform/win32/textfile.cpp
)
target_include_directories(varnoxel_core PUBLIC ${PROJECT_SOURCE_DIR})
# CommandLineToArgvW.
target_link_libraries(varnoxel_core PUBLIC shell32)
# GetSecurityInfo, for the owner of a link at the bulletin's path.
target_link_libraries(varnoxel_core PUBLIC advapi32)

add_executable(varnoxel run/main.cpp)
target_link_libraries(varnoxel PRIVATE varnoxel_core)

add_library(preview STATIC preview/render.cpp preview/winconsole.cpp)
target_include_directories(preview PUBLIC ${PROJECT_SOURCE_DIR})
add_executable(varnoxel-preview preview/main.cpp)
target_link_libraries(varnoxel-preview PRIVATE preview)

add_library(hostsim STATIC tools/hostsim.cpp)
target_link_libraries(hostsim PUBLIC varnoxel_core)
add_executable(varnoxel-host tools/varnoxel-host.cpp)
target_link_libraries(varnoxel-host PRIVATE hostsim)

# The programs as they are released, without their symbols, and without
# the link's time in their headers, so that two builds give the same bytes.
foreach(program varnoxel varnoxel-host varnoxel-preview)
  target_link_options(${program} PRIVATE -s -Wl,--no-insert-timestamp)
endforeach()

# The release: cmake --build --preset windows --target zip makes
# varnoxel-1.0-win64.zip, the three programs and the README.TXT and
# LICENSE.TXT of Windows, in CR LF, as the DOS release is made, and the
# nightly batch TOPDL.CMD, kept in CR LF as it is; packed the same bytes
# from every build (pkg/zip.cmake).
find_program(VARNOXEL_ZIP zip)
set(VARNOXEL_WIN_ZIP varnoxel-${PROJECT_VERSION}-win64.zip)
configure_file(doc/README-WIN.TXT README.TXT NEWLINE_STYLE CRLF)
configure_file(LICENSE LICENSE.TXT NEWLINE_STYLE CRLF)
configure_file(doc/TOPDL.CMD TOPDL.CMD COPYONLY)
set(files)
foreach(name varnoxel.exe varnoxel-host.exe varnoxel-preview.exe README.TXT LICENSE.TXT TOPDL.CMD)
  list(APPEND files "${CMAKE_BINARY_DIR}/${name}|${name}")
endforeach()
if(VARNOXEL_ZIP)
  add_custom_command(OUTPUT ${VARNOXEL_WIN_ZIP}
    COMMAND ${CMAKE_COMMAND} "-DFILES=${files}" -DOUT=${CMAKE_BINARY_DIR}/${VARNOXEL_WIN_ZIP}
      -DSTAGE=${CMAKE_BINARY_DIR}/stage/win64 -DDATE=${VARNOXEL_RELEASE_DATE}
      -DZIP=${VARNOXEL_ZIP} -P ${PROJECT_SOURCE_DIR}/pkg/zip.cmake
    DEPENDS varnoxel varnoxel-host varnoxel-preview
      ${CMAKE_BINARY_DIR}/README.TXT ${CMAKE_BINARY_DIR}/LICENSE.TXT ${CMAKE_BINARY_DIR}/TOPDL.CMD
      ${PROJECT_SOURCE_DIR}/pkg/zip.cmake
    VERBATIM)
  add_custom_target(zip DEPENDS ${VARNOXEL_WIN_ZIP})
else()
  add_custom_target(zip COMMAND ${CMAKE_COMMAND} -E echo "the release ZIP needs Info-ZIP's zip: apt-get install zip"
    COMMAND ${CMAKE_COMMAND} -E false VERBATIM)
endif()

include(CTest)
if(BUILD_TESTING)
  add_subdirectory(tests/win32)
endif()
