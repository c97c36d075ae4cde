# The export table is written once, in src/surface/<win32|win64>/BrelDravo.def.
#
#   breldravo_read_export_table(<def file> <exports var> <symbols var>)
#
# sets <exports var> to the exported names in ordinal order and <symbols
# var> to the compiler's symbol behind each: for an alias line
# ("decorated name" = symbol @n) the symbol, otherwise the name itself.
function(breldravo_read_export_table def_file exports_var symbols_var)
  file(STRINGS ${def_file} lines REGEX "^    [^ ]")
  set(exports)
  set(symbols)
  foreach(line IN LISTS lines)
    if(line MATCHES "^    \"([^\"]+)\" = ([A-Za-z0-9_]+) @[0-9]+")
      list(APPEND exports "${CMAKE_MATCH_1}")
      list(APPEND symbols "${CMAKE_MATCH_2}")
    elseif(line MATCHES "^    ([A-Za-z0-9_]+) @[0-9]+")
      list(APPEND exports "${CMAKE_MATCH_1}")
      list(APPEND symbols "${CMAKE_MATCH_1}")
    else()
      message(FATAL_ERROR "${def_file}: not an export line: ${line}")
    endif()
  endforeach()
  set(${exports_var} "${exports}" PARENT_SCOPE)
  set(${symbols_var} "${symbols}" PARENT_SCOPE)
endfunction()
