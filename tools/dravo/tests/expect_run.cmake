# Runs the command given after the script's name and checks its exit code
# (EXPECTED_EXIT), that its stderr (or, without EXPECTED_STDOUT, its
# combined output) matches EXPECTED_OUTPUT, and that its stdout matches
# EXPECTED_STDOUT when that is given ("^$": nothing on stdout).
#   cmake -DEXPECTED_EXIT=1 -DEXPECTED_OUTPUT=regex [-DEXPECTED_STDOUT=regex] -P expect_run.cmake command args...
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/ScriptArguments.cmake)
breldravo_arguments_after_script("expect_run\\.cmake" command)

if(DEFINED EXPECTED_STDOUT)
  execute_process(COMMAND ${command} RESULT_VARIABLE exit_code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("stdout:\n${out}\nstderr:\n${err}")
  if(NOT out MATCHES "${EXPECTED_STDOUT}")
    message(FATAL_ERROR "stdout does not match: ${EXPECTED_STDOUT}")
  endif()
else()
  execute_process(COMMAND ${command} RESULT_VARIABLE exit_code OUTPUT_VARIABLE err ERROR_VARIABLE err)
  message("${err}")
endif()
if(NOT exit_code STREQUAL EXPECTED_EXIT)
  message(FATAL_ERROR "exit code ${exit_code}, expected ${EXPECTED_EXIT}")
endif()
if(NOT err MATCHES "${EXPECTED_OUTPUT}")
  message(FATAL_ERROR "output does not match: ${EXPECTED_OUTPUT}")
endif()
