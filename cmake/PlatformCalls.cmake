# The platform calls the simulator stands in for, as src/platform/platform_calls.h
# lists them.
#
#   breldravo_read_platform_calls(<var>)
#
# sets <var> to name and stdcall argument bytes of each call in turn
# (SetupDiGetClassDevsA;16;...).
set(BRELDRAVO_PLATFORM_CALLS_HEADER ${CMAKE_CURRENT_LIST_DIR}/../src/platform/platform_calls.h)

function(breldravo_read_platform_calls var)
  file(READ ${BRELDRAVO_PLATFORM_CALLS_HEADER} header)
  string(REGEX MATCHALL "(CALL|EXCHANGE)\\([A-Za-z0-9_]+, [0-9]+," entries "${header}")
  set(calls)
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^[A-Z]+\\(([A-Za-z0-9_]+), ([0-9]+),$" "\\1;\\2" call "${entry}")
    list(APPEND calls ${call})
  endforeach()
  if(NOT calls)
    message(FATAL_ERROR "${BRELDRAVO_PLATFORM_CALLS_HEADER}: no calls listed")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${BRELDRAVO_PLATFORM_CALLS_HEADER})
  set(${var} "${calls}" PARENT_SCOPE)
endfunction()
