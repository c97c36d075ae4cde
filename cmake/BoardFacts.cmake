# The board's facts as BrelDravo.h gives them, for what the build writes.
#
#   breldravo_board_class_text(DEBUG|RELEASE OUT)
# sets OUT to the text of BRELDRAVO_<build>_BOARD_CLASS,
# "{00873FE0-61A9-11D2-AB5F-01C150B2738C}" for the debug build.
function(breldravo_board_class_text build out)
  set(header ${PROJECT_SOURCE_DIR}/include/BrelDravo.h)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
  file(STRINGS ${header} line REGEX "^#define BRELDRAVO_${build}_BOARD_CLASS\\(M\\) M\\(")
  string(REGEX REPLACE "^.* M\\(([0-9A-F, ]+)\\)$" "\\1" fields "${line}")
  string(REPLACE ", " ";" fields "${fields}")
  list(LENGTH fields count)
  if(NOT count EQUAL 11)
    message(FATAL_ERROR "BrelDravo.h: no BRELDRAVO_${build}_BOARD_CLASS of eleven fields")
  endif()
  list(GET fields 0 1 2 data)
  list(JOIN data "-" text)
  list(SUBLIST fields 3 2 pair)
  list(SUBLIST fields 5 6 rest)
  string(CONCAT text "{" "${text}" "-" ${pair} "-" ${rest} "}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
