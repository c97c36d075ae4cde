# Checks that the native library exports exactly the symbols of the export
# table, the constructor possibly both as C1 and as its base-object twin C2.
#   cmake -DNM=<nm> -DLIBRARY=<libBrelDravo.so> -P check_exports.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/ExportTable.cmake)

breldravo_read_export_table(${BRELDRAVO_EXPORT_TABLE} table)
set(expected ${table_SYMBOLS})
string(REPLACE "C1Ev" "C2Ev" base_constructor "${expected}")
list(FILTER base_constructor INCLUDE REGEX "C2Ev$")
set(allowed ${expected} ${base_constructor})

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
