# Read by cpack before each generator. Without dpkg-shlibdeps the Debian
# package would name no dependencies at all, not even the C++ library.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(VARNOXEL_SHLIBDEPS dpkg-shlibdeps)
  if(NOT VARNOXEL_SHLIBDEPS)
    message(FATAL_ERROR "the Debian package needs dpkg-shlibdeps: apt-get install dpkg-dev")
  endif()
endif()

# A package of the programs (not the source release) carries VARNOXEL.EXE
# when clang is on PATH to build it, and builds it here, in the DOS build,
# so that what the package holds does not depend on what was built
# before. Without clang, and no program built, it goes without, and says so.
if(CPACK_INSTALL_CMAKE_PROJECTS)
  set(dos "${CPACK_VARNOXEL_DOS_BUILD}")
  if(DEFINED ENV{VARNOXEL_DOS_BUILD} AND NOT "$ENV{VARNOXEL_DOS_BUILD}" STREQUAL "")
    set(dos "$ENV{VARNOXEL_DOS_BUILD}")
  endif()
  # The DOS toolchain takes clang and clang++ from PATH.
  find_program(clang NAMES clang++ PATHS ENV PATH NO_DEFAULT_PATH NO_CACHE)
  if(clang)
    set(steps)
    if(NOT EXISTS ${dos}/CMakeCache.txt)
      execute_process(COMMAND ${CPACK_VARNOXEL_CMAKE} -S ${CPACK_VARNOXEL_SOURCE} -B ${dos}
          --toolchain ${CPACK_VARNOXEL_SOURCE}/cmake/dos-toolchain.cmake
        RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
      if(failed)
        message(FATAL_ERROR "${log}the DOS build for VARNOXEL.EXE failed to configure in ${dos}")
      endif()
    endif()
    execute_process(COMMAND ${CPACK_VARNOXEL_CMAKE} --build ${dos} --target VARNOXEL
      RESULT_VARIABLE failed OUTPUT_VARIABLE log ERROR_VARIABLE log)
    if(failed)
      message(FATAL_ERROR "${log}VARNOXEL.EXE failed to build in ${dos}")
    endif()
  elseif(NOT EXISTS ${dos}/VARNOXEL.EXE)
    message(STATUS "No clang to build VARNOXEL.EXE: the package leaves out share/varnoxel (apt-get install clang)")
  endif()
endif()
