# What the Windows files that ship (the DLLs and dravo.exe) are built like:
# the same bytes from any build folder, on any day, and stripped, with their
# debug information in a file beside them.
#
# No build folder in any object: paths below the source and build trees are
# written relative to them (__FILE__ in asserts, the debug information).
add_compile_options("-ffile-prefix-map=${CMAKE_BINARY_DIR}/=" "-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=")

#   breldravo_ship_binary(<target> DESTINATIONS <folder>...)
#
# Links the target without a time stamp in its header, then moves its debug
# information (the library's own in the debug build, the statically linked
# C and C++ runtime's in both) into <file>.debug beside it and strips the
# file, which names that file in its .gnu_debuglink section so that a
# debugger finds it. The .debug file is installed into each folder that
# gets the file (DESTINATIONS) as the component "symbols", which the symbols
# archive holds: unpacked over the files, it puts each beside its file.
function(breldravo_ship_binary target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DESTINATIONS")
  target_link_options(${target} PRIVATE "LINKER:--no-insert-timestamp")
  # objcopy and strip stamp the PE file they write with the time of day
  # unless SOURCE_DATE_EPOCH names one: 0, as the linker leaves it.
  set(no_time ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${no_time} ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:${target}>
            $<TARGET_FILE_NAME:${target}>.debug
    COMMAND ${no_time} ${CMAKE_STRIP} --strip-all $<TARGET_FILE_NAME:${target}>
    COMMAND ${no_time} ${CMAKE_OBJCOPY} --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug
            $<TARGET_FILE_NAME:${target}>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    COMMENT "Debug information of ${target} into a file of its own"
    VERBATIM)
  foreach(destination IN LISTS arg_DESTINATIONS)
    install(FILES $<TARGET_FILE:${target}>.debug DESTINATION ${destination} COMPONENT symbols)
  endforeach()
endfunction()
