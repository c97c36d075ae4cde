// Ctrl-C, and the signals that end a session from outside (SIGTERM, and
// SIGHUP from a dropped terminal): a long command stops between two
// exchanges with the board and reports what it did, instead of the process
// ending in the middle and losing what was read.
#pragma once

#include "base/output.h"

namespace dravo {

// From now on SIGINT, SIGTERM and SIGHUP only set the flag below.
void catchInterrupts();
// True once one of them came since the last clearInterrupt().
bool interruptRequested();
// True when it was not Ctrl-C: the process is asked to end, not just the
// command (a terminal session goes back to its prompt after Ctrl-C only).
bool endRequested();
// The terminal hung up, and its SIGHUP may not come (it goes to the
// terminal's session leader, which may outlive it): as if it came.
void noteHangUp();
// Forgets Ctrl-C, not a signal to end the process.
void clearInterrupt();
// Forgets every signal: for a host that runs the tool again in one process.
void forgetSignals();
// The exit code for the signal that came: 128 + its number (130 for Ctrl-C).
ExitCode interruptedExit();
// True for an exit code that interruptedExit() gives.
bool isInterruptedExit(ExitCode code);

}  // namespace dravo
