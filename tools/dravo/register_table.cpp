/*
 * Turns a run of register values into lines of text, one for each aligned row. registerTable
 * builds the heading and the column header, then walks rows and cells, filling the hex cells and
 * the ASCII text side by side before trimRight cuts the padding.
 */
#include "register_table.h"

#include <cstdio>

namespace dravo {

namespace {

std::string heading(std::uint16_t addressWord, const char* kind, unsigned first, unsigned last) {
    char text[128];
    // The address word packs two addresses, hardware in the high byte and device in the low one:
    // 0x5068 prints as 0x50 and 0x68.
    std::snprintf(
        text, sizeof text,
        "I2C target 0x%04x (hardware address 0x%02x, device address 0x%02x): %s registers "
        "0x%04x to 0x%04x",
        addressWord, addressWord >> 8, addressWord & 0xFF, kind, first, last);
    return text;
}

void trimRight(std::string& line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
}

}  // namespace

std::vector<std::string> registerTable(std::uint16_t addressWord, std::uint16_t first,
                                       const std::vector<std::optional<std::uint16_t>>& values,
                                       bool words) {
    const unsigned perRow = words ? 8 : 16;
    const unsigned last = first + static_cast<unsigned>(values.size()) - 1;
    std::vector<std::string> lines;
    lines.push_back(heading(addressWord, words ? "word" : "byte", first, last));
    if (words) {
        lines.push_back("       0,8  1,9  2,a  3,b  4,c  5,d  6,e  7,f");
    } else {
        lines.push_back(
            "       0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef");
    }
    // Starting at a multiple of perRow keeps cells under their column: bytes from 0x13 start at
    // row 0x10 with three blank cells. As unsigned is wider than 16 bits, row can step from 0xfff0
    // to 0x10000 and end the loop.
    for (unsigned row = first - first % perRow; row <= last; row += perRow) {
        char cell[16];
        std::snprintf(cell, sizeof cell, "%04x:", row);
        std::string line = cell;
        std::string ascii;
        for (unsigned reg = row; reg < row + perRow; ++reg) {
            if (reg < first || reg > last) {
                // As wide as a printed cell, or the cells after it would shift.
                line += words ? "     " : "   ";
                ascii += ' ';
                continue;
            }
            const std::optional<std::uint16_t>& read = values[reg - first];
            if (!read) {  // the read failed, as i2cdump shows it
                line += words ? " XXXX" : " XX";
                ascii += 'X';
                continue;
            }
            const unsigned value = *read;
            std::snprintf(cell, sizeof cell, words ? " %04x" : " %02x", value);
            line += cell;
            ascii += value >= 0x20 && value < 0x7F ? static_cast<char>(value) : '.';
        }
        if (!words) line += "    " + ascii;
        trimRight(line);
        lines.push_back(line);
    }
    return lines;
}

}  // namespace dravo
