// Register images read into the board: the rows before any "I2C target"
// line fill the default target, and a register the image leaves out or
// shows as not read keeps its value.
#include "register_image.h"

#include <cstdio>
#include <memory>
#include <string>

#include "formats/register_image.h"
#include "sim/simulator.h"
#include "trace.h"

namespace sim {

namespace {

template <typename Value, std::size_t Count, typename Registers>
void copyGiven(const formats::ImageRegisters<Value, Count>& image, Registers& registers) {
    for (std::size_t reg = 0; reg < Count; ++reg)
        if (image.given.test(reg)) registers[reg] = image.values[reg];
}

}  // namespace

ImageLoad loadRegisterImageInto(State& s, const std::string& path) {
    ImageLoad load;
    const formats::ImageReading reading = formats::readRegisterImage(path);
    if (!reading.error.empty()) {
        load.error = reading.error;
        return load;
    }
    for (const formats::ImageTarget& target : reading.image.targets) {
        if (!target.bytes.any() && !target.words.any()) continue;  // only cells not read
        auto& slot = s.board.targets[target.addressWord.value_or(kDefaultTarget)];
        if (!slot) slot = std::make_unique<I2cTarget>();
        copyGiven(target.bytes, slot->bytes);
        copyGiven(target.words, slot->words);
    }
    copyGiven(reading.image.spi, s.board.spi);
    load.registers = reading.image.cells;
    char note[600];
    std::snprintf(note, sizeof note, "register image %s: %u registers loaded", path.c_str(),
                  load.registers);
    traceNote(note);
    return load;
}

bool loadRegisterImage(const std::string& path) {
    const ImageLoad load = loadRegisterImageInto(state(), path);
    if (!load.error.empty()) reportProblem("register image " + path + load.error);
    return load.error.empty();
}

}  // namespace sim
