// The hex table of a register dump, in the layout of i2cdump: a heading
// line naming the target, the column header, then rows of 16 byte registers
// with an ASCII column, or of 8 word registers. Cells outside the range stay
// blank. The simulator reads this text back as a register image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dravo {

// values[i] is register first + i.
std::vector<std::string> byteTable(std::uint16_t addressWord, std::uint16_t first,
                                   const std::vector<std::uint8_t>& values);
std::vector<std::string> wordTable(std::uint16_t addressWord, std::uint16_t first,
                                   const std::vector<std::uint16_t>& values);

}  // namespace dravo
