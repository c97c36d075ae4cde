/*
 * Parses the words that the i2c-tools commands have in common and runs a transfer against a chip
 * other than the chosen one. The parse helpers are called while a line is being parsed, so a bad
 * word ends in a usage error before anything reaches the board. onChip and chipReport belong to
 * the later run: onChip swaps the device address in the context around a callback, and chipReport
 * reads the address word from that same context, so a report has to be built inside the callback
 * to name the right chip.
 */
#include <cctype>

#include "commands/i2ctools.h"

namespace dravo {

bool takeI2cToolsFlags(Words& words) {
    // Taken with its result dropped, so that the rejectOtherFlags call that follows in the parsers
    // does not meet it.
    words.takeFlag("-y", nullptr);
    return words.takeFlag("-f", nullptr);
}

MapSlot mapOfChip(const Words& words, std::uint8_t chip) {
    return words.scope() ? words.scope()->mapOfDevice(chip) : nullptr;
}

void refuseUnservedOptions(Words& words) {
    if (words.takeFlag("-F", nullptr))
        throw UsageError(
            "-F is not available: the board lists no adapter functionality; its I2C reads "
            "and writes byte and word registers");
    if (words.takeFlag("-l", nullptr))
        throw UsageError(
            "-l is not available: the board has no list of I2C buses; dravo drives one board, "
            "and any I2CBUS number means it");
}

void checkBus(const std::string& text) { parseNumber({"I2CBUS", 0, 0xFFFFF, false}, text); }

std::uint8_t parseChip(const std::string& text, const char* name) {
    return static_cast<std::uint8_t>(parseNumber({name, 0, 0xFF, true}, text));
}

std::uint16_t parseDataAddress(const std::string& text) {
    return static_cast<std::uint16_t>(parseNumber({"DATA-ADDRESS", 0, 0xFFFF, true}, text));
}

bool isModeWord(const std::string& text) {
    // isalpha is undefined for a negative char, hence the cast.
    return !text.empty() && std::isalpha(static_cast<unsigned char>(text[0])) != 0;
}

char parseMode(const std::string& text, const std::string& allowed) {
    // Tested before the general check so that "bp" gets the reason about PEC, while "cp" falls
    // through to the invalid MODE message.
    if (text.size() == 2 && text[1] == 'p' && allowed.find(text[0]) != std::string::npos)
        throw UsageError("PEC (mode " + text +
                         ") is not available: the board's I2C requests carry no checksum");
    if (text.size() != 1 || allowed.find(text[0]) == std::string::npos) {
        std::string modes;
        for (const char mode : allowed) {
            if (!modes.empty()) modes += ", ";
            modes += mode == 'b'   ? "b (byte register)"
                     : mode == 'w' ? "w (word register)"
                                   : "i (a block of byte registers)";
        }
        throw UsageError("invalid MODE '" + text + "': the board has " + modes);
    }
    return text[0];
}

ExitCode onChip(Context& ctx, std::uint8_t chip, const std::function<ExitCode()>& transfer) {
    // Has to be copied before chooseAddress replaces the addresses.
    const Context::Addresses chosen = ctx.addresses();
    ctx.chooseAddress(chip, std::nullopt);
    const ExitCode code = transfer();
    ctx.restoreAddresses(chosen);
    return code;
}

Report chipReport(const Context& ctx, std::uint16_t reg, bool wide) {
    Report report(ctx.command());
    report.set("address_word", ctx.addressWord()).set("register", reg).set("width", wide ? 16 : 8);
    return report;
}

}  // namespace dravo
