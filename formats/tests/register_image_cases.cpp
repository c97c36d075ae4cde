/*
 * Supplies whole register image files as strings, each paired with either its exact refusal or the
 * counts and sample registers expected from it. Small helpers fill an ImageCase for one of the two
 * outcomes, and registerImageCases() lists the short files inline and then appends the ones at the
 * size limits. The error text decides the outcome: empty means the image is read, otherwise it is
 * the refusal as it follows the file's name. ByteDump and WordDump must also match table output to
 * the byte, since register_table_test.cpp compares them with what registerTable() writes.
 */
#include "register_image_cases.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

using formats::RowKind;
using Holds = ImageProbe::Holds;

constexpr std::size_t kMiB = 1024 * 1024;

// Binary mode keeps the line ends as they are on disk. A file that cannot be opened gives an empty
// string, so the ExampleImage case then fails on its 64 expected cells rather than here.
std::string exampleImage() {
    std::ifstream file(BRELDRAVO_EXAMPLE_IMAGE, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// One byte row for each of `count` targets, each named by a line of its own.
std::string targetsImage(unsigned count) {
    std::string text;
    for (unsigned n = 0; n < count; ++n) {
        // A header with a four-digit address is 34 characters long, line end included, so it fits
        // with room to spare.
        char header[64];
        std::snprintf(header, sizeof header, "I2C target 0x%04x: byte registers\n", 0x1000 + n);
        text += std::string(header) + "00: 5a\n";
    }
    return text;
}

// Leaves the counts at 0 and the probes empty, and the reader's test compares the counts too: a
// refused image must report no cells and no registers, even when rows before the bad line were
// good, as in NotHex.
ImageCase refused(std::string name, std::string text, std::string error) {
    ImageCase c;
    c.name = std::move(name);
    c.text = std::move(text);
    c.error = std::move(error);
    return c;
}

ImageCase refusedLarge(std::string name, std::string text, char fill, std::size_t fillCount,
                       std::string after, std::string error) {
    ImageCase c = refused(std::move(name), std::move(text), std::move(error));
    c.fill = fill;
    c.fillCount = fillCount;
    c.after = std::move(after);
    return c;
}

// Leaves error empty, which is what marks the case as read. RepeatedRegisters shows how the counts
// differ: it gives 01, 02, 04, 03 and 05, so 5 cells, but for only 4 registers. Cells such as XX
// and -- enter neither count.
ImageCase accepted(std::string name, std::string text, unsigned cells, unsigned i2cRegisters,
                   unsigned spiRegisters, std::vector<ImageProbe> probes) {
    ImageCase c;
    c.name = std::move(name);
    c.text = std::move(text);
    c.cells = cells;
    c.i2cRegisters = i2cRegisters;
    c.spiRegisters = spiRegisters;
    c.probes = std::move(probes);
    return c;
}

// Goes after ", line N", where N is the last line of the file: 2 for "hello\nworld\n" and 0 for an
// empty file. These strings are built during static initialization, so registerImageCases() must
// not be called from another file's static initializer. GoogleTest evaluates the ValuesIn()
// argument later, when it is initialized.
const std::string kNoRegister =
    " (the end): no register in it (rows as `dravo dump` or i2cdump print them)";
// A row is "0000:" and then 3 characters a cell, so each column digit stands over the second digit
// of its cell, the first at offset 7. The 16 cells end at 5 + 48 = 53, and 4 blanks put the start
// of the text column at offset 57.
const std::string kByteColumns =
    "       0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n";
// A word cell takes 5 characters, a blank and four digits, and a row has 8 cells. The heading 0,8
// serves both rows that start at a multiple of 16 and rows that start 8 past one. There is no text
// column.
const std::string kWordColumns = "       0,8  1,9  2,a  3,b  4,c  5,d  6,e  7,f\n";

}  // namespace

// A case's name becomes part of a test name and of a file name, and caseText() finds cases by it.
// Names must therefore be unique and keep to letters and digits.
std::vector<ImageCase> registerImageCases() {
    // Declared as the optional itself so that it can stand first in a probe's braces. targetOf()
    // finds the rows without a target line by comparing with this empty value.
    const std::optional<std::uint16_t> unnamed;
    // The blank runs are exact. In ByteDump 24 blanks are the 8 cells before register 0x08, and
    // the later 12 are the 4-blank gap plus 8 blank text characters; that row ends at ~ because
    // the last character, 0x20, is itself a trimmed blank. In SpiDump 63 blanks are 7 cells of 9
    // characters, so 00000fff lands on 0xff8 + 7 = 0xfff. Texts holding a NUL pass their length,
    // or the string would end there, and the UTF-16 ones are split so that \0 and a following 0 do
    // not merge into one octal escape.
    std::vector<ImageCase> cases = {
        accepted("ExampleImage", exampleImage(), 64, 64, 0,
                 {{0xA003, RowKind::kBytes, 0x10, Holds::kValue, 0x44},
                  {0xA003, RowKind::kWords, 0x01, Holds::kValue, 0xBEEF},
                  {0xA050, RowKind::kBytes, 0x0C, Holds::kValue, 0xFF},
                  {0xA050, RowKind::kBytes, 0x10, Holds::kNothing}}),
        // dravo dump 0x08 0x17, a register whose read failed and one the
        // map marks write-only among them.
        accepted("ByteDump",
                 "I2C target 0xa048 (hardware address 0xa0, device address 0x48): byte "
                 "registers 0x0008 to 0x0017\n" +
                     kByteColumns + "0000:" + std::string(24, ' ') + " 41 42 XX -- 00 ff 7e 20" +
                     std::string(12, ' ') + "ABX-..~\n" + "0010: 01 02 03 04 05 06 07 08" +
                     std::string(28, ' ') + "........\n",
                 14, 14, 0,
                 {{0xA048, RowKind::kBytes, 0x08, Holds::kValue, 0x41},
                  {0xA048, RowKind::kBytes, 0x0A, Holds::kNotRead},
                  {0xA048, RowKind::kBytes, 0x0B, Holds::kNotRead},
                  {0xA048, RowKind::kBytes, 0x0F, Holds::kValue, 0x20},
                  {0xA048, RowKind::kBytes, 0x17, Holds::kValue, 0x08},
                  {0xA048, RowKind::kBytes, 0x07, Holds::kNothing},
                  {0xA048, RowKind::kBytes, 0x18, Holds::kNothing}}),
        // dravo dump -w 0xfffa 0xffff.
        accepted("WordDump",
                 "I2C target 0xa003 (hardware address 0xa0, device address 0x03): word "
                 "registers 0xfffa to 0xffff\n" +
                     kWordColumns + "fff8:" + std::string(10, ' ') +
                     " beef XXXX ---- 0102 0304 ffff\n",
                 4, 4, 0,
                 {{0xA003, RowKind::kWords, 0xFFFA, Holds::kValue, 0xBEEF},
                  {0xA003, RowKind::kWords, 0xFFFB, Holds::kNotRead},
                  {0xA003, RowKind::kWords, 0xFFFC, Holds::kNotRead},
                  {0xA003, RowKind::kWords, 0xFFFF, Holds::kValue, 0xFFFF},
                  {0xA003, RowKind::kWords, 0xFFF9, Holds::kNothing}}),
        // SPI registers 0 to 0xfff, the last of the board's 12-bit numbers.
        accepted("SpiDump",
                 "SPI registers 0x0000 to 0x0fff\n"
                 "0000: 80000001 -------- ffffffff 12345678 XXXXXXXX 00000000 00000000 "
                 "00000000\n"
                 "0008: deadbeef 00000001 7fffffff\n"
                 "0ff8:" +
                     std::string(63, ' ') + " 00000fff\n",
                 10, 0, 10,
                 {{unnamed, RowKind::kSpi, 0x000, Holds::kValue, 0x80000001},
                  {unnamed, RowKind::kSpi, 0x001, Holds::kNotRead},
                  {unnamed, RowKind::kSpi, 0x004, Holds::kNotRead},
                  {unnamed, RowKind::kSpi, 0x00A, Holds::kValue, 0x7FFFFFFF},
                  {unnamed, RowKind::kSpi, 0xFFF, Holds::kValue, 0xFFF},
                  {unnamed, RowKind::kSpi, 0xFFE, Holds::kNothing}}),
        // i2cdump -y 1 0x03 b, stderr and all: its note, its header, XX
        // for a register whose read failed.
        accepted("I2cdumpBytes",
                 "No size specified (using byte-data access)\n"
                 "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n"
                 "00: 42 44 01 XX 7f 80 ff 10 00 00 00 00 00 00 00 00    BD.X?...........\n"
                 "f0: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 5a    ...............Z\n",
                 31, 31, 0,
                 {{unnamed, RowKind::kBytes, 0x00, Holds::kValue, 0x42},
                  {unnamed, RowKind::kBytes, 0x03, Holds::kNotRead},
                  {unnamed, RowKind::kBytes, 0xFF, Holds::kValue, 0x5A},
                  {unnamed, RowKind::kBytes, 0x10, Holds::kNothing}}),
        // i2cdump -r 0x02-0x09 ... w: blank cells outside the range.
        accepted("I2cdumpWords",
                 "     0,8  1,9  2,a  3,b  4,c  5,d  6,e  7,f\n"
                 "00:           beef XXXX 0102 0304 0506 0708 \n"
                 "08: 1234 abcd                               \n",
                 7, 7, 0,
                 {{unnamed, RowKind::kWords, 0x02, Holds::kValue, 0xBEEF},
                  {unnamed, RowKind::kWords, 0x03, Holds::kNotRead},
                  {unnamed, RowKind::kWords, 0x09, Holds::kValue, 0xABCD},
                  {unnamed, RowKind::kWords, 0x01, Holds::kNothing}}),
        // An "I2C target" line ends an SPI section: its rows are bytes
        // again, whether or not the line names their kind.
        accepted("SpiThenI2c",
                 "SPI registers 0x0000 to 0x0001\n"
                 "0000: 00000001 00000002\n"
                 "I2C target 0xa050 (hardware address 0xa0, device address 0x50)\n"
                 "0000: 11 22\n",
                 4, 2, 2,
                 {{unnamed, RowKind::kSpi, 0x001, Holds::kValue, 2},
                  {0xA050, RowKind::kBytes, 0x01, Holds::kValue, 0x22}}),
        accepted("I2cThenSpi",
                 "I2C target 0xa003 (hardware address 0xa0, device address 0x03): byte "
                 "registers 0x0000 to 0x0001\n"
                 "0000: 11 22\n"
                 "SPI registers 0x0000 to 0x0001\n"
                 "0000: 00000001 00000002\n",
                 4, 2, 2,
                 {{0xA003, RowKind::kBytes, 0x00, Holds::kValue, 0x11},
                  {unnamed, RowKind::kSpi, 0x000, Holds::kValue, 1}}),
        accepted("CrlfLineEnds",
                 "I2C target 0xa003 (hardware address 0xa0, device address 0x03): word "
                 "registers 0x0000 to 0x0001\r\n" +
                     kWordColumns.substr(0, kWordColumns.size() - 1) +
                     "\r\n"
                     "0000: 1234 ----\r\n"
                     "I2C target 0xa003 (hardware address 0xa0, device address 0x03): byte "
                     "registers 0x0010 to 0x0011\r\n"
                     "0010: 7f XX" +
                     std::string(45, ' ') +
                     ".X\r\n"
                     "0010: 7f",
                 3, 2, 0,
                 {{0xA003, RowKind::kWords, 0x00, Holds::kValue, 0x1234},
                  {0xA003, RowKind::kWords, 0x01, Holds::kNotRead},
                  {0xA003, RowKind::kBytes, 0x10, Holds::kValue, 0x7F},
                  {0xA003, RowKind::kBytes, 0x11, Holds::kNotRead}}),
        // A register given twice holds its last value; a value outweighs
        // a cell that shows the register as not read, before or after it.
        accepted("RepeatedRegisters", "00: 01 02 XX 04\n00: 03 -- 05 XX\n", 5, 4, 0,
                 {{unnamed, RowKind::kBytes, 0x00, Holds::kValue, 0x03},
                  {unnamed, RowKind::kBytes, 0x01, Holds::kValue, 0x02},
                  {unnamed, RowKind::kBytes, 0x02, Holds::kValue, 0x05},
                  {unnamed, RowKind::kBytes, 0x03, Holds::kValue, 0x04}}),
        // Saved by an editor that marks UTF-8: the first line is still the
        // target's.
        accepted("Utf8ByteOrderMark",
                 "\xEF\xBB\xBFI2C target 0xa050 (hardware address 0xa0, device address 0x50): "
                 "byte registers 0x0000 to 0x0000\n"
                 "0000: 45\n",
                 1, 1, 0, {{0xA050, RowKind::kBytes, 0x00, Holds::kValue, 0x45}}),
        accepted("TwoHundredFiftySixTargets", targetsImage(256), 256, 256, 0,
                 {{0x1000, RowKind::kBytes, 0x00, Holds::kValue, 0x5A},
                  {0x10FF, RowKind::kBytes, 0x00, Holds::kValue, 0x5A}}),

        refused("NotHex", "0000: 01 02\n0010: 0g\n", ", line 2: a cell is not a hex number"),
        refused("DashAndDigit", "00: 01 -2\n", ", line 1: a cell is not a hex number"),
        refused("DashAndBlank", "00: 01 -\n", ", line 1: a cell is not a hex number"),
        refused("OutOfPlace", "00: 01 02\n10: 01:02\n", ", line 2: cells out of place"),
        refused("WordsWithoutTheirHeader", "00: 01 02\n0000: 1234 5678\n",
                ", line 2: cells out of place"),
        refused("BadTarget", "00: 01\nI2C target 0x1ffff: byte registers\n",
                ", line 2: unreadable target address"),
        refused("NoRegister", "hello\nworld\n", ", line 2" + kNoRegister),
        refused("OnlyCellsNotRead", "00: XX --\n", ", line 1" + kNoRegister),
        refused("Empty", "", ", line 0" + kNoRegister),
        refused("SpiRegisterPastFff", "SPI registers\n1000: 00000001\n",
                ", line 2: an SPI register past 0xfff"),
        refused("SpiRowRunningPastFff",
                "SPI registers\n0ffc: 00000001 00000002 00000003 00000004 00000005\n",
                ", line 2: an SPI register past 0xfff"),
        refused("ByteRegisterPastFfff", "ffff: 01 02\n", ", line 1: a register past 0xffff"),
        refused("ByteRowPastFfff", "0010: 01\n10000: 02\n", ", line 2: a register past 0xffff"),
        refused("WordRowPastFfff", "I2C target 0xa003: word registers\n10000: 0001\n",
                ", line 2: a register past 0xffff"),
        refused("SpiRowPastFff", "SPI registers\n01000: 00000001\n",
                ", line 2: an SPI register past 0xfff"),
        refused("TwoHundredFiftySevenTargets", targetsImage(257),
                ", line 514: more than 256 I2C targets"),
        refused("NulByte", std::string("00: 01\n\n00: 0\0\n", 15),
                ", line 3: the line holds a NUL byte"),
        refused("Utf16Text",
                std::string("0\0"
                            "0\0"
                            ":\0",
                            6),
                ", line 1: the line holds a NUL byte: the file is UTF-16 text; save it as UTF-8"),
        refused("Utf16ByteOrderMark",
                std::string("\xFF\xFE"
                            "0\0"
                            "0\0",
                            6),
                ", line 1: the line starts with a UTF-16 byte order mark: save the file as UTF-8"),
    };
    const std::string lineTooLong =
        ": the line is longer than 1 MiB (1048576 bytes), the most a line may hold";
    // A line of 1 MiB is read; one more byte (a '\r' too) is refused.
    ImageCase lineOfOneMiB = accepted("LineOfOneMiB", "", 1, 1, 0, {});
    lineOfOneMiB.fillCount = kMiB;
    lineOfOneMiB.after = "\n00: 5a\n";
    ImageCase fileOf16MiB = accepted("FileOf16MiB", "", 1, 1, 0, {});
    // Line ends as fill keep the lines short, so that only the size of the file is at its limit.
    fileOf16MiB.fill = '\n';
    // The row in after takes 7 bytes with its line end: 16777209 + 7 = 16777216 bytes, exactly 16
    // MiB.
    fileOf16MiB.fillCount = 16 * kMiB - 7;
    fileOf16MiB.after = "00: 5a\n";
    cases.push_back(lineOfOneMiB);
    cases.push_back(fileOf16MiB);
    cases.push_back(refusedLarge("LineOfOneMiBAndCarriageReturn", "", ' ', kMiB, "\r\n00: 5a\n",
                                 ", line 1" + lineTooLong));
    cases.push_back(refusedLarge("LineLongerThanOneMiB", "00: 5a\n", ' ', kMiB + 1, "\n",
                                 ", line 2" + lineTooLong));
    // This line has no line end and no colon. The refusal must still give its length as the
    // reason, not its form.
    cases.push_back(
        refusedLarge("EndlessLastLine", "00: 5a\n", '0', 3 * kMiB, "", ", line 2" + lineTooLong));
    // The 16777216 line ends use up the whole allowance, so the first byte of the next line is
    // already past it, and that line is the one named.
    cases.push_back(refusedLarge("FileLargerThan16MiB", "", '\n', 16 * kMiB, "00: 5a\n",
                                 ", line 16777217: the line takes the file past 16 MiB (16777216 "
                                 "bytes), the most a file may hold"));
    return cases;
}
