# Runs dravo.exe (or open_probe.exe) from BIN, beside the simulated
# BrelDravo.dll, as a user would, in a
# fresh folder with a trace, and checks its exit code, its stdout and stderr
# and the trace line by line against expected/CASE.{stdout,stderr,trace}.
#   cmake -DCASE=session -DBIN=.../bin/simulated -DWORK=dir -DCLASS={...}
#         -P dravo_on_simulated_dll.cmake EMULATOR...
# CLASS is the build's board interface class as the device path has it
# (lower case); the expected files say @CLASS@ for it.
# The emulator (Wine with its environment) comes after the script's name.
# With -DRECORD=ON, or BRELDRAVO_RECORD_EXPECTED=1 in the environment, the
# outputs are written to expected/ instead, to be read through before they
# are committed (after a deliberate change of dravo's output):
#   BRELDRAVO_RECORD_EXPECTED=1 ctest --preset win32-release -R dravo_exe_simulated
cmake_minimum_required(VERSION 3.25)  # new policies: @VAR@ is no variable reference here
set(here ${CMAKE_CURRENT_LIST_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/ScriptArguments.cmake)
breldravo_arguments_after_script("dravo_on_simulated_dll\\.cmake" emulator)

# The cases: the program and its arguments, the simulator's settings, the
# exit code.
# (The INF list is a variable of its own: its ; is not a CMake list's.)
set(settings)
set(placed_inf "")
set(program dravo.exe)
set(copy_as "")
if(CASE STREQUAL "session")
  set(args run -k -x session.dravo)
  set(placed_inf [=[C:\Kit\Driver\BrelDravo.inf;C:\Kit\Driver\Tarnel.inf]=])
  set(exit 1)  # the installation from C:\Elsewhere fails
elseif(CASE STREQUAL "image")
  set(args -q run -x image.dravo)
  list(APPEND settings BRELDRAVO_SIM_IMAGE=example-image.txt)
  set(exit 0)
elseif(CASE STREQUAL "install_any_case")
  # Windows paths compare without case.
  set(args -q install --force c:\\host)
  set(placed_inf [=[C:\Host\Driver\BrelDravo.inf;C:\Host\Driver\Tarnel.inf]=])
  set(exit 0)
elseif(CASE STREQUAL "spi_image")
  set(args -q run -x spi-image.dravo)
  list(APPEND settings BRELDRAVO_SIM_IMAGE=spi-image.txt)
  set(exit 0)
elseif(CASE STREQUAL "spi_read_failed")
  # A failed SPI read answers 1 with the last-error code set: a failure.
  set(args -q spi get 5)
  list(APPEND settings BRELDRAVO_SIM_FAIL_EXCHANGE=1)
  set(exit 1)
elseif(CASE STREQUAL "spi_read_one")
  set(args -q run -x spi-one.dravo)
  set(exit 0)
elseif(CASE STREQUAL "no_board")
  set(args open)
  list(APPEND settings BRELDRAVO_SIM_BOARD=absent)
  set(exit 1)
elseif(CASE STREQUAL "no_board_json")
  set(args --json open)
  list(APPEND settings BRELDRAVO_SIM_BOARD=absent)
  set(exit 1)
elseif(CASE STREQUAL "failing_exchange")
  set(args -q get 0x10 3)
  list(APPEND settings BRELDRAVO_SIM_FAIL_EXCHANGE=2)
  set(exit 1)
elseif(CASE STREQUAL "bad_image")
  set(args -q get 0x10)
  list(APPEND settings BRELDRAVO_SIM_IMAGE=bad-image.txt)
  set(exit 1)
elseif(CASE STREQUAL "bad_variable")
  set(args -q get 0x10)
  list(APPEND settings BRELDRAVO_SIM_FAIL_EXCHANGE=2,x)
  set(exit 1)
elseif(CASE STREQUAL "shown_box")
  # Wine without a display answers a real box at once: the box is traced,
  # not printed.
  set(args -q install --force C:\\Kit)
  list(APPEND settings BRELDRAVO_SIM_MESSAGE_BOXES=show)
  set(exit 1)
elseif(CASE STREQUAL "i2cget_launcher")
  # The launcher of that name beside dravo.exe: dravo.exe -q i2cget ...
  set(program i2cget.exe)
  set(args -y 1 0x50 0x00)
  list(APPEND settings BRELDRAVO_SIM_IMAGE=example-image.txt)
  set(exit 0)
elseif(CASE STREQUAL "i2cset_launcher_words")
  # Its command line goes on as it was given: one word with a space, one
  # with a quote.
  set(program i2cset.exe)
  set(args -y "1 2" 0x50 0x10 0x59)
  set(exit 2)
elseif(CASE STREQUAL "i2cget_launcher_quote")
  set(program i2cget.exe)
  set(args -y 1 "0x5\"0" 0)
  set(exit 2)
elseif(CASE STREQUAL "i2cdetect_launcher_refused")
  set(program i2cdetect.exe)
  set(args -l)
  set(exit 2)
elseif(CASE STREQUAL "i2cget_copy")
  # A copy of dravo.exe named so, in any case, is that command.
  set(copy_as I2CGet.EXE)
  set(args -y 1 0x50 0x00)
  list(APPEND settings BRELDRAVO_SIM_IMAGE=example-image.txt)
  set(exit 0)
elseif(CASE STREQUAL "probe_board")
  set(program open_probe.exe)
  set(args)
  set(exit 0)
elseif(CASE STREQUAL "probe_no_board")
  set(program open_probe.exe)
  set(args)
  list(APPEND settings BRELDRAVO_SIM_BOARD=absent)
  set(exit 1)
elseif(CASE STREQUAL "probe_settings")
  # Its own variables, set between the opens.
  set(program settings_probe.exe)
  set(args)
  set(exit 0)
elseif(CASE STREQUAL "probe_chips")
  # Its own variables and checks: 1 if a result or a value differed.
  set(program chips_probe.exe)
  set(args)
  set(exit 0)
else()
  message(FATAL_ERROR "unknown case ${CASE}")
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${here}/session.dravo ${here}/image.dravo ${here}/bad-image.txt ${here}/probe-image.txt ${here}/spi-image.txt ${here}/spi-image.dravo ${here}/spi-one.dravo
          ${here}/chips.txt ${here}/bad-chips.txt
          ${here}/../../../tools/dravo/example-image.txt DESTINATION ${WORK})

