// Loading a chip description (formats/chip_description.h) into the board.
#pragma once

#include <string>

#include "state.h"

namespace sim {

// Empty when the description was loaded; otherwise what follows the file's
// name in a message (formats::ChipReading's error). Nothing of a refused
// description is loaded.
std::string loadChipDescriptionInto(State& s, const std::string& path);

}  // namespace sim
