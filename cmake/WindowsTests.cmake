# Tests of the Windows build: GoogleTest compiled from Debian's sources with
# the cross compiler, and each test executable run under Wine as one test
# (starting a Wine process costs more than a whole suite).

set(BRELDRAVO_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
  "GoogleTest sources (Debian's googletest package)")
set(BRELDRAVO_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix CACHE PATH
  "The Wine prefix the tests run in; builds may share one")

# GoogleTest's objects need more sections than plain COFF allows.
add_compile_options(-Wa,-mbig-obj)
# Only the DLL ships. The code that tests it compiles fast, in either
# configuration: without optimisation, without debug information.
set(not_the_dll "$<NOT:$<STREQUAL:$<TARGET_PROPERTY:NAME>,BrelDravo>>")
add_compile_options("$<${not_the_dll}:-O0>" "$<${not_the_dll}:-g0>")

# GoogleTest and GoogleMock compiled from Debian's sources with the cross
# compiler: one library, under the names the native build finds them by.
set(gtest_dir ${BRELDRAVO_GOOGLETEST_SOURCE}/googletest)
set(gmock_dir ${BRELDRAVO_GOOGLETEST_SOURCE}/googlemock)
add_library(BrelDravoGoogleTest STATIC ${gtest_dir}/src/gtest-all.cc ${gmock_dir}/src/gmock-all.cc)
target_include_directories(BrelDravoGoogleTest
  SYSTEM PUBLIC ${gtest_dir}/include ${gmock_dir}/include
  PRIVATE ${gtest_dir} ${gmock_dir})
add_library(GTest::gtest ALIAS BrelDravoGoogleTest)
add_library(GTest::gmock ALIAS BrelDravoGoogleTest)
# GoogleTest's own main, for the tests of the DLL on the system's own
# services (the suites on the simulated board get BrelDravoTestMain).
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
