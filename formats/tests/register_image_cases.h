// Image files that every reader of a register image must take alike: the
// shared reader (formats_tests), and the simulator and `dravo verify
// --image`, which must accept and refuse the same ones (dravo_tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "formats/row_layout.h"

// What an accepted image holds for one register.
struct ImageProbe {
    enum class Holds { kValue, kNotRead, kNothing };
    // The target of an I2C register; none for rows before any "I2C target"
    // line (and for SPI registers).
    std::optional<std::uint16_t> target;
    formats::RowKind kind;
    unsigned reg;
    Holds holds;
    std::uint32_t value = 0;
};

struct ImageCase {
    std::string name;
    // The file: text, then fillCount times fill, then after (so that the
    // large ones are made only when their case runs).
    std::string text;
    char fill = ' ';
    std::size_t fillCount = 0;
    std::string after;
    // What follows the file's name in the refusal; empty: the image is read.
    std::string error;
    // Of an accepted image:
    unsigned cells = 0;         // values given, repeats counted
    unsigned i2cRegisters = 0;  // I2C registers with a value, each once per target
    unsigned spiRegisters = 0;  // SPI registers with a value
    std::vector<ImageProbe> probes;

    std::string contents() const { return text + std::string(fillCount, fill) + after; }
};

// GoogleTest names a case by its name (its raw bytes may be many).
inline void PrintTo(const ImageCase& c, std::ostream* out) { *out << c.name; }

std::vector<ImageCase> registerImageCases();
