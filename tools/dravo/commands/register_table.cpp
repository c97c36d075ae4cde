#include "commands/register_table.h"

#include <cstdio>

namespace dravo {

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

unsigned registersPerRow(bool words) { return words ? 8 : 16; }

std::string tableRow(unsigned rowStart, unsigned cellsFirst, const std::vector<TableCell>& cells,
                     bool words) {
    char cell[16];
    std::snprintf(cell, sizeof cell, "%04x:", rowStart);
    std::string line = cell;
    std::string ascii;
    for (unsigned reg = rowStart; reg < rowStart + registersPerRow(words); ++reg) {
        if (reg < cellsFirst || reg - cellsFirst >= cells.size()) {
            line += words ? "     " : "   ";
            ascii += ' ';
            continue;
        }
        const TableCell& read = cells[reg - cellsFirst];
        if (read.state == TableCell::kFailed) {
            line += words ? " XXXX" : " XX";
            ascii += 'X';
            continue;
        }
        if (read.state == TableCell::kNotRead) {
            line += words ? " ----" : " --";
            ascii += '-';
            continue;
        }
        std::snprintf(cell, sizeof cell, words ? " %04x" : " %02x", read.value);
        line += cell;
        ascii += read.value >= 0x20 && read.value < 0x7F ? static_cast<char>(read.value) : '.';
    }
    if (!words) line += "    " + ascii;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

}  // namespace dravo
