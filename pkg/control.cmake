# What the packages say of themselves is written once, in debian/: the
# maintainer, the summary and the description in debian/control, the
# version (PROJECT_VERSION) and the release's date in debian/changelog's
# first entry. cpack's package, the release ZIPs and the FreeDOS
# package's LSM take them here, so that no route says other than
# dpkg-buildpackage's package.
#
# Sets VARNOXEL_MAINTAINER, VARNOXEL_SUMMARY, VARNOXEL_DESCRIPTION (the
# text without the field's indent, an empty line for each " ."), and
# VARNOXEL_RELEASE_DATE (YYYY-MM-DD, from the entry's trailer line).
set(control ${PROJECT_SOURCE_DIR}/debian/control)
set(changelog ${PROJECT_SOURCE_DIR}/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${control} ${changelog})

file(READ ${control} text)
if(NOT text MATCHES "\nMaintainer: ([^\n]+)\n")
  message(FATAL_ERROR "debian/control names no Maintainer")
endif()
set(VARNOXEL_MAINTAINER ${CMAKE_MATCH_1})
if(NOT text MATCHES "\nDescription: ([^\n]+)\n(( [^\n]*\n)+)")
  message(FATAL_ERROR "debian/control has no Description with its text")
endif()
set(VARNOXEL_SUMMARY ${CMAKE_MATCH_1})
set(text "\n${CMAKE_MATCH_2}")
string(REPLACE "\n .\n" "\n\n" text "${text}")
string(REPLACE "\n " "\n" text "${text}")
string(STRIP "${text}" VARNOXEL_DESCRIPTION)

# The version itself the top CMakeLists.txt takes from the entry.
file(READ ${changelog} text)
if(NOT text MATCHES "\n -- [^\n]+  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "debian/changelog's first entry has no trailer line with its date")
endif()
set(day ${CMAKE_MATCH_1})
set(name ${CMAKE_MATCH_2})
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${name} month)
if(month LESS 0)
  message(FATAL_ERROR "debian/changelog's first entry is dated in no month: ${name}")
endif()
math(EXPR month "${month} + 1")
if(month LESS 10)
  set(month 0${month})
endif()
if(day LESS 10)
  set(day 0${day})
endif()
set(VARNOXEL_RELEASE_DATE ${year}-${month}-${day})
