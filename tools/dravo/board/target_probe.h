// Finding the I2C targets behind the current hardware address: one byte
// read of register 0 at each device address, and a second read where the
// first got no answer. The library gives the same failure for a target
// that does not answer and for an exchange that failed, so a present
// target whose first exchange failed answers the second read; and where
// the scan ends without an answer, the hardware address is sent to the
// board, which answers that itself: if it does not, the board stopped
// answering and the addresses since its last answer could not be probed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "board/context.h"

namespace dravo {

enum class Probed {
    kAnswered,        // the first read
    kAnsweredSecond,  // only the second read
    kNoAnswer,        // neither read (or both exchanges failed)
    kNotProbed,       // the board had stopped answering
};

struct TargetProbe {
    unsigned first = 0;
    std::vector<Probed> outcomes;  // [i]: device address first + i
    bool interrupted = false;      // Ctrl-C stopped it; outcomes is shorter
    bool boardLost = false;        // the board did not take the hardware address after it

    std::size_t count(Probed outcome) const;
};

// Probes device addresses first to last; the chosen address is put back
// and named to the board again afterwards.
TargetProbe probeTargets(Context& ctx, unsigned first, unsigned last);

// A cell of the tables: "50" where a target answered, "--" where none did,
// "XX" where the address could not be probed.
std::string probeCell(Probed outcome, unsigned device);

// The result's found (the addresses that answered), no_answer, second_try
// and not_probed (counts).
void reportProbe(Report& report, const TargetProbe& probe);

// The failure of a scan that lost the board: "the board stopped answering
// ...", naming the addresses it could not probe.
std::string boardLostMessage(const TargetProbe& probe);

}  // namespace dravo
