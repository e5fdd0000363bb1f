# Read by cpack before each generator. Without dpkg-shlibdeps the Debian
# package would name no dependencies at all, not even the C++ library.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(VARNOXEL_SHLIBDEPS dpkg-shlibdeps)
  if(NOT VARNOXEL_SHLIBDEPS)
    message(FATAL_ERROR "the Debian package needs dpkg-shlibdeps: apt-get install dpkg-dev")
  endif()
endif()

# A cross build's programs need the target's libraries, which this machine
# has only in the cross compiler's tree, from Debian's cross packages:
# dpkg-shlibdeps reads them there, and names each library's package as the
# cross package's shlibs do, libc6:arm64 for libc6, or by the cross
# package's own name, libgcc-s1-arm64-cross for libgcc-s1. Either is the
# target's package once the qualifier and the suffix go.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_VARNOXEL_LIBDIRS)
  set(work ${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/shlibdeps)
  file(MAKE_DIRECTORY ${work}/debian)
  file(TOUCH ${work}/debian/control)
  set(dirs)
  foreach(dir IN LISTS CPACK_VARNOXEL_LIBDIRS)
    list(APPEND dirs -l${dir})
  endforeach()
  execute_process(COMMAND ${VARNOXEL_SHLIBDEPS} -O ${dirs} ${CPACK_VARNOXEL_PROGRAMS}
    WORKING_DIRECTORY ${work}
    RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed OR NOT out MATCHES "^shlibs:Depends=(.+)$")
    message(FATAL_ERROR "${err}dpkg-shlibdeps found no dependencies for ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}")
  endif()
  set(depends ${CMAKE_MATCH_1})
  string(REPLACE ":${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}" "" depends "${depends}")
  string(REPLACE "-${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}-cross" "" depends "${depends}")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${depends}")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  file(REMOVE_RECURSE ${work})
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
