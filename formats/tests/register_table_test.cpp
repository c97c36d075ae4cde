// The dump table: what `dravo dump` writes is, byte for byte, the image
// files of the table that the readers of an image take.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/register_table.h"
#include "register_image_cases.h"

namespace {

using formats::TableCell;

const TableCell kFailed{TableCell::kFailed, 0};
const TableCell kNotRead{TableCell::kNotRead, 0};
TableCell value(std::uint16_t v) { return {TableCell::kValue, v}; }

// An unknown name gives a text that is no image, so a renamed case shows up as a mismatch that
// names it. Only the matching case has its contents built, which spares the 16 MiB ones.
std::string caseText(const std::string& name) {
    for (const ImageCase& c : registerImageCases())
        if (c.name == name) return c.contents();
    return "no case " + name;
}

TEST(RegisterTable, AByteDumpIsTheByteImage) {
    // The 16 cells start at 0x08, so they fill the second half of row 0000 and the first half of
    // row 0010.
    const std::vector<TableCell> cells = {value(0x41), value(0x42), kFailed,     kNotRead,
                                          value(0x00), value(0xFF), value(0x7E), value(0x20),
                                          value(1),    value(2),    value(3),    value(4),
                                          value(5),    value(6),    value(7),    value(8)};
    EXPECT_EQ(formats::registerTable(0xA048, 0x08, cells, false), caseText("ByteDump"));
}

TEST(RegisterTable, AWordDumpIsTheWordImage) {
    // The row starts at fff8, the multiple of 8 below 0xfffa, with two blank cells; the sixth word
    // is register 0xffff.
    const std::vector<TableCell> cells = {value(0xBEEF), kFailed,       kNotRead,
                                          value(0x0102), value(0x0304), value(0xFFFF)};
    EXPECT_EQ(formats::registerTable(0xA003, 0xFFFA, cells, true), caseText("WordDump"));
}

TEST(RegisterTable, RowsKeepTheirCellsInPlaceAndEndWithoutBlanks) {
    struct Row {
        unsigned start, first;
        std::vector<TableCell> cells;
        bool words;
        std::string text;
    };
    // Text starts at offset 5 + 16 * 3 + 4 = 57. The first row has used 11 characters, so 46
    // blanks follow. The second has 15 blank cells and a separator before 0a, then 4 + 15 blanks
    // up to its dot. 0x7f is not printable and also shows as a dot.
    const std::vector<Row> rows = {
        {0x10,
         0x10,
         {value(0x44), value(0x72)},
         false,
         "0010: 44 72" + std::string(46, ' ') + "Dr"},
        {0x10,
         0x1F,
         {value(0x0A)},
         false,
         "0010:" + std::string(46, ' ') + "0a" + std::string(19, ' ') + "."},
        {0xFFF8, 0xFFF8, {value(0x1234)}, true, "fff8: 1234"},
        {0x00,
         0x00,
         {kFailed, kNotRead, value(0x7F)},
         false,
         "0000: XX -- 7f" + std::string(43, ' ') + "X-."},
    };
    for (const Row& row : rows)
        EXPECT_EQ(formats::tableRow(row.start, row.first, row.cells, row.words), row.text)
            << row.text;
}

}  // namespace
