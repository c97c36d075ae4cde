/*
 * Moves register values one library call at a time and tells a single process-wide observer how
 * each call ended. Runs of reads are built on the single read, so the observer sees every register
 * of a run. Failures come back as empty values or false, and a run also lists the failed
 * registers, which can then be formatted as ranges for messages.
 */
#include "board/register_io.h"

#include "base/interrupt.h"
#include "base/output.h"

namespace dravo {

namespace {

// A local static is built on first use, so the observer can be set or queried even during static
// initialisation.
std::function<void(const RegisterCall&)>& observer() {
    static std::function<void(const RegisterCall&)> told;
    return told;
}

std::optional<std::uint16_t> readOnce(breldravo::Connection& board, std::uint16_t reg, bool wide) {
    if (wide) {
        std::uint16_t word = 0;
        if (!board.readI2CWords(reg, breldravo::span<std::uint16_t>(&word, 1))) return std::nullopt;
        return word;
    }
    std::uint8_t byte = 0;
    if (!board.readI2C(reg, breldravo::span<std::uint8_t>(&byte, 1))) return std::nullopt;
    return byte;
}

bool writeOnce(breldravo::Connection& board, std::uint16_t reg, bool wide, std::uint16_t value) {
    if (wide) return board.writeI2CWords(reg, breldravo::span<const std::uint16_t>(&value, 1));
    const auto byte = static_cast<std::uint8_t>(value);
    return board.writeI2C(reg, breldravo::span<const std::uint8_t>(&byte, 1));
}

}  // namespace

void observeRegisterCalls(std::function<void(const RegisterCall&)> told) {
    observer() = std::move(told);
}

std::optional<std::uint16_t> readRegister(breldravo::Connection& board, std::uint16_t reg,
                                          bool wide) {
    const std::optional<std::uint16_t> value = readOnce(board, reg, wide);
    // Told after the call; a failed read is passed on as value 0 with ok false, so ok must be
    // checked first.
    if (observer()) observer()({false, wide, reg, value.value_or(0), value.has_value()});
    return value;
}

bool writeRegister(breldravo::Connection& board, std::uint16_t reg, bool wide,
                   std::uint16_t value) {
    const bool ok = writeOnce(board, reg, wide, value);
    if (observer()) observer()({true, wide, reg, value, ok});
    return ok;
}

bool writeFirstByte(breldravo::Connection& board, std::uint8_t hw, std::uint8_t device,
                    std::uint16_t reg, std::uint8_t value) {
    const breldravo::span<const std::uint8_t> byte(&value, 1);
    // Only the first branch passes the device on. The other gives the library neither hw nor
    // device, so both must already be set there. Its empty word write is the setup, and && keeps
    // the byte from being sent when that fails.
    const bool ok = hw == BRELDRAVO_DEFAULT_HW_ADDRESS
                        ? board.target(device).writeI2C(reg, byte)
                        : board.writeI2CWords(reg, breldravo::span<const std::uint16_t>()) &&
                              board.writeI2C(reg, byte);
    // Setup and byte are reported as one write, so a failed setup shows as a failed byte write.
    if (observer()) observer()({true, false, reg, value, ok});
    return ok;
}

RegisterRun readRegisters(breldravo::Connection& board, std::uint16_t first, std::size_t count,
                          bool wide, AtFailure atFailure) {
    RegisterRun run;
    for (std::size_t i = 0; i < count; ++i) {
        // Checked between calls, so an exchange is never cut short and the values read so far are
        // kept.
        if (interruptRequested()) {
            run.interrupted = true;
            break;
        }
        const auto reg = static_cast<std::uint16_t>(first + i);
        // A failed read is stored as well, which keeps values[i] matched to first + i.
        run.values.push_back(readRegister(board, reg, wide));
        if (run.values.back()) continue;
        run.failed.push_back(reg);
        if (atFailure == AtFailure::kStop) break;
    }
    return run;
}

std::string registerRanges(const std::vector<std::uint16_t>& registers) {
    std::string text;
    for (std::size_t i = 0; i < registers.size();) {
        // Finds the end of the run starting at i. The sum is computed as int, so 0xFFFF is not
        // joined to a following 0x0000.
        std::size_t j = i;
        while (j + 1 < registers.size() && registers[j + 1] == registers[j] + 1) ++j;
        if (!text.empty()) text += ", ";
        text += hex(registers[i], 4);
        // Two neighbours are listed as "0x0010, 0x0011"; "to" is used from three on.
        if (j > i) text += (j == i + 1 ? ", " : " to ") + hex(registers[j], 4);
        i = j + 1;
    }
    return text;
}

}  // namespace dravo
