# Checks that BrelDravo.h declares exactly the exports of the export table:
# its C functions (the extern "C" part), and its C++ class members, free
# functions and variables (the part before it), in the table's spelling.
#   cmake -DHEADER=<BrelDravo.h> -P check_header_exports.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/ExportTable.cmake)

file(READ ${HEADER} header)
string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" header "${header}")  # comments
string(REPLACE ";" "@" header "${header}")  # a statement's end, kept out of CMake's lists
string(FIND "${header}" "extern \"C\" {" c_start)
if(c_start EQUAL -1)
  message(FATAL_ERROR "${HEADER}: no extern \"C\" block")
endif()
string(SUBSTRING "${header}" 0 ${c_start} cxx_part)
string(SUBSTRING "${header}" ${c_start} -1 c_part)

# Appends to declared what each match of match_regex in text becomes by
# name_regex and replacement.
set(declared)
function(declare match_regex name_regex replacement text)
  string(REGEX MATCHALL "${match_regex}" found "${text}")
  foreach(match IN LISTS found)
    string(REGEX REPLACE "${name_regex}" "${replacement}" name "${match}")
    list(APPEND declared "${name}")
  endforeach()
  set(declared "${declared}" PARENT_SCOPE)
endfunction()

# C: BRELDRAVO_API <result> BRELDRAVO_CALL Name(
declare("BRELDRAVO_API[^@(]* [A-Za-z_][A-Za-z0-9_]*\\(" ".* ([A-Za-z0-9_]+)\\($" "\\1" "${c_part}")
# C++ classes: their constructor and copy assignment.
string(REGEX MATCHALL "class BRELDRAVO_API [A-Za-z0-9_]+ {[^}]*}" classes "${cxx_part}")
foreach(class IN LISTS classes)
  string(REGEX REPLACE "^class BRELDRAVO_API ([A-Za-z0-9_]+).*" "\\1" class_name "${class}")
  if(class MATCHES "[ \n]${class_name}\\(\\)@")
    list(APPEND declared "${class_name}::${class_name}()")
  endif()
  if(class MATCHES "${class_name}& operator=\\(const ${class_name}&\\)@")
    list(APPEND declared "${class_name}::operator=(${class_name} const&)")
  endif()
endforeach()
string(REGEX REPLACE "class BRELDRAVO_API [A-Za-z0-9_]+ {[^}]*}" "" cxx_part "${cxx_part}")
# C++ free functions without arguments, and variables.
declare("\nBRELDRAVO_API[^@(]* [A-Za-z_][A-Za-z0-9_]*\\(\\)@" ".* ([A-Za-z0-9_]+)\\(\\)@$" "\\1()"
        "${cxx_part}")
declare("\nextern BRELDRAVO_API [^@(]* [A-Za-z_][A-Za-z0-9_]*@" ".* ([A-Za-z0-9_]+)@$" "\\1" "${cxx_part}")

breldravo_read_export_table(${BRELDRAVO_EXPORT_TABLE} table)
breldravo_compare_names(problems REQUIRED ${table_NAMES} FOUND ${declared}
  MISSING "in the table, not declared" EXTRA "declared, not in the table")
if(problems)
  message(FATAL_ERROR "${HEADER} and the export table:${problems}")
endif()
list(LENGTH declared count)
message(STATUS "${count} declarations, all in the export table")
