// Durations as typed: "250ms", "2s", "1.5s".
#pragma once

#include <chrono>
#include <string>

namespace dravo {

// A number and ms or s, at most an hour; name is the argument's name in
// messages (DURATION, --timeout). Throws UsageError.
std::chrono::milliseconds parseDuration(const std::string& text, const char* name = "DURATION");

}  // namespace dravo
