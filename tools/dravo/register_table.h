// The hex table of a register dump, in the layout of i2cdump: a heading
// line naming the target, the column header, then rows of 16 byte registers
// with an ASCII column, or of 8 word registers. Cells outside the range stay
// blank; a register whose read failed shows XX (XXXX for a word), as in
// i2cdump. The simulator reads this text back as a register image.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dravo {

// values[i] is register first + i (nullopt: its read failed); 16-bit
// registers if words.
std::vector<std::string> registerTable(std::uint16_t addressWord, std::uint16_t first,
                                       const std::vector<std::optional<std::uint16_t>>& values,
                                       bool words);

}  // namespace dravo
