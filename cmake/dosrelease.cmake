# The releases for DOS: cmake --build --preset dos --target zip makes
#   VARNOX10.ZIP  the program, its README.TXT, LICENSE.TXT and the nightly
#                 event's EVENT.BAT, flat, for boards that copy the files
#                 by hand;
#   VARNOXEL.ZIP  the FreeDOS package, which FDNPKG and FDIMPLES install:
#                 APPINFO\VARNOXEL.LSM, the package's description;
#                 BIN\VARNOXEL.EXE; DOC\VARNOXEL\, the documents below;
#                 SOURCE\VARNOXEL\SOURCES.ZIP, the source release.
# Every text in DOS's CR LF, every name 8.3 in capitals (pkg/zip.cmake
# packs them, the same bytes from every build).
find_program(VARNOXEL_ZIP zip)

# DOC\VARNOXEL\ of the FreeDOS package: each document named in capitals,
# with .TXT where it has no extension of its own. The event batch goes
# with them where the tree has it; the build configures itself again when
# a file comes into doc/ or leaves it.
set(VARNOXEL_DOS_DOCS doc/README.TXT LICENSE)
if(EXISTS ${PROJECT_SOURCE_DIR}/doc/EVENT.BAT)
  list(APPEND VARNOXEL_DOS_DOCS doc/EVENT.BAT)
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/doc)

set(exe ${CMAKE_BINARY_DIR}/VARNOXEL.EXE)
configure_file(doc/README.TXT README.TXT NEWLINE_STYLE CRLF)
configure_file(pkg/VARNOXEL.LSM.in VARNOXEL.LSM @ONLY NEWLINE_STYLE CRLF)
set(flat "${exe}|VARNOXEL.EXE" "${CMAKE_BINARY_DIR}/README.TXT|README.TXT")
set(fdpkg "${exe}|BIN/VARNOXEL.EXE" "${CMAKE_BINARY_DIR}/VARNOXEL.LSM|APPINFO/VARNOXEL.LSM")
set(texts ${CMAKE_BINARY_DIR}/README.TXT ${CMAKE_BINARY_DIR}/VARNOXEL.LSM)
foreach(doc IN LISTS VARNOXEL_DOS_DOCS)
  get_filename_component(name ${doc} NAME)
  string(TOUPPER ${name} name)
  if(NOT name MATCHES "\\.")
    string(APPEND name .TXT)
  endif()
  # A batch file is kept as it is, in CR LF already: its "@" lines are
  # DOS's, not the build's to fill.
  if(name MATCHES "\\.BAT$")
    configure_file(${doc} doc/${name} COPYONLY)
  else()
    configure_file(${doc} doc/${name} @ONLY NEWLINE_STYLE CRLF)
  endif()
  list(APPEND fdpkg "${CMAKE_BINARY_DIR}/doc/${name}|DOC/VARNOXEL/${name}")
  list(APPEND texts ${CMAKE_BINARY_DIR}/doc/${name})
  if(name STREQUAL EVENT.BAT OR name STREQUAL LICENSE.TXT)
    list(APPEND flat "${CMAKE_BINARY_DIR}/doc/${name}|${name}")
  endif()
endforeach()

# SOURCE\VARNOXEL\SOURCES.ZIP: the source release, as FreeDOS's packages
# hold their sources. It is packed afresh with every zip target, since it
# holds whatever the tree holds then.
file(WRITE ${CMAKE_BINARY_DIR}/sources_args.cmake
  "set(IGNORE [==[${VARNOXEL_SOURCE_IGNORE}]==])\n")
list(APPEND fdpkg "${CMAKE_BINARY_DIR}/SOURCES.ZIP|SOURCE/VARNOXEL/SOURCES.ZIP")

if(VARNOXEL_ZIP)
  add_custom_target(sources
    COMMAND ${CMAKE_COMMAND} -DTOP=${PROJECT_SOURCE_DIR} -DARGS=${CMAKE_BINARY_DIR}/sources_args.cmake
      -DOUT=${CMAKE_BINARY_DIR}/SOURCES.ZIP -DSTAGE=${CMAKE_BINARY_DIR}/stage/SOURCES
      -DDATE=${VARNOXEL_RELEASE_DATE} -DZIP=${VARNOXEL_ZIP} -P ${PROJECT_SOURCE_DIR}/pkg/sources.cmake
    BYPRODUCTS ${CMAKE_BINARY_DIR}/SOURCES.ZIP
    VERBATIM)
  foreach(release VARNOX10 VARNOXEL)
    if(release STREQUAL VARNOX10)
      set(files ${flat})
    else()
      set(files ${fdpkg})
    endif()
    add_custom_command(OUTPUT ${release}.ZIP
      COMMAND ${CMAKE_COMMAND} "-DFILES=${files}" -DOUT=${CMAKE_BINARY_DIR}/${release}.ZIP
        -DSTAGE=${CMAKE_BINARY_DIR}/stage/${release} -DDATE=${VARNOXEL_RELEASE_DATE}
        -DZIP=${VARNOXEL_ZIP} -P ${PROJECT_SOURCE_DIR}/pkg/zip.cmake
      DEPENDS VARNOXEL ${texts} ${PROJECT_SOURCE_DIR}/pkg/zip.cmake
      VERBATIM)
  endforeach()
  add_custom_command(OUTPUT VARNOXEL.ZIP APPEND DEPENDS sources ${CMAKE_BINARY_DIR}/SOURCES.ZIP)
  add_custom_target(zip DEPENDS VARNOX10.ZIP VARNOXEL.ZIP)
else()
  add_custom_target(zip COMMAND ${CMAKE_COMMAND} -E echo "the release ZIPs need Info-ZIP's zip: apt-get install zip"
    COMMAND ${CMAKE_COMMAND} -E false VERBATIM)
endif()
