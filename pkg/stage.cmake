# Run by cpack on the staged tree before it is packed. mkdir honours the
# umask whatever mode the install asks for, so a build under umask 077
# would pack directories that only root can enter.
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
set(dirs)
foreach(path ${staged})
  if(IS_DIRECTORY ${path})
    list(APPEND dirs ${path})
  endif()
endforeach()
if(dirs)
  file(CHMOD ${dirs} DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()
