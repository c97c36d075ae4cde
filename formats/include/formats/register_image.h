// Register images: register tables as `dravo dump` (register_table.h) or
// i2cdump print them, read back as the registers of a board. The simulator
// loads one as its board (BRELDRAVO_SIM_IMAGE); `dravo verify --image`
// compares a board with one.
//
// A line "I2C target 0xa003 ...: byte registers ..." (or "word registers")
// names the target and the kind of the rows that follow; so do the column
// headers ("0  1  2 ..." for bytes, "0,8  1,9 ..." for words). Rows before
// any such line name no target (an i2cdump table): the reader of the image
// chooses theirs. A line starting "SPI registers" switches the rows that
// follow to SPI registers, until an "I2C target" line switches them back to
// bytes. A row is "RRRR:" (dravo dump) or "RR:" (i2cdump): the hex register
// of its first cell, then cells of " hh" (16 byte registers, then the ASCII
// column), " hhhh" (8 word registers) or " hhhhhhhh" (8 SPI registers of 32
// bits, 0 to 0xfff) at fixed places (row_layout.h). A blank cell (outside
// the dumped range) gives nothing; a cell of X (XX, XXXX: a failed read) or
// of - (--, ----, --------: a register not read, such as a write-only one)
// marks its register as not read. Other lines (the library's connection
// lines, i2cdump's notes) are not part of the image.
//
// The file is read with the limits of input_limits.h, and refused at the
// first byte past one; a file with a malformed row, with cells for more
// than 256 I2C targets, or without a single value, is refused too. What an
// image gives is held per target, so memory follows the targets, not the
// length of the file.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace formats {

constexpr std::size_t kI2cRegisters = 0x10000;
constexpr std::size_t kSpiRegisters = 0x1000;
// Targets an image may give cells: far more than a board carries, and a
// bound on the memory an image of many headers can take.
constexpr std::size_t kImageMaxTargets = 256;

// The registers of one kind as an image gives them: a value for each
// register a cell gives (the last one, when several do), and a mark for each
// shown only as not read.
template <typename Value, std::size_t Count>
struct ImageRegisters {
    std::vector<Value> values;  // Count of them once a cell gives one; empty before
    std::bitset<Count> given;
    std::bitset<Count> notRead;  // X or - cells, and no value

    bool any() const { return given.any(); }
    void give(std::size_t reg, Value value) {
        if (values.empty()) values.resize(Count);
        values[reg] = value;
        given.set(reg);
        notRead.reset(reg);
    }
    void markNotRead(std::size_t reg) {
        if (!given.test(reg)) notRead.set(reg);
    }
};

struct ImageTarget {
    // From the "I2C target" line before its rows; none for rows before any.
    std::optional<std::uint16_t> addressWord;
    ImageRegisters<std::uint8_t, kI2cRegisters> bytes;
    ImageRegisters<std::uint16_t, kI2cRegisters> words;
};

struct RegisterImage {
    std::vector<ImageTarget> targets;  // in the order of their first cells
    ImageRegisters<std::uint32_t, kSpiRegisters> spi;
    unsigned cells = 0;  // values given, repeats counted
};

struct ImageReading {
    RegisterImage image;  // empty when the image is refused
    // Empty when the image was read; otherwise what follows the file's name
    // in a message: where and what is wrong (", line 4: a cell is not a hex
    // number", ": cannot read it: No such file or directory").
    std::string error;
};

ImageReading readRegisterImage(const std::string& path);

}  // namespace formats
