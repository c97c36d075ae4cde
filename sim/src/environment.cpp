/*
 * Looks up one environment variable by name and returns an empty string when it is unset.
 */
#include "environment.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace sim {

#ifdef _WIN32
std::string environmentVariable(const char* name) {
    std::string value(256, '\0');
    for (;;) {
        const DWORD needed =
            GetEnvironmentVariableA(name, &value[0], static_cast<DWORD>(value.size()));
        if (needed == 0) return "";  // unset, or empty
        // A successful call doesn't count the NUL, so the result is below the buffer size. The
        // loop asks again because the value may have grown meanwhile.
        if (needed < value.size()) {
            value.resize(needed);
            return value;
        }
        value.resize(needed);  // too small: `needed` counts the terminating NUL
    }
}
#else
std::string environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}
#endif

}  // namespace sim
