# The Windows build (cmake --preset windows), after the programs that
# CMakeLists.txt defines for Linux and Windows alike: varnoxel.exe from the
# same core and record layer on platform/win32, the preview and the host
# simulator beside it; here what is Windows' own: the release's ZIP, and
# the unit tests for Windows, which run under Wine (tests/win32).

# The preview's binary standard handles and its console (preview/winconsole.h).
target_sources(preview PRIVATE preview/winconsole.cpp)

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
