# Checks what cmake/ExportTable.cmake writes from an export table.
#   cmake -DEXPECTED=<dir> -DOUTPUT=<dir> -P check_export_files.cmake
#     writes every file from <dir>/sample.table into OUTPUT and compares each
#     with the file of the same name in <dir>;
#   cmake -DTABLE=<table> -P check_export_files.cmake
#     only reads a table (the refused ones say why).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/ExportTable.cmake)

if(DEFINED TABLE)
  breldravo_read_export_table(${TABLE} table)
  message(STATUS "read ${TABLE}")
  return()
endif()

set(table ${EXPECTED}/sample.table)
set(written)
foreach(arch IN ITEMS win32 win64)
  foreach(form IN ITEMS LINK HOST IMPORT)
    string(TOLOWER ${form} kind)
    breldravo_export_def(${table} ${arch} ${form} text)
    file(WRITE ${OUTPUT}/${arch}.${kind}.def "${text}")
    list(APPEND written ${arch}.${kind}.def)
  endforeach()
endforeach()
breldravo_export_map(${table} text)
file(WRITE ${OUTPUT}/exports.map "${text}")
list(APPEND written exports.map)

set(differing)
foreach(name IN LISTS written)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${EXPECTED}/${name} ${OUTPUT}/${name}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    execute_process(COMMAND diff -u ${EXPECTED}/${name} ${OUTPUT}/${name})
    list(APPEND differing ${name})
  endif()
endforeach()
if(differing)
  message(FATAL_ERROR "written other than expected: ${differing}")
endif()
list(LENGTH written count)
message(STATUS "${count} files as expected")
