# The test suites: GoogleTest executables registered with CTest.
#
#   breldravo_add_test_suite(<name> SOURCES <file>... [LIBRARIES <target>...]
#                            [MAIN <target>] [SHARDS <count>]
#                            [PROPERTIES <property> <value>...])
#
# MAIN is the target that brings main(), BrelDravoTestMain unless given;
# PROPERTIES go to the suite's tests. Natively each GoogleTest case is a test
# of its own; for the memcheck test preset the whole program is one, or each
# of its SHARDS parts is (WholeProgramTests.cmake). On Windows the
# executable is one test run under Wine (starting a Wine process costs more
# than a whole suite), one at a time: Wine's tmpfile(), on which the tests'
# stdout capture rests, deletes the name it picked before opening it, so
# processes running together can pick the same file and one of them gets
# none.

include(${CMAKE_CURRENT_LIST_DIR}/LeftOutTests.cmake)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsTests.cmake)
else()
  find_package(GTest REQUIRED)
  include(GoogleTest)
  include(${CMAKE_CURRENT_LIST_DIR}/WholeProgramTests.cmake)
  # Every test executable made from here on starts through run-test.sh,
  # which puts BRELDRAVO_TEST_WRAPPER (Valgrind, in the memcheck test preset)
  # in front of it.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/run-test.sh)
endif()

# The main of the suites that run on the simulated board: GoogleTest's own
# natively; on Windows the test host of sim/windows, which loads the shipped
# DLL and points its imports of the platform's calls at the simulator.
add_library(BrelDravoTestMain INTERFACE)
if(WIN32)
  target_link_libraries(BrelDravoTestMain INTERFACE BrelDravoSimHost)
else()
  target_link_libraries(BrelDravoTestMain INTERFACE GTest::gtest_main)
endif()

function(breldravo_add_test_suite name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "MAIN;SHARDS" "SOURCES;LIBRARIES;PROPERTIES")
  if(NOT arg_MAIN)
    set(arg_MAIN BrelDravoTestMain)
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} ${arg_MAIN})
  if(WIN32)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine RUN_SERIAL TRUE ${arg_PROPERTIES})
  else()
    breldravo_add_native_tests(${name} SHARDS ${arg_SHARDS} PROPERTIES ${arg_PROPERTIES})
  endif()
endfunction()
