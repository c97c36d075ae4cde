# Compiles a file that includes BrelDravo.hpp with one compiler command and
# checks what the header's language-version guard says:
#   cmake -DMESSAGE=TEXT -DEXPECT=refused|accepted|not-refused
#         -P language_version_check.cmake COMMAND...
# refused: the command fails and its output holds TEXT; accepted: it
# succeeds and TEXT is not there; not-refused: TEXT is not there (the
# compile may fail for other reasons, e.g. clang-cl without a Microsoft
# library to include).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/ScriptArguments.cmake)
breldravo_arguments_after_script("language_version_check\\.cmake" command)

execute_process(COMMAND ${command} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(FIND "${out}" "${MESSAGE}" at)
if(EXPECT STREQUAL "refused")
  if(result EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "expected a refusal with \"${MESSAGE}\"; exit ${result}:\n${out}")
  endif()
elseif(EXPECT STREQUAL "accepted")
  if(NOT result EQUAL 0 OR NOT at EQUAL -1)
    message(FATAL_ERROR "expected a clean compile; exit ${result}:\n${out}")
  endif()
elseif(EXPECT STREQUAL "not-refused")
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "refused though the language version is enough:\n${out}")
  endif()
else()
  message(FATAL_ERROR "EXPECT is refused, accepted or not-refused, not '${EXPECT}'")
endif()
