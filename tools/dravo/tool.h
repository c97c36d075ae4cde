// The whole tool as a call: what main() runs, and what the command-line
// fuzz target drives in-process.
#pragma once

#include <string>
#include <vector>

namespace dravo {

// Runs one invocation with the words after the program name; its exit code.
int run(const std::vector<std::string>& args);

}  // namespace dravo
