# Runs the command given after the script's name and checks its exit code
# (EXPECTED_EXIT) and that its combined output matches EXPECTED_OUTPUT.
#   cmake -DEXPECTED_EXIT=1 -DEXPECTED_OUTPUT=regex -P expect_run.cmake command args...
set(command)
math(EXPR last "${CMAKE_ARGC} - 1")
set(seen_script FALSE)
foreach(i RANGE 1 ${last})
  if(seen_script)
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} MATCHES "expect_run\\.cmake$")
    set(seen_script TRUE)
  endif()
endforeach()

execute_process(COMMAND ${command} RESULT_VARIABLE exit_code OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(NOT exit_code STREQUAL EXPECTED_EXIT)
  message(FATAL_ERROR "exit code ${exit_code}, expected ${EXPECTED_EXIT}")
endif()
if(NOT out MATCHES "${EXPECTED_OUTPUT}")
  message(FATAL_ERROR "output does not match: ${EXPECTED_OUTPUT}")
endif()
