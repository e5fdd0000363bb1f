# Run by the install before it puts anything in place: notes, beside the
# manifest that the install writes, which of the directories it installs
# into do not exist yet, so that the uninstall target (pkg/uninstall.cmake)
# takes away the directories the install made, and no others. A record an
# earlier install left is kept where its directories are still there: an
# install over an install made them just the same.
#
# varnoxel_dirs: the directories, relative to the prefix or absolute.
# varnoxel_build: the build directory, where the manifest goes.
if(CMAKE_INSTALL_COMPONENT)
  set(record ${varnoxel_build}/install_dirs_${CMAKE_INSTALL_COMPONENT}.txt)
else()
  set(record ${varnoxel_build}/install_dirs.txt)
endif()

set(made)
if(EXISTS ${record})
  file(STRINGS ${record} old)
  foreach(dir IN LISTS old)
    if(IS_DIRECTORY ${dir})
      list(APPEND made ${dir})
    endif()
  endforeach()
endif()
foreach(dir IN LISTS varnoxel_dirs)
  if(NOT IS_ABSOLUTE ${dir})
    set(dir ${CMAKE_INSTALL_PREFIX}/${dir})
  endif()
  set(dir "$ENV{DESTDIR}${dir}")
  cmake_path(NORMAL_PATH dir)
  string(REGEX REPLACE "(.)/$" "\\1" dir "${dir}")
  while(dir AND NOT EXISTS ${dir})
    list(APPEND made ${dir})
    cmake_path(GET dir PARENT_PATH dir)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES made)
list(JOIN made "\n" text)
file(WRITE ${record} "${text}")
