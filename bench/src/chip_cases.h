// The chip cases, shared by the timed benchmarks and the instruction counts:
// one byte read or write of register 0x10 of the default target through the
// library's exports, on a plain target and on targets that a chip
// description gives behaviours, so that the difference from the plain
// target is what the behaviours cost an exchange.
#pragma once

#include <string>

enum class ChipCase {
    Plain,             // no chip description
    MarksElsewhere,    // a read-only mark and a waiting settle on other registers
    MovingByReads,     // 0x10 a ramp that steps once a read
    MovingOnClock,     // 0x10 a sine that steps with the machine's clock
    ReadOnlyRegister,  // 0x10's high bits read-only
};
enum class ChipAccess { Read, Write };

constexpr ChipCase kChipCases[] = {ChipCase::Plain, ChipCase::MarksElsewhere,
                                   ChipCase::MovingByReads, ChipCase::MovingOnClock,
                                   ChipCase::ReadOnlyRegister};
constexpr ChipAccess kChipAccesses[] = {ChipAccess::Read, ChipAccess::Write};

const char* chipCaseMeaning(ChipCase chipCase);  // for the tables
const char* chipAccessName(ChipAccess access);   // the export
// "chips/Dravo_ReadI2C/plain": the timed case's name.
std::string chipBenchmarkName(ChipAccess access, ChipCase chipCase);
// "Dravo_ReadI2C plain": the instruction count's label.
std::string chipCountLabel(ChipAccess access, ChipCase chipCase);

// A fresh simulator with recording off, the default target described as
// the case says, and the board open.
void openChipBoard(ChipCase chipCase);

// One call of the export, one exchange; false if it failed.
bool runChipExchange(ChipAccess access);
