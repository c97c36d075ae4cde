// Chip descriptions read into the board: each target named gets a Chip
// (made if the board lacks the target, as an image makes one).
#include "chip_description.h"

#include <cstdio>
#include <memory>

#include "trace.h"

namespace sim {

std::string loadChipDescriptionInto(State& s, const std::string& path) {
    formats::ChipReading reading = formats::readChipDescription(path);
    if (!reading.error.empty()) return reading.error;
    unsigned statements = 0;
    for (formats::ChipTarget& target : reading.description.targets) {
        auto& slot = s.board.targets[target.addressWord];
        if (!slot) slot = std::make_unique<I2cTarget>();
        statements += static_cast<unsigned>(target.rules.size()) + (target.eeprom.present ? 1 : 0);
        slot->chip = std::make_unique<Chip>(std::move(target));
    }
    char note[600];
    std::snprintf(note, sizeof note, "chip description %s: %u targets, %u statements", path.c_str(),
                  static_cast<unsigned>(reading.description.targets.size()), statements);
    traceNote(note);
    return "";
}

bool loadChipDescription(const std::string& path) {
    const std::string error = loadChipDescriptionInto(state(), path);
    if (!error.empty()) reportProblem("chip description " + path + error);
    return error.empty();
}

}  // namespace sim
