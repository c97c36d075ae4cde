#!/usr/bin/env bash
# The deliverables as customers build against them: the checks project
# (packaging/checks), one CTest run, every check a test of its own:
#  - on each dist/ folder, the Microsoft-ABI host, the C host and a class
#    derived from CBrelDravo (packaging/checks/run_hosts.sh) on the
#    simulated board and on Wine's own services, and beside the simulated DLL
#    of its simulated/ folder, with its board and without;
#  - the release archives, unpacked (packaging/checks/archive_check.sh);
#  - the native package installed and used, and the source tree as a
#    parent's subproject (packaging/checks/install_check.sh);
#  - the win64 archives built again elsewhere, byte for byte the same
#    (packaging/checks/reproducible.sh).
# Builds dist/ first (a fixture; quick when it is up to date). Arguments go
# to ctest, e.g. -R archive_win64 or -L install.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S packaging/checks -B build/checks -G Ninja >/dev/null
ctest --test-dir build/checks --output-on-failure "$@"
