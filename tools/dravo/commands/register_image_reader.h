// Reading a saved register image: the tables `dravo dump` and i2cdump print,
// in the format the simulator loads (BRELDRAVO_SIM_IMAGE). A line "I2C
// target 0xa003 ...: byte registers ..." (or "word registers") names the
// target and the kind of the rows that follow, as do the column headers; a
// row is "RRRR:" or "RR:" and cells at fixed places. Blank cells, and cells
// made only of X (a failed read) or of - (not read), hold no value. Rows
// after a line starting "SPI registers" are SPI registers (8 cells of 32
// bits). Other lines are not part of the image.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dravo {

struct ImageCell {
    enum class Kind { kByte, kWord, kSpi };
    Kind kind;
    // The target named before the row; nullopt before any "I2C target" line.
    std::optional<std::uint16_t> addressWord;
    std::uint16_t reg;
    std::uint32_t value;
};

// Input limits: a longer line, a bigger file or a NUL byte is refused as it
// arrives.
constexpr std::size_t kImageLineLimit = 1024 * 1024;
constexpr std::size_t kImageFileLimit = 16 * 1024 * 1024;

// The cells with a value, in the file's order. Throws UsageError naming the
// file and line of what is wrong (a cell that is not hex, a row out of
// place, limits), or why the file cannot be read.
std::vector<ImageCell> readRegisterImage(const std::string& path);

}  // namespace dravo
