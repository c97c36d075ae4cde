# What a Windows host builds against, written from the export table
# (cmake/ExportTable.cmake):
#  - BrelDravo.def for hosts: the exported names and their ordinals alone, the
#    form the platform's librarian reads (lib /def:BrelDravo.def);
#  - the MinGW import library. The linker's own would give the C++ entries
#    the decorated names, which a mingw-w64 host never asks for; this one
#    gives them mingw-w64's names, each importing its decorated name, so a
#    mingw-w64 host links every export through BrelDravo.h.
breldravo_export_def(${BRELDRAVO_EXPORT_TABLE} ${BRELDRAVO_WINDOWS_ARCH} HOST host_def)
breldravo_write_if_different(${CMAKE_BINARY_DIR}/host/BrelDravo.def "${host_def}")

breldravo_export_def(${BRELDRAVO_EXPORT_TABLE} ${BRELDRAVO_WINDOWS_ARCH} IMPORT import_def)
set(BRELDRAVO_IMPORT_DEF ${CMAKE_CURRENT_BINARY_DIR}/BrelDravo-import.def)
breldravo_write_if_different(${BRELDRAVO_IMPORT_DEF} "${import_def}")

include(${CMAKE_CURRENT_LIST_DIR}/ImportLibraries.cmake)
breldravo_add_import_libraries(TARGET BrelDravo
  IMPORT_DEF ${BRELDRAVO_IMPORT_DEF} HOST_DEF ${CMAKE_BINARY_DIR}/host/BrelDravo.def)

install(TARGETS BrelDravo RUNTIME DESTINATION . ARCHIVE DESTINATION .)
install(FILES ${CMAKE_BINARY_DIR}/host/BrelDravo.def ${PROJECT_SOURCE_DIR}/include/BrelDravo.h
  DESTINATION .)
