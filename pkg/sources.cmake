# Run by the FreeDOS package's rule (cmake -P): SOURCES.ZIP, the source
# release's files under their own names, packed as pkg/zip.cmake packs the
# releases. The files are found when it runs, so that the archive holds
# the tree as it is then, without what IGNORE's patterns leave out of the
# source release.
#
# TOP: the source tree; IGNORE: the patterns, in ARGS, a file that sets
# them; OUT, STAGE, DATE, ZIP: as pkg/zip.cmake takes them.
include(${ARGS})

# ignored(path out): whether a pattern leaves path out.
function(ignored path out)
  foreach(pattern IN LISTS IGNORE)
    if(path MATCHES "${pattern}")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# Directory by directory, so that a build tree that is left out (one that
# holds a Wine prefix, say) is never walked. CMake's * takes names that
# begin with a dot too.
set(FILES)
set(queue ${TOP})
while(queue)
  list(POP_FRONT queue dir)
  file(GLOB entries LIST_DIRECTORIES true ${dir}/*)
  foreach(path IN LISTS entries)
    ignored(${path} out)
    if(out)
      continue()
    endif()
    if(IS_DIRECTORY ${path} AND NOT IS_SYMLINK ${path})
      list(APPEND queue ${path})
    else()
      file(RELATIVE_PATH name ${TOP} ${path})
      list(APPEND FILES "${path}|${name}")
    endif()
  endforeach()
endwhile()
include(${CMAKE_CURRENT_LIST_DIR}/zip.cmake)
