#!/bin/sh
# Runs a native test executable, under the command in BRELDRAVO_TEST_WRAPPER
# when that is set: the memcheck test preset puts Valgrind there, so the
# debug tree's own tests run under it without a build of their own.
exec ${BRELDRAVO_TEST_WRAPPER} "$@"
