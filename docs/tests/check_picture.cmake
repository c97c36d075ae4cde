# Renders SOURCE with Graphviz's dot into RENDERED and compares it with the
# checked-in PICTURE.
#   cmake -DDOT=<dot> -DSOURCE=<.dot> -DPICTURE=<.svg> -DRENDERED=<.svg> -P check_picture.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT DOT)
  message(FATAL_ERROR "Graphviz's dot is not installed (package graphviz, scripts/install-deps.sh)")
endif()
execute_process(COMMAND ${DOT} -Tsvg ${SOURCE} -o ${RENDERED} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${DOT} could not render ${SOURCE}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${PICTURE} ${RENDERED} RESULT_VARIABLE differs)
if(differs)
  execute_process(COMMAND diff -u ${PICTURE} ${RENDERED})
  message(FATAL_ERROR "${PICTURE} is not what ${SOURCE} renders; render it again:\n"
    "  dot -Tsvg docs/architecture.dot -o docs/architecture.svg")
endif()
message(STATUS "${PICTURE} is what ${SOURCE} renders")
