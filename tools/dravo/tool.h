// The whole tool as a call: what main() runs, and what the command-line
// fuzz target drives in-process.
#pragma once

#include <string>
#include <vector>

namespace dravo {

// Runs one invocation with the words after the program name; its exit code.
int run(const std::vector<std::string>& args);

// Runs one invocation of the program started as `program` (its argv[0]):
// dravo, or, under the name of an i2c-tools command (a link or a copy named
// i2cget, or i2cget.exe in any case on Windows), that command as
// 'dravo -q NAME ARGS...', so a line from a Linux bench runs as typed.
int runAs(const std::string& program, const std::vector<std::string>& args);

}  // namespace dravo
