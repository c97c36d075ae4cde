// Reading a session from the terminal: a prompt and, where the build has a
// line-editing library, editing and history. One implementation is built.
#pragma once

#include <string>

namespace dravo {

// Shows the prompt and reads one line (without its line end); false at the
// end of input.
bool readTerminalLine(const char* prompt, std::string& line);

}  // namespace dravo
