// Ctrl-C: a long command stops between two exchanges with the board and
// reports what it did, instead of the process ending in the middle.
#pragma once

namespace dravo {

// From now on SIGINT only sets the flag below.
void catchInterrupts();
// True once Ctrl-C was pressed since the last clearInterrupt().
bool interruptRequested();
void clearInterrupt();

}  // namespace dravo
