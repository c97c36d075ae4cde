// What the i2c-tools commands (i2cdetect, i2cget, i2cset, i2cdump) share:
// their own grammar as typed at a Linux bench. The bus number is accepted
// and ignored (dravo drives one board); the chip address is dravo's device
// address. They never prompt, as with -y.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "cli/command.h"

namespace dravo {

// The flags every one of them takes: -y (no prompt, ignored) and -f, which
// lets the command past the access the chip's register map gives (nothing
// else owns the board's bus). Returns whether -f was given.
bool takeI2cToolsFlags(Words& words);
// The register map of the chip (a device address behind the line's
// hardware address): its own, else the unbound map; empty if none.
MapSlot mapOfChip(const Words& words, std::uint8_t chip);
inline constexpr OptionSpec kI2cToolsYes = flagOption("-y", nullptr);
inline constexpr OptionSpec kI2cToolsForce = flagOption("-f", nullptr);
// What the board cannot serve, refused with the reason wherever typed: -F
// (the adapter's functionality list) and -l (the list of buses). Every one
// of them lists both and takes them with refuseUnservedOptions first.
inline constexpr OptionSpec kI2cToolsFunctionality =
    flagOption("-F", nullptr).offering(Offered::kNoName).undocumented();
inline constexpr OptionSpec kI2cToolsBusList =
    flagOption("-l", nullptr).offering(Offered::kNoName).undocumented();
void refuseUnservedOptions(Words& words);
// I2CBUS: a bus number, checked and otherwise ignored.
void checkBus(const std::string& text);
// The chip address (named CHIP-ADDRESS, CHIP or ADDRESS): 0x00 to 0xff.
std::uint8_t parseChip(const std::string& text, const char* name = "CHIP-ADDRESS");
// DATA-ADDRESS: a byte or word register, 0 to 0xffff.
std::uint16_t parseDataAddress(const std::string& text);
// A word that is a mode (starts with a letter) rather than a number.
bool isModeWord(const std::string& text);
// MODE: one of the letters allowed (b, w, ...); anything else, or PEC (a
// trailing p), is a usage error naming what the board does.
char parseMode(const std::string& text, const std::string& allowed);

// Runs the transfer with the chip as device address; the chosen address
// (a session's) is back afterwards, named again to the board if it differs.
ExitCode onChip(Context& ctx, std::uint8_t chip, const std::function<ExitCode()>& transfer);

// A result report naming the target: address word, register, width.
Report chipReport(const Context& ctx, std::uint16_t reg, bool wide);

}  // namespace dravo
