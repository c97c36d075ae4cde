#include "platform_meter.h"

#include <valgrind/callgrind.h>

#include "allocation_counter.h"
#include "sim/entry_points.h"

namespace {

bool excludeFromCount = false;

// One platform call: counted apart for allocations, hidden from callgrind's
// collection while excludeFromCount holds.
struct PlatformCall {
    PlatformCall() {
        enterPlatform();
        if (excludeFromCount) CALLGRIND_TOGGLE_COLLECT;
    }
    ~PlatformCall() {
        if (excludeFromCount) CALLGRIND_TOGGLE_COLLECT;
        leavePlatform();
    }
};

}  // namespace

void excludePlatformFromInstructionCount(bool exclude) { excludeFromCount = exclude; }

// DeviceIoControl is left to the simulator's own export: the library and
// the baselines reach it the same way, and no wrapper adds to its cost.
extern "C" {

#define BRELDRAVO_METERED_CALL(name, bytes, dll, result, parameters, arguments) \
    result WINAPI name parameters {                                             \
        PlatformCall call;                                                      \
        return sim##name arguments;                                             \
    }
#define BRELDRAVO_UNMETERED_CALL(name, bytes, dll, result, parameters, arguments)
BRELDRAVO_PLATFORM_CALLS(BRELDRAVO_METERED_CALL, BRELDRAVO_UNMETERED_CALL)
#undef BRELDRAVO_METERED_CALL
#undef BRELDRAVO_UNMETERED_CALL

}  // extern "C"
