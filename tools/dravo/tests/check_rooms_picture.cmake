# The picture of dravo's rooms in docs/: its .dot must be what
# include_layers.py draws from today's includes, and its SVG what Graphviz
# renders from that .dot.
#   cmake -DPYTHON=<python3> -DDOT=<dot> -DSCRIPT=<include_layers.py> -DDRAVO=<tools/dravo>
#         "-DROOMS=base;map;..." -DPICTURE=<docs/dravo-rooms> -DWORK=<dir> -P check_rooms_picture.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT DOT)
  message(FATAL_ERROR "Graphviz's dot is not installed (package graphviz, scripts/install-deps.sh)")
endif()
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${PYTHON} ${SCRIPT} --dot ${DRAVO} ${ROOMS} OUTPUT_FILE ${WORK}/dravo-rooms.dot
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} could not draw the rooms")
endif()
set(redraw "  python3 tools/dravo/tests/include_layers.py --dot tools/dravo ${ROOMS} > docs/dravo-rooms.dot\n  dot -Tsvg docs/dravo-rooms.dot -o docs/dravo-rooms.svg")
string(REPLACE ";" " " redraw "${redraw}")
foreach(step dot svg)
  if(step STREQUAL svg)
    execute_process(COMMAND ${DOT} -Tsvg ${PICTURE}.dot -o ${WORK}/dravo-rooms.svg RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${DOT} could not render ${PICTURE}.dot")
    endif()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${PICTURE}.${step} ${WORK}/dravo-rooms.${step}
                  RESULT_VARIABLE differs)
  if(differs)
    execute_process(COMMAND diff -u ${PICTURE}.${step} ${WORK}/dravo-rooms.${step})
    message(FATAL_ERROR "${PICTURE}.${step} is not today's picture of the rooms; draw it again:\n${redraw}")
  endif()
endforeach()
message(STATUS "${PICTURE}.dot and .svg show today's rooms")
