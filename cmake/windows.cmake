# The Windows build (cmake --preset windows), after the programs that
# CMakeLists.txt defines for Linux and Windows alike: varnoxel.exe from the
# same core and record layer on platform/win32, the preview and the host
# simulator beside it; here what is Windows' own: the release's ZIP, and
# the unit tests for Windows, which run under Wine (tests/win32).

# The preview's binary standard handles and its console (preview/winconsole.h).
target_sources(preview PRIVATE preview/winconsole.cpp)

# The programs as they are released, without their symbols.
foreach(program varnoxel varnoxel-host varnoxel-preview)
  target_link_options(${program} PRIVATE -s)
endforeach()

# The release: cmake --build --preset windows --target zip makes
# varnoxel-1.0-win64.zip, the three programs and the README.TXT and
# LICENSE.TXT of Windows, in CR LF, as the DOS release is made.
set(VARNOXEL_WIN_ZIP varnoxel-${PROJECT_VERSION}-win64.zip)
configure_file(doc/README-WIN.TXT README.TXT NEWLINE_STYLE CRLF)
configure_file(LICENSE LICENSE.TXT NEWLINE_STYLE CRLF)
add_custom_command(OUTPUT ${VARNOXEL_WIN_ZIP}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${VARNOXEL_WIN_ZIP} --format=zip --mtime=2026-12-22
    varnoxel.exe varnoxel-host.exe varnoxel-preview.exe README.TXT LICENSE.TXT
  DEPENDS varnoxel varnoxel-host varnoxel-preview
    ${CMAKE_BINARY_DIR}/README.TXT ${CMAKE_BINARY_DIR}/LICENSE.TXT
  VERBATIM)
add_custom_target(zip DEPENDS ${VARNOXEL_WIN_ZIP})

include(CTest)
if(BUILD_TESTING)
  add_subdirectory(tests/win32)
endif()
