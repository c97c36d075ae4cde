#pragma once

// Runs the cases under callgrind's client requests (see scripts/callgrind.sh).
int countInstructions();
