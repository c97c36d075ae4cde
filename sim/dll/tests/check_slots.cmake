# Checks the object of the library's code on the simulator's import slots
# (OBJECT, listed with NM): each platform call the simulator stands in for has
# its slot defined there and local to it, and none is left undefined for an
# import library to fill.
#   cmake -DNM=nm -DOBJECT=library_on_simulator.obj -P check_slots.cmake
execute_process(COMMAND ${NM} ${OBJECT} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} ${OBJECT} failed")
endif()

set(calls SetupDiGetClassDevsA SetupDiEnumDeviceInterfaces SetupDiGetDeviceInterfaceDetailA
          SetupDiDestroyDeviceInfoList SetupCopyOEMInfA CreateFileA CloseHandle DeviceIoControl
          MessageBoxA)
set(problems "")
foreach(call IN LISTS calls)
  # __imp_Name (64-bit) or __imp__Name@bytes (32-bit)
  set(slot "__imp__?${call}(@[0-9]+)?")
  if(symbols MATCHES "(^|\n) +U ${slot}(\n|$)")
    string(APPEND problems "  ${call}: its slot is undefined, so the system's import would fill it\n")
  endif()
  if(NOT symbols MATCHES "(^|\n)[0-9a-f]+ [a-z] ${slot}(\n|$)")
    string(APPEND problems "  ${call}: no local slot\n")
  endif()
endforeach()
# The library's other calls (GetLastError, the C runtime) stay the system's.
if(NOT symbols MATCHES "(^|\n) +U __imp__?GetLastError(@0)?(\n|$)")
  string(APPEND problems "  GetLastError: not left to the system\n")
endif()
if(problems)
  message(FATAL_ERROR "${OBJECT}:\n${problems}")
endif()
message("${OBJECT}: the ${calls} slots are the simulator's")
