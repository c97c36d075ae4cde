# What a Windows host builds against, made from the export table
# (BRELDRAVO_EXPORTS_DEF):
#  - BrelDravo.def for hosts: the exported names and their ordinals alone, the
#    form the platform's librarian reads (lib /def:BrelDravo.def);
#  - the MinGW import library. The linker's own would give the C++ entries
#    the decorated names, which a mingw-w64 host never asks for; this one
#    gives them mingw-w64's names, each importing its decorated name, so a
#    mingw-w64 host links all 23 through BrelDravo.h.
file(READ ${BRELDRAVO_EXPORTS_DEF} exports_def)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${BRELDRAVO_EXPORTS_DEF})
string(REGEX REPLACE "^(;[^\n]*\n)+" "" exports_def "${exports_def}")  # the comment on aliases

# An alias line: 4 spaces, "decorated name" = mingw-w64 symbol @ordinal [DATA]
set(alias_line "\n    (\"[^\"\n]+\") = ([A-Za-z0-9_]+) (@[0-9]+[^\n]*)")

string(REGEX REPLACE "${alias_line}" "\n    \\1 \\3" host_def "${exports_def}")
file(WRITE ${CMAKE_BINARY_DIR}/host/BrelDravo.def
  "; The export table of BrelDravo.dll (${BRELDRAVO_WINDOWS_ARCH}): names and ordinals.\n"
  "${host_def}")

string(REGEX REPLACE "${alias_line}" "\n    \\2 \\3 == \\1" import_def "${exports_def}")
set(BRELDRAVO_IMPORT_DEF ${CMAKE_CURRENT_BINARY_DIR}/BrelDravo-import.def)
file(WRITE ${BRELDRAVO_IMPORT_DEF}
  "; Input of dlltool for the MinGW import library: symbol @ordinal == export name.\n"
  "${import_def}")

include(${CMAKE_CURRENT_LIST_DIR}/ImportLibraries.cmake)
breldravo_add_import_libraries(TARGET BrelDravo
  IMPORT_DEF ${BRELDRAVO_IMPORT_DEF} HOST_DEF ${CMAKE_BINARY_DIR}/host/BrelDravo.def)

install(TARGETS BrelDravo RUNTIME DESTINATION . ARCHIVE DESTINATION .)
install(FILES ${CMAKE_BINARY_DIR}/host/BrelDravo.def ${PROJECT_SOURCE_DIR}/include/BrelDravo.h
  DESTINATION .)
