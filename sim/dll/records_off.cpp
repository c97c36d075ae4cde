// In a host of the simulated DLL nobody reads the simulator's records (the
// control API is not exported), so none are kept: memory stays flat however
// long the host runs. The trace and the planned faults work as ever.
#include "sim/simulator.h"

namespace {
[[maybe_unused]] const bool recordsOff = (sim::setRecording(false), true);
}  // namespace