set(run ${BIN}/${program})
if(copy_as)
  file(COPY_FILE ${BIN}/dravo.exe ${WORK}/${copy_as})
  file(COPY_FILE ${BIN}/BrelDravo.dll ${WORK}/BrelDravo.dll)
  set(run ${WORK}/${copy_as})
endif()

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env BRELDRAVO_SIM_TRACE=trace.txt "BRELDRAVO_SIM_PLACED_INF=${placed_inf}"
          ${settings} ${emulator} ${run} ${args}
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE result OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
# Nothing traced: the simulator never opened the file.
set(trace "")
if(EXISTS ${WORK}/trace.txt)
  file(READ ${WORK}/trace.txt trace)
endif()

set(failures "")
if(NOT result STREQUAL exit)
  string(APPEND failures "exit code ${result}, expected ${exit}\n")
endif()

# Compares with the expected file (the C runtime writes CR LF; the expected
# files have LF) and shows the lines that differ.
function(compare what actual)
  file(READ ${here}/expected/${CASE}.${what} expected)
  # The device path names the build's interface class.
  string(REPLACE "@CLASS@" "${CLASS}" expected "${expected}")
  string(REPLACE "\r\n" "\n" actual "${actual}")
  if(actual STREQUAL expected)
    return()
  endif()
  file(WRITE ${WORK}/expected.${what} "${expected}")
  file(WRITE ${WORK}/got.${what} "${actual}")
  execute_process(COMMAND diff -u --label expected --label got expected.${what} got.${what}
    WORKING_DIRECTORY ${WORK} OUTPUT_VARIABLE difference)
  set(failures "${failures}${what} differs:\n${difference}" PARENT_SCOPE)
endfunction()

if(RECORD OR "$ENV{BRELDRAVO_RECORD_EXPECTED}" STREQUAL "1")
  foreach(what stdout stderr trace)
    string(REPLACE "\r\n" "\n" text "${${what}}")
    string(REPLACE "${CLASS}" "@CLASS@" text "${text}")
    file(WRITE ${here}/expected/${CASE}.${what} "${text}")
  endforeach()
  # Never a pass: nothing was compared.
  message(FATAL_ERROR "expected/${CASE}.* rewritten; read the diff, then run the test again")
endif()

compare(stdout "${stdout}")
compare(stderr "${stderr}")
compare(trace "${trace}")
if(failures)
  message("--- stdout\n${stdout}--- stderr\n${stderr}--- trace\n${trace}---")
  message(FATAL_ERROR "${program} ${args}:\n${failures}")
endif()
