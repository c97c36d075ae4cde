#include "board/target_probe.h"

#include "base/interrupt.h"
#include "board/register_io.h"

namespace dravo {

TargetProbe probeTargets(Context& ctx, unsigned first, unsigned last) {
    const Context::Addresses chosen = ctx.addresses();
    TargetProbe probe;
    for (unsigned device = first; device <= last; ++device) {
        if (interruptRequested()) {
            probe.interrupted = true;
            break;
        }
        ctx.chooseAddress(static_cast<std::uint8_t>(device), std::nullopt);
        probe.answered.push_back(readRegister(ctx.board(), 0, false).has_value());
    }
    ctx.restoreAddresses(chosen);
    return probe;
}

}  // namespace dravo
