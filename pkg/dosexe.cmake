# Run by the install: the DOS program, ready to copy onto an emulator's
# drive, and its README.TXT in DOS's CR LF and the nightly event's
# EVENT.BAT (CR LF as it is kept) beside it, when the DOS build
# has made the program; cpack makes it first where clang is
# (pkg/cpack.cmake). Without it the directory is left out, and the
# install says so.
#
# varnoxel_dos: the DOS build; VARNOXEL_DOS_BUILD in the environment names another.
# varnoxel_readme: README.TXT, in CR LF.
# varnoxel_event: EVENT.BAT.
# varnoxel_datadir: where the three go, relative to the prefix or absolute.
if(DEFINED ENV{VARNOXEL_DOS_BUILD} AND NOT "$ENV{VARNOXEL_DOS_BUILD}" STREQUAL "")
  set(varnoxel_dos "$ENV{VARNOXEL_DOS_BUILD}")
endif()
if(NOT IS_ABSOLUTE ${varnoxel_datadir})
  set(varnoxel_datadir ${CMAKE_INSTALL_PREFIX}/${varnoxel_datadir})
endif()
if(EXISTS ${varnoxel_dos}/VARNOXEL.EXE)
  file(INSTALL DESTINATION ${varnoxel_datadir} TYPE FILE
    FILES ${varnoxel_dos}/VARNOXEL.EXE ${varnoxel_readme} ${varnoxel_event})
else()
  message(STATUS "No VARNOXEL.EXE in ${varnoxel_dos}: ${varnoxel_datadir} is left out (cmake --preset dos && cmake --build --preset dos makes it)")
endif()
