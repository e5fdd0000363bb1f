# Read by cpack before each generator. Without dpkg-shlibdeps the Debian
# package would name no dependencies at all, not even the C++ library.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(VARNOXEL_SHLIBDEPS dpkg-shlibdeps)
  if(NOT VARNOXEL_SHLIBDEPS)
    message(FATAL_ERROR "the Debian package needs dpkg-shlibdeps: apt-get install dpkg-dev")
  endif()
endif()
