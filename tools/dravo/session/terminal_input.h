// Reading a session from the terminal: a prompt and, where the build has a
// line-editing library, editing, Tab completion (of command names, options,
// register names of the loaded map and file names) and a history kept
// between sessions. One implementation is built.
#pragma once

#include <string>

#include "map/chip_maps.h"

namespace dravo {

enum class LineStatus { kLine, kCancelled, kEnd };

// Shows the prompt and reads one line (without its line end): kCancelled
// when Ctrl-C dropped the line, kEnd at the end of input.
LineStatus readTerminalLine(const char* prompt, std::string& line);

// Tab offers the register names of the map in this slot (the session's,
// which 'map FILE' replaces).
void completeNamesFrom(const ChipMaps* maps);

}  // namespace dravo
