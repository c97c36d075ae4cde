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

breldravo_compare_names(problems REQUIRED ${expected} FOUND ${exported} ALLOWED ${allowed}
  MISSING "missing" EXTRA "not ours to export")
if(problems)
  message(FATAL_ERROR "export list of ${LIBRARY}:${problems}")
endif()
list(LENGTH exported count)
message(STATUS "${count} exported names, all expected")
