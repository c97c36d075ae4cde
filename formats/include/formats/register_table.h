// The hex table of a register dump, in the layout of i2cdump: a heading
// line naming the target, the column header, then rows of 16 byte registers
// with an ASCII column, or of 8 word registers. Cells outside the range stay
// blank; a register whose read failed shows XX (XXXX for a word), as in
// i2cdump; one left unread (write-only in the register map) shows -- (----).
// This text is a register image: register_image.h reads it back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace formats {

struct TableCell {
    enum State { kValue, kFailed, kNotRead };
    State state;
    std::uint16_t value;
};

// "I2C target 0xa003 (hardware address 0xa0, device address 0x03): byte
// registers 0x0000 to 0x00ff"
std::string tableHeading(std::uint16_t addressWord, unsigned first, unsigned last, bool words);
// The column header line.
std::string tableColumns(bool words);
// Registers in one row: 16 bytes or 8 words.
unsigned registersPerRow(bool words);
// The row that starts at rowStart (a multiple of registersPerRow);
// cells[i] is register cellsFirst + i, every other cell is blank.
std::string tableRow(unsigned rowStart, unsigned cellsFirst, const std::vector<TableCell>& cells,
                     bool words);
// The whole table of cells[i] = register first + i (at least one): heading,
// columns, then row by row, each line ended; what `dravo dump` writes.
std::string registerTable(std::uint16_t addressWord, unsigned first,
                          const std::vector<TableCell>& cells, bool words);

}  // namespace formats
