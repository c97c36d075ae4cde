// What Tab offers at the prompt for the word being typed: command names, a
// group's commands, a command's options, register and field names of the
// loaded map where a register goes, or file names where a file goes.
#pragma once

#include <string>
#include <vector>

#include "map/chip_maps.h"

namespace dravo {

struct Completion {
    bool files = false;              // complete a file name instead
    std::vector<std::string> words;  // the candidates that start with what was typed
};

// before: the words of the line before the one being typed; typed: its
// start. map may be null (no map loaded).
Completion completeWord(const std::vector<std::string>& before, const std::string& typed,
                        const RegisterMap* map);
// The same with the names of every map loaded (CHIP.REG too).
Completion completeWord(const std::vector<std::string>& before, const std::string& typed,
                        const ChipMaps& maps);

}  // namespace dravo
