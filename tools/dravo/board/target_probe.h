// Finding the I2C targets behind the current hardware address: one byte
// read of register 0 at each device address.
#pragma once

#include <vector>

#include "board/context.h"

namespace dravo {

struct TargetProbe {
    std::vector<bool> answered;  // [i]: device address first + i answered
    bool interrupted = false;    // Ctrl-C stopped it; answered is shorter
};

// Probes device addresses first to last; the chosen address is put back
// and named to the board again afterwards.
TargetProbe probeTargets(Context& ctx, unsigned first, unsigned last);

}  // namespace dravo
