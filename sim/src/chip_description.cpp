// Chip descriptions read into the board: each target named gets a Chip
// (made if the board lacks the target, as an image makes one), and the
// board's clock is the one its behaviours run on.
#include "chip_description.h"

#include <cstdio>
#include <memory>

#include "sim/hook.h"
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
    if (!error.empty()) {
        const std::string message = "chip description " + path + error;
        std::fprintf(stderr, "BrelDravo simulator: %s\n", message.c_str());
        traceNote(message.c_str());
    }
    return error.empty();
}

void setClockStep(uint64_t nanoseconds) {
    SimClock& clock = state().board.clock;
    clock.stepped = true;
    clock.step = nanoseconds;
}

void useMachineClock() {
    SimClock& clock = state().board.clock;
    clock.stepped = false;
    clock.started = std::chrono::steady_clock::now();
}

}  // namespace sim

extern "C" int BrelDravoSim_SetTargetHook(unsigned addressWord, BrelDravoSimHook hook,
                                          void* context) {
    auto& targets = sim::state().board.targets;
    const auto found = targets.find(static_cast<uint16_t>(addressWord));
    if (found == targets.end() || addressWord > 0xFFFF) return 1;
    sim::I2cTarget& target = *found->second;
    if (!target.chip) {
        if (!hook) return 0;
        formats::ChipTarget none;
        none.addressWord = static_cast<uint16_t>(addressWord);
        target.chip = std::make_unique<sim::Chip>(std::move(none));
    }
    target.chip->setHook(hook, context);
    if (target.chip->empty()) target.chip.reset();  // back to the plain register file
    return 0;
}
