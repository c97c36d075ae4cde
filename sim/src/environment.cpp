#include "environment.h"

#include "last_error_kept.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace sim {

#ifdef _WIN32
std::string environmentVariable(const char* name) {
    const LastErrorKept kept;  // an unset variable leaves 203, not the caller's
    std::string value(256, '\0');
    for (;;) {
        const DWORD needed =
            GetEnvironmentVariableA(name, &value[0], static_cast<DWORD>(value.size()));
        if (needed < value.size()) {
            value.resize(needed);  // 0: unset, or empty
            break;
        }
        value.resize(needed);  // too small: `needed` counts the terminating NUL
    }
    return value;
}
#else
std::string environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}
#endif

}  // namespace sim
