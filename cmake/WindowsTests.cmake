# Tests of the Windows build: GoogleTest compiled from Debian's sources with
# the cross compiler, and each test executable run under Wine as one test
# (starting a Wine process costs more than a whole suite).

set(BRELDRAVO_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
  "GoogleTest sources (Debian's googletest package)")
set(BRELDRAVO_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix CACHE PATH
  "The Wine prefix the tests run in; builds may share one")

# GoogleTest's objects need more sections than plain COFF allows.
add_compile_options(-Wa,-mbig-obj)
# The DLLs ship: the library's objects, and the simulator that the
# simulated DLL carries. The code that tests them compiles fast, in either
# configuration: without optimisation, without debug information.
set(target_name "$<TARGET_PROPERTY:NAME>")
set(not_shipped "$<NOT:$<OR:$<STREQUAL:${target_name},BrelDravoObjects>,$<STREQUAL:${target_name},BrelDravoSim>,$<STREQUAL:${target_name},BrelDravoSimulated>>>")
add_compile_options("$<${not_shipped}:-O0>" "$<${not_shipped}:-g0>")

# GoogleTest and GoogleMock compiled from Debian's sources. Not through their
# own CMake files: those name their main library GTest::gtest_main, the name
# under which the suites here must get the test host's main instead.
set(gtest_dir ${BRELDRAVO_GOOGLETEST_SOURCE}/googletest)
set(gmock_dir ${BRELDRAVO_GOOGLETEST_SOURCE}/googlemock)
add_library(BrelDravoGoogleTest STATIC ${gtest_dir}/src/gtest-all.cc ${gmock_dir}/src/gmock-all.cc)
target_include_directories(BrelDravoGoogleTest
  SYSTEM PUBLIC ${gtest_dir}/include ${gmock_dir}/include
  PRIVATE ${gtest_dir} ${gmock_dir})
add_library(GTest::gtest ALIAS BrelDravoGoogleTest)
add_library(GTest::gmock ALIAS BrelDravoGoogleTest)
# GTest::gtest_main is the test host of sim/windows: the shipped DLL on the
# simulator. Tests of the DLL on the system's own services link this main.
add_library(BrelDravoGoogleTestMain STATIC ${gtest_dir}/src/gtest_main.cc)
target_link_libraries(BrelDravoGoogleTestMain PUBLIC BrelDravoGoogleTest)

# Wine without a display, so a message box returns at once instead of
# waiting for a click; no Mono or Gecko installer dialog; no menu entries
# written to the home folder; no debug chatter.
set(BRELDRAVO_WINE_ENV
  --unset=DISPLAY --unset=WAYLAND_DISPLAY
  WINEPREFIX=${BRELDRAVO_WINE_PREFIX} WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${BRELDRAVO_WINE_ENV} wine)

# The prefix is made once before any test starts (first runs in parallel
# race to make it), and no wineserver outlives the run.
add_test(NAME wine_prefix
  COMMAND ${CMAKE_COMMAND} -E env ${BRELDRAVO_WINE_ENV} sh ${PROJECT_SOURCE_DIR}/scripts/wine-prefix.sh)
add_test(NAME wine_server_stop
  COMMAND ${CMAKE_COMMAND} -E env ${BRELDRAVO_WINE_ENV} sh -c "wineserver -k || true")
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(wine_server_stop PROPERTIES FIXTURES_CLEANUP wine)

# Stands in for GoogleTest's module: one test per executable, in Wine. Of
# the module's options it takes PROPERTIES, for that one test.
#
# One at a time: Wine's tmpfile(), on which the tests' stdout capture rests,
# deletes the name it picked before opening it, so processes running
# together can pick the same file and one of them gets none.
function(gtest_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PROPERTIES")
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED wine RUN_SERIAL TRUE ${arg_PROPERTIES})
endfunction()
