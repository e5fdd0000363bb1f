# Run by the release ZIPs' rules (cmake -P): packs FILES, each "source|name"
# with its name in the archive, into OUT, with Info-ZIP's zip, so that two
# builds give the same bytes. cmake -E tar writes each file's access and
# change times as the disk has them into the archive's extended time
# field, and its mode as the umask left it. Here every file is copied into
# STAGE, mode 0644, dated DATE (YYYY-MM-DD) at midnight, and zip packs them
# in the order of their names, deflated, with no extra fields (-X: no
# owners and no times but DOS's, which it takes in UTC) and no directory
# entries (-D).
#
# ZIP: the zip program; OUT: the archive; STAGE: a scratch directory.
file(REMOVE_RECURSE ${STAGE})
set(names)
foreach(pair IN LISTS FILES)
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 src)
  list(GET pair 1 name)
  get_filename_component(dir ${STAGE}/${name} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  file(COPY_FILE ${src} ${STAGE}/${name})
  list(APPEND names ${name})
endforeach()
list(SORT names)
set(paths)
foreach(name IN LISTS names)
  list(APPEND paths ${STAGE}/${name})
endforeach()
file(CHMOD ${paths} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE failed)
  if(failed)
    list(JOIN ARGN " " line)
    message(FATAL_ERROR "${line} failed: ${failed}")
  endif()
endfunction()
run(${CMAKE_COMMAND} -E env TZ=UTC0 touch -d "${DATE} 00:00:00" ${names})
file(REMOVE ${OUT}.new)
run(${CMAKE_COMMAND} -E env TZ=UTC0 ${ZIP} -X -D -9 -q ${OUT}.new ${names})
file(RENAME ${OUT}.new ${OUT})
