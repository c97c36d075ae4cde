// In a host of the simulated DLL nobody can read the simulator's records
// (the control API is not exported), so they stay off, as by default, and
// memory stays flat however long the host runs. The trace says so after
// every close, with the count a test checks: "# records kept: 0".
#include <string>

#include "../src/trace.h"
#include "sim/simulator.h"

namespace {

std::string recordsKept() { return "records kept: " + std::to_string(sim::recordCount()); }

[[maybe_unused]] const bool reported = (sim::setAfterCloseNote(recordsKept), true);

}  // namespace
