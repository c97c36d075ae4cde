# The import libraries a Windows host links BrelDravo.dll through, made at
# build time from the export table:
#
#   breldravo_add_import_libraries(TARGET <dll target>
#                                  IMPORT_DEF <def> HOST_DEF <def>)
#
#  - the target's own import library (libBrelDravo.dll.a), for mingw-w64 and
#    clang's *-windows-gnu targets, from IMPORT_DEF (lines "symbol @ordinal
#    == export name"). GCC's ABI gives a constructor two symbols: the
#    complete-object one (C1), which `new` and a local object call, and the
#    base-object one (C2), which a derived class's constructor calls. For a
#    class without virtual bases both are the same function, so each C1
#    line gets a C2 twin importing the same export; the DLL's export table
#    is left as it is.
#  - BrelDravo.lib for Microsoft's linker and lld-link, from HOST_DEF (names
#    and ordinals), made by LLVM's dlltool as `lib /def:` would make it.
#
# Both are byte-identical from any build folder: GNU dlltool names its
# members after its temp prefix and its head symbols after the output
# file's path, so it runs in the output folder on fixed names.
find_program(BRELDRAVO_LLVM_DLLTOOL NAMES llvm-dlltool-14 llvm-dlltool REQUIRED)

function(breldravo_add_import_libraries)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "TARGET;IMPORT_DEF;HOST_DEF" "")
  file(READ ${arg_IMPORT_DEF} import_def)
  set(line "\n(    _ZN([0-9A-Za-z_]+)C1E([0-9A-Za-z_]*) (@[0-9]+) == (\"[^\"\n]+\"))")
  string(REGEX REPLACE "${line}" "\n\\1\n    _ZN\\2C2E\\3 \\4 == \\5" import_def "${import_def}")
  set(gnu_def ${CMAKE_CURRENT_BINARY_DIR}/${arg_TARGET}-gnu-import.def)
  file(WRITE ${gnu_def} "${import_def}")

  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(machine i386:x86-64)
  else()
    set(machine i386)
  endif()
  set(msvc_lib ${CMAKE_BINARY_DIR}/host/BrelDravo.lib)
  add_custom_command(TARGET ${arg_TARGET} POST_BUILD
    COMMAND ${CMAKE_DLLTOOL} --temp-prefix BrelDravo --input-def ${gnu_def}
            --output-lib $<TARGET_LINKER_FILE_NAME:${arg_TARGET}>
    COMMAND ${BRELDRAVO_LLVM_DLLTOOL} -m ${machine} -d ${arg_HOST_DEF} -l ${msvc_lib}
    WORKING_DIRECTORY $<TARGET_LINKER_FILE_DIR:${arg_TARGET}>
    BYPRODUCTS ${msvc_lib}
    COMMENT "Import libraries of ${arg_TARGET} for mingw-w64 and for Microsoft's linker"
    VERBATIM)
  # The simulated DLL's folder gets the very same files.
  install(FILES ${msvc_lib} DESTINATION .)
  install(FILES ${msvc_lib} DESTINATION simulated)
endfunction()
