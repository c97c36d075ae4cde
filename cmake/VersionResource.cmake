# Windows version resources: the version Explorer's Details tab shows, and
# that a host or dravo --version reads back out of the file.
#
#   breldravo_add_version_resource(TARGET target
#     DESCRIPTION text ORIGINAL_FILENAME file.dll)
#
# Adds a VERSIONINFO resource to the target (a DLL or an exe): FileVersion
# and ProductVersion from the project version, ProductName "BrelDravo",
# FileDescription the given text, OriginalFilename the given name and
# InternalName that name without its extension.
# DESCRIPTION may hold generator expressions (e.g. $<CONFIG:Debug>); the
# debug flag is set in Debug builds.
function(breldravo_add_version_resource)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "TARGET;DESCRIPTION;ORIGINAL_FILENAME" "")
  foreach(required TARGET DESCRIPTION ORIGINAL_FILENAME)
    if(NOT arg_${required})
      message(FATAL_ERROR "breldravo_add_version_resource: ${required} missing")
    endif()
  endforeach()
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "breldravo_add_version_resource: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()

  get_target_property(type ${arg_TARGET} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    set(VERSION_FILE_TYPE 2)  # VFT_DLL
  elseif(type STREQUAL "EXECUTABLE")
    set(VERSION_FILE_TYPE 1)  # VFT_APP
  else()
    message(FATAL_ERROR "breldravo_add_version_resource: ${arg_TARGET} is neither a DLL nor an exe")
  endif()

  # Texts in a resource script: a quote is written twice.
  string(REPLACE "\"" "\"\"" VERSION_DESCRIPTION "${arg_DESCRIPTION}")
  string(REPLACE "\"" "\"\"" VERSION_ORIGINAL_FILENAME "${arg_ORIGINAL_FILENAME}")
  get_filename_component(VERSION_INTERNAL_NAME ${arg_ORIGINAL_FILENAME} NAME_WE)

  set(configured ${CMAKE_CURRENT_BINARY_DIR}/${arg_TARGET}-version.rc.in)
  configure_file(${BRELDRAVO_VERSION_RC_TEMPLATE} ${configured} @ONLY)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${arg_TARGET}-version-$<CONFIG>.rc)
  file(GENERATE OUTPUT ${script} INPUT ${configured})
  target_sources(${arg_TARGET} PRIVATE ${script})
endfunction()

set(BRELDRAVO_VERSION_RC_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/version.rc.in)
