# Checks the copy of the library's objects that the simulated DLL is made of
# (ARCHIVE, listed with NM): each platform call the simulator stands in for
# is called through the simulator's slot, and none through a slot that an
# import library would fill; the library's other calls stay the system's.
#   cmake -DNM=nm -DARCHIVE=library_on_simulator.a "-DCALLS=<name;bytes;...>" -P check_slots.cmake
# (CALLS: the calls of src/platform/platform_calls.h, cmake/PlatformCalls.cmake).
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${NM} ${ARCHIVE} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} ${ARCHIVE} failed")
endif()

set(calls)
set(problems "")
while(CALLS)
  list(POP_FRONT CALLS call bytes)
  list(APPEND calls ${call})
  # __imp_Name (64-bit) or __imp__Name@bytes (32-bit)
  if(symbols MATCHES "(^|\n) +U __imp__?${call}(@[0-9]+)?(\n|$)")
    string(APPEND problems "  ${call}: called through the system's import slot\n")
  endif()
  if(NOT symbols MATCHES "(^|\n) +U breldravo_simulated_${call}(\n|$)")
    string(APPEND problems "  ${call}: not called through the simulator's slot\n")
  endif()
endwhile()
if(NOT symbols MATCHES "(^|\n) +U __imp__?GetLastError(@0)?(\n|$)")
  string(APPEND problems "  GetLastError: not left to the system\n")
endif()
if(NOT calls)
  string(APPEND problems "  no calls given\n")
endif()
if(problems)
  message(FATAL_ERROR "${ARCHIVE}:\n${problems}")
endif()
message("${ARCHIVE}: the ${calls} slots are the simulator's")
