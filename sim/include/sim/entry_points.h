// The simulator's implementations of the platform calls, under names of
// their own and with the platform's calling convention. Natively they stand
// behind the platform's names (native_exports.cpp); on Windows a test host
// points a loaded library's imports at them.
#pragma once

#include "platform.h"

extern "C" {

#define BRELDRAVO_DECLARE_SIM_CALL(name, bytes, dll, result, parameters, arguments) \
    result WINAPI sim##name parameters;
BRELDRAVO_PLATFORM_CALLS(BRELDRAVO_DECLARE_SIM_CALL, BRELDRAVO_DECLARE_SIM_CALL)
#undef BRELDRAVO_DECLARE_SIM_CALL

}  // extern "C"
