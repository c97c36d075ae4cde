# A native suite's CTest tests: one per GoogleTest case, or, when
# BRELDRAVO_WHOLE_PROGRAM_TESTS is 1 as CTest reads the tree (the memcheck
# test preset sets it), one per test program in their place. Under Valgrind
# starting a process costs more than most cases take, so there the program
# runs all its cases in one process, or in SHARDS processes (GoogleTest's
# GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX) where it is long, so that the
# cores share it. These tests are NAME.all or NAME.shard0, NAME.shard1 ...,
# labelled whole, with the suite's properties. A failing case, or a Valgrind
# error, shows in the output between GoogleTest's lines for that case; a
# leak shows at the end, its stack through the test body that allocated it.
#
#   breldravo_add_native_tests(<name> [SHARDS <count>] [PROPERTIES <property> <value>...])

function(breldravo_add_native_tests name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SHARDS" "PROPERTIES")
  if(NOT arg_SHARDS)
    set(arg_SHARDS 1)
  endif()

  # The tests by case: GoogleTest's discovery, which CTest reads through an
  # include file of the directory's; that file is included below instead.
  get_property(includes_before DIRECTORY PROPERTY TEST_INCLUDE_FILES)
  if(arg_PROPERTIES)
    gtest_discover_tests(${name} PROPERTIES ${arg_PROPERTIES})
  else()
    gtest_discover_tests(${name})
  endif()
  get_property(includes_after DIRECTORY PROPERTY TEST_INCLUDE_FILES)
  list(LENGTH includes_before before_count)
  list(SUBLIST includes_after ${before_count} -1 cases_include)
  set_property(DIRECTORY PROPERTY TEST_INCLUDE_FILES ${includes_before})

  # The suite's properties; the labels and the environment get the whole
  # programs' own added. GoogleTest's skip pattern is not among them: one
  # skipped case does not make the program skipped.
  set(labels whole)
  set(environment "")
  set(properties "")
  set(key "")
  foreach(item IN LISTS arg_PROPERTIES)
    if(key STREQUAL "")
      set(key "${item}")
      continue()
    endif()
    if(key STREQUAL "LABELS")
      list(APPEND labels "${item}")
    elseif(key STREQUAL "ENVIRONMENT")
      list(APPEND environment "${item}")
    else()
      string(APPEND properties " ${key} [==[${item}]==]")
    endif()
    set(key "")
  endforeach()

  set(programs "")
  set(command "$<TARGET_PROPERTY:${name},CROSSCOMPILING_EMULATOR>;$<TARGET_FILE:${name}>")
  string(APPEND programs "  set(breldravo_command [==[${command}]==])\n")
  math(EXPR last_shard "${arg_SHARDS} - 1")
  foreach(shard RANGE ${last_shard})
    if(arg_SHARDS EQUAL 1)
      set(test ${name}.all)
      set(shard_environment ${environment})
    else()
      set(test ${name}.shard${shard})
      set(shard_environment ${environment} GTEST_TOTAL_SHARDS=${arg_SHARDS} GTEST_SHARD_INDEX=${shard})
    endif()
    set(test_properties "WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==] LABELS [==[${labels}]==]")
    if(shard_environment)
      string(APPEND test_properties " ENVIRONMENT [==[${shard_environment}]==]")
    endif()
    string(APPEND programs
      "  add_test([==[${test}]==] \${breldravo_command})\n"
      "  set_tests_properties([==[${test}]==] PROPERTIES ${test_properties}${properties})\n")
  endforeach()

  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_ctest.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
    "if(\"\$ENV{BRELDRAVO_WHOLE_PROGRAM_TESTS}\" STREQUAL \"1\")\n${programs}else()\n  include([==[${cases_include}]==])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
