// Natively the simulator stands behind the platform's own names, so the
// library links against it as it would against the system's libraries.
#include "sim/entry_points.h"

namespace {
thread_local DWORD lastError = 0;
}

extern "C" {

DWORD WINAPI GetLastError(void) { return lastError; }
void WINAPI SetLastError(DWORD dwErrCode) { lastError = dwErrCode; }

#define BRELDRAVO_FORWARD_CALL(name, bytes, dll, result, parameters, arguments) \
    result WINAPI name parameters { return sim##name arguments; }
BRELDRAVO_PLATFORM_CALLS(BRELDRAVO_FORWARD_CALL, BRELDRAVO_FORWARD_CALL)
#undef BRELDRAVO_FORWARD_CALL

}  // extern "C"
