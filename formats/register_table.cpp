/*
 * Writes registers as a text table in the row layout that readRegisterImage reads back.
 * registerTable puts the heading and the column line first, then splits the cells into rows that
 * start at multiples of the row size and has tableRow format each one. Places outside the given
 * cells stay blank, so a register keeps its column wherever the range begins.
 */
#include "formats/register_table.h"

#include <cstdio>

#include "formats/row_layout.h"

namespace formats {

namespace {

RowLayout layoutOf(bool words) { return rowLayout(words ? RowKind::kWords : RowKind::kBytes); }

}  // namespace

// The high byte of the word is printed as the hardware address and the low byte as the device
// address: 0xa003 gives 0xa0 and 0x03. ImageReader::header searches this text for "word registers"
// or "byte registers", so the wording is part of the format.
std::string tableHeading(std::uint16_t addressWord, unsigned first, unsigned last, bool words) {
    char text[128];
    std::snprintf(
        text, sizeof text,
        "I2C target 0x%04x (hardware address 0x%02x, device address 0x%02x): %s registers "
        "0x%04x to 0x%04x",
        addressWord, addressWord >> 8, addressWord & 0xFF, words ? "word" : "byte", first, last);
    return text;
}

std::string tableColumns(bool words) {
    return words ? "       0,8  1,9  2,a  3,b  4,c  5,d  6,e  7,f"
                 : "       0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef";
}

unsigned registersPerRow(bool words) { return layoutOf(words).cellsPerRow; }

std::string tableRow(unsigned rowStart, unsigned cellsFirst, const std::vector<TableCell>& cells,
                     bool words) {
    const RowLayout layout = layoutOf(words);
    const std::string blank(layout.cellDigits + 1, ' ');
    char cell[16];
    std::snprintf(cell, sizeof cell, "%04x:", rowStart);
    std::string line = cell;
    std::string ascii;
    for (unsigned reg = rowStart; reg < rowStart + layout.cellsPerRow; ++reg) {
        // The first test guards the second: the subtraction is unsigned and would wrap for a
        // register below cellsFirst.
        if (reg < cellsFirst || reg - cellsFirst >= cells.size()) {
            line += blank;
            ascii += ' ';
            continue;
        }
        const TableCell& read = cells[reg - cellsFirst];
        if (read.state == TableCell::kFailed) {
            line += ' ' + std::string(layout.cellDigits, 'X');
            ascii += 'X';
            continue;
        }
        if (read.state == TableCell::kNotRead) {
            line += ' ' + std::string(layout.cellDigits, '-');
            ascii += '-';
            continue;
        }
        std::snprintf(cell, sizeof cell, " %0*x", static_cast<int>(layout.cellDigits),
                      static_cast<unsigned>(read.value));
        line += cell;
        ascii += read.value >= 0x20 && read.value < 0x7F ? static_cast<char>(read.value) : '.';
    }
    if (!words) line += "    " + ascii;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

std::string registerTable(std::uint16_t addressWord, unsigned first,
                          const std::vector<TableCell>& cells, bool words) {
    const unsigned last = first + static_cast<unsigned>(cells.size()) - 1;
    std::string text =
        tableHeading(addressWord, first, last, words) + "\n" + tableColumns(words) + "\n";
    const unsigned perRow = registersPerRow(words);
    // Starts at the row boundary at or below first. With first 0x12 and 20 byte cells, last is
    // 0x25: row 0x10 takes cells 0 to 13 (registers 0x12 to 0x1f) and row 0x20 takes cells 14 to
    // 19.
    for (unsigned row = first - first % perRow; row <= last; row += perRow) {
        const unsigned from = row < first ? first : row;
        const unsigned to = row + perRow < last + 1 ? row + perRow : last + 1;
        const std::vector<TableCell> rowCells(cells.begin() + (from - first),
                                              cells.begin() + (to - first));
        text += tableRow(row, from, rowCells, words) + "\n";
    }
    return text;
}

}  // namespace formats
