# A test that cannot run for want of a tool never vanishes without a word:
#
#   breldravo_tests_left_out(<package> <what>)
#
# says that <what> (the tests that need it) are left out because Debian's
# <package> is missing; in CI (CI=true) that stops the configure instead.
function(breldravo_tests_left_out package what)
  if("$ENV{CI}" STREQUAL "true")
    message(FATAL_ERROR "${what} need ${package}, which is not installed: "
      "apt-get install ${package} (scripts/install-deps.sh installs it)")
  else()
    message(WARNING "${package} is not installed: ${what} are left out "
      "(apt-get install ${package}, or scripts/install-deps.sh)")
  endif()
endfunction()
