# Tests of the Windows build: GoogleTest compiled from Debian's sources with
# the cross compiler, and each test executable run under Wine as one test
# (starting a Wine process costs more than a whole suite).

set(BRELDRAVO_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
  "GoogleTest sources (Debian's googletest package)")
# The Wine environment of scripts/wine.env: the prefix the trees share, and
# the variables set (NAME=VALUE) and unset (-NAME).
file(STRINGS ${PROJECT_SOURCE_DIR}/scripts/wine.env wine_lines REGEX "^[^#]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/scripts/wine.env)
set(wine_unset)
set(wine_set)
foreach(line IN LISTS wine_lines)
  if(line MATCHES "^WINEPREFIX=(.+)$")
    set(wine_prefix ${PROJECT_SOURCE_DIR}/${CMAKE_MATCH_1})
  elseif(line MATCHES "^-(.+)$")
    list(APPEND wine_unset --unset=${CMAKE_MATCH_1})
  else()
    list(APPEND wine_set "${line}")
  endif()
endforeach()
set(BRELDRAVO_WINE_PREFIX ${wine_prefix} CACHE PATH
  "The Wine prefix the tests run in; builds may share one")

# GoogleTest's objects need more sections than plain COFF allows.
add_compile_options(-Wa,-mbig-obj)
# The DLLs ship: the library's objects, and the simulator that the
# simulated DLL carries, with the formats library it reads its images and
# writes its trace with. The code that tests them compiles fast, in either
# configuration: without optimisation, without debug information.
set(target_name "$<TARGET_PROPERTY:NAME>")
set(not_shipped "$<NOT:$<OR:$<STREQUAL:${target_name},BrelDravoObjects>,$<STREQUAL:${target_name},BrelDravoSim>,$<STREQUAL:${target_name},BrelDravoSimulated>,$<STREQUAL:${target_name},breldravo_formats>>>")
add_compile_options("$<${not_shipped}:-O0>" "$<${not_shipped}:-g0>")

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

# Wine in the environment of scripts/wine.env (why each variable: there).
set(BRELDRAVO_WINE_ENV ${wine_unset} WINEPREFIX=${BRELDRAVO_WINE_PREFIX} ${wine_set})
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${BRELDRAVO_WINE_ENV} wine)

# The prefix is made once before any test starts (first runs in parallel
# race to make it), and no wineserver outlives the run.
add_test(NAME wine_prefix
  COMMAND ${CMAKE_COMMAND} -E env ${BRELDRAVO_WINE_ENV} sh ${PROJECT_SOURCE_DIR}/scripts/wine-prefix.sh)
add_test(NAME wine_server_stop
  COMMAND ${CMAKE_COMMAND} -E env ${BRELDRAVO_WINE_ENV} sh -c "wineserver -k || true")
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(wine_server_stop PROPERTIES FIXTURES_CLEANUP wine)
