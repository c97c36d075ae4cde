# Checks that the native library exports exactly its 23 names: the four
# decorated ones (the constructor may appear as both C1 and C2) and the 19
# Dravo_ functions.
#   cmake -DNM=<nm> -DLIBRARY=<libBrelDravo.so> -P check_exports.cmake
cmake_minimum_required(VERSION 3.25)

set(expected
  _ZN10CBrelDravoC1Ev
  _ZN10CBrelDravoaSERKS_
  _Z11fnBrelDravov
  nBrelDravo
  Dravo_CloseUsbDevice
  Dravo_ForceInstall
  Dravo_Install
  Dravo_Install_brel_driver
  Dravo_OpenUsbDevice
  Dravo_ReadI2C
  Dravo_ReadI2CWord
  Dravo_ReadPort
  Dravo_Read_I2C_ToBuffer
  Dravo_Read_SPI_DWORD
  Dravo_Read_Word_FromBuffer
  Dravo_SetI2CDeviceAddress
  Dravo_SetI2CHWAddress
  Dravo_WriteI2C
  Dravo_WriteI2CWord
  Dravo_WritePort
  Dravo_Write_I2C_FromBuffer
  Dravo_Write_SPI_DWORD
  Dravo_Write_Word_ToBuffer)
set(allowed ${expected} _ZN10CBrelDravoC2Ev)

execute_process(COMMAND "${NM}" -D --defined-only "${LIBRARY}"
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(exported)
foreach(line IN LISTS lines)
  if(line MATCHES "([^ ]+)$")
    list(APPEND exported "${CMAKE_MATCH_1}")
  endif()
endforeach()

set(problems)
foreach(name IN LISTS expected)
  if(NOT name IN_LIST exported)
    list(APPEND problems "missing: ${name}")
  endif()
endforeach()
foreach(name IN LISTS exported)
  if(NOT name IN_LIST allowed)
    list(APPEND problems "not ours to export: ${name}")
  endif()
endforeach()

if(problems)
  string(REPLACE ";" "\n  " report "${problems}")
  message(FATAL_ERROR "export list of ${LIBRARY}:\n  ${report}")
endif()
list(LENGTH exported count)
message(STATUS "${count} exported names, all expected")
