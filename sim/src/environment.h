// The process environment as the simulator reads its settings from it.
#pragma once

#include <string>

namespace sim {

// The variable's value, "" when unset. Natively the C library's getenv; on
// Windows GetEnvironmentVariableA, so that a host's SetEnvironmentVariableA
// counts (the C runtime's copy of the environment does not see it).
std::string environmentVariable(const char* name);

}  // namespace sim
