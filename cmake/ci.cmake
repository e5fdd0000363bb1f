# CI's checks beyond the suite, as tests of the build that the workflow
# preset ci configures (VARNOXEL_CI=ON): the other systems' builds and
# their suites, required; the releases; the Debian package, its install,
# and its reproducibility; arm64; the source release; the sanitizers; a
# short fuzzing run; and that every C++ file includes what it uses.
# Included by tests/CMakeLists.txt, so that the suites defined there take
# the properties set here.
set(ci ${PROJECT_SOURCE_DIR}/.ci)
set(top ${PROJECT_SOURCE_DIR})

# The DOS and the Windows builds come first: the suites, the install and
# the package take their programs.
add_test(NAME ci_builds COMMAND ${ci}/builds ${top})
set_tests_properties(ci_builds PROPERTIES FIXTURES_SETUP ci_builds RUN_SERIAL ON)
set_property(TEST dos freedos freedos_package windows install package_dos
  APPEND PROPERTY FIXTURES_REQUIRED ci_builds)

# What would skip for want of a tool, an emulator or a build fails in CI:
# the test preset ci sets the VARNOXEL_REQUIRE_ variables. (Not as the
# tests' own properties, since the skip tests run a suite's own CTest
# entry without them.)

add_test(NAME ci_dos_release COMMAND ${ci}/dos-release ${top})
set_tests_properties(ci_dos_release PROPERTIES FIXTURES_REQUIRED ci_builds RESOURCE_LOCK build_dos
  FIXTURES_SETUP ci_dos_zips)
# The docs' DOS figures and lists are held to the ZIPs that ci_dos_release makes.
set_property(TEST docs_release APPEND PROPERTY FIXTURES_REQUIRED ci_dos_zips)
add_test(NAME ci_windows_release COMMAND ${ci}/windows-release ${top})
set_tests_properties(ci_windows_release PROPERTIES FIXTURES_REQUIRED ci_builds RESOURCE_LOCK build_windows)
set_property(TEST windows APPEND PROPERTY RESOURCE_LOCK build_windows)

# Each of these builds the whole tree again, or a package of it in the
# checkout (dpkg-buildpackage writes debian/ and the directory above),
# with every core: one at a time, with nothing else running.
add_test(NAME ci_debian COMMAND ${ci}/debian ${top} ${CMAKE_BINARY_DIR})
set_tests_properties(ci_debian PROPERTIES FIXTURES_REQUIRED ci_builds FIXTURES_SETUP ci_deb)
add_test(NAME ci_reproducible COMMAND sh ${top}/tests/scripts/reproducible_test.sh ${top})
add_test(NAME ci_arm64 COMMAND ${ci}/arm64 ${top} ${CMAKE_BINARY_DIR})
set_tests_properties(ci_arm64 PROPERTIES FIXTURES_REQUIRED "ci_builds;ci_deb")
add_test(NAME ci_source_release COMMAND ${ci}/source-release ${top} ${CMAKE_BINARY_DIR})
add_test(NAME ci_sanitize COMMAND ${ci}/sanitize ${top})
set_tests_properties(ci_sanitize PROPERTIES FIXTURES_REQUIRED ci_builds)
add_test(NAME ci_fuzz COMMAND ${ci}/fuzz ${top})
# Every C++ file includes what it uses: include-what-you-use over this
# build's compilation database and the DOS and Windows builds', which the
# check configures in a scratch directory of its own. It builds nothing and
# writes nothing of the checkout's, so it runs beside the suite.
add_test(NAME ci_iwyu COMMAND ${ci}/iwyu ${top} ${CMAKE_BINARY_DIR})
set_tests_properties(ci_debian ci_reproducible ci_arm64 ci_source_release ci_sanitize ci_fuzz
  PROPERTIES RUN_SERIAL ON)
set_tests_properties(ci_builds ci_debian ci_reproducible ci_arm64 ci_source_release ci_sanitize ci_fuzz
  PROPERTIES TIMEOUT 5400)
