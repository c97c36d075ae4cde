// Register images: the tables of `dravo dump` and of i2cdump read into the
// board, and images that cannot be read refused whole.
#include <string>

#include "../src/register_image.h"
#include "register_image_cases.h"
#include "sim_fixture.h"

namespace {

using RegisterImage = SimulatorTest;

// i2cdump -y 1 0x50 b, stderr and all: its note, its header, rows of two
// hex digits, XX for a register whose read failed.
const char* const kI2cdumpBytes =
    "No size specified (using byte-data access)\n"
    "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n"
    "00: 42 44 01 XX 7f 80 ff 10 00 00 00 00 00 00 00 00    BD..?...........\n"
    "f0: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 5a    ...............Z\n";

// No header here names a target, so the rows go to 0xA003. A cell's register is its row label plus
// its column: ff in column 6 of row 00 is register 0x06, and 5a in column f of row f0 is 0xFF. The
// note, the column header and the text at the right of each row are not taken as cells.
TEST_F(RegisterImage, I2cdumpByteTableFillsTheCurrentTarget) {
    // Set beforehand so that a skipped cell can be told from one loaded as zero.
    sim::setI2cByte(0xA003, 3, 0x33);
    const ImageFile image("i2cdump-bytes.txt", kI2cdumpBytes);
    ASSERT_TRUE(sim::loadRegisterImage(image.path()));
    EXPECT_EQ(sim::i2cByte(0xA003, 0x00), 0x42);
    EXPECT_EQ(sim::i2cByte(0xA003, 0x06), 0xFF);
    EXPECT_EQ(sim::i2cByte(0xA003, 0x03), 0x33) << "an XX cell leaves the register as it was";
    EXPECT_EQ(sim::i2cByte(0xA003, 0xFF), 0x5A);
    // The table has no row 10, so this register keeps its default.
    EXPECT_EQ(sim::i2cByte(0xA003, 0x10), 0x00);
}

TEST_F(RegisterImage, I2cdumpWordTableAndRangeGoToTheTargetNamedBefore) {
    // i2cdump -r 0x02-0x09 ... w: blank cells outside the range; the rows
    // follow a `dravo dump` header naming another target.
    const ImageFile image(
        "i2cdump-words.txt",
        "I2C target 0xa050 (hardware address 0xa0, device address 0x50): byte registers\n"
        "     0,8  1,9  2,a  3,b  4,c  5,d  6,e  7,f\n"
        "00:           beef XXXX 0102 0304 0506 0708\n"
        "08: 1234 abcd\n");
    // A non-zero start shows that the blank cell is skipped, not loaded as 0.
    sim::setI2cWord(0xA050, 0, 0x1111);
    ASSERT_TRUE(sim::loadRegisterImage(image.path()));
    EXPECT_EQ(sim::i2cWord(0xA050, 0x00), 0x1111) << "blank: outside the range";
    // Cells are placed by their position in the line, not by counting the values found: two blank
    // cells come before beef, so it belongs to register 0x02.
    EXPECT_EQ(sim::i2cWord(0xA050, 0x02), 0xBEEF);
    EXPECT_EQ(sim::i2cWord(0xA050, 0x03), 0x0000) << "XXXX: not read";
    EXPECT_EQ(sim::i2cWord(0xA050, 0x07), 0x0708);
    // Row 08, second cell: 0x08 + 1.
    EXPECT_EQ(sim::i2cWord(0xA050, 0x09), 0xABCD);
    // The header moved the rows to 0xA050; the default target gets none of them.
    EXPECT_EQ(sim::i2cWord(0xA003, 0x02), 0x0000);
}

TEST_F(RegisterImage, DravoDumpTablesWithFailedCellsLoad) {
    const ImageFile image(
        "dravo-dump.txt",
        "Attempting to open \\\\?\\usb#x\n"
        "I2C target 0xa003 (hardware address 0xa0, device address 0x03): byte registers 0x0000 to "
        "0x001f\n"
        "       0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n"
        "0010: 44 XX 61\n"
        "I2C target 0xa003 (hardware address 0xa0, device address 0x03): word registers 0xfff8 to "
        "0xffff\n"
        "       0,8  1,9  2,a  3,b  4,c  5,d  6,e  7,f\n"
        "fff8: 0001 0002 0003 0004 0005 0006 0007 ffff\n");
    // One file may hold several tables, each read by its own header: bytes first, then words.
    // Lines that are neither header nor row, such as the first, are passed over. A row may stop
    // early, as 0010 does after three cells.
    ASSERT_TRUE(sim::loadRegisterImage(image.path()));
    EXPECT_EQ(sim::i2cByte(0xA003, 0x10), 0x44);
    EXPECT_EQ(sim::i2cByte(0xA003, 0x12), 0x61);
    // The last cell of row fff8 is 0xfff8 + 7, the highest register a 16-bit address can name.
    EXPECT_EQ(sim::i2cWord(0xA003, 0xFFFF), 0xFFFF);
}

TEST_F(RegisterImage, SpiRowsHold32BitValuesAndDashesAreNotRead) {
    // A dump of both kinds as dravo prints it, with write-only registers it
    // did not read shown as dashes.
    const ImageFile image(
        "spi-image.txt",
        "I2C target 0xa003 (hardware address 0xa0, device address 0x03): byte registers 0x0000 to "
        "0x0002\n"
        "       0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n"
        "0000: 11 -- 33                                          .-3\n"
        "SPI registers 0x0000 to 0x000a\n"
        "0000: 80000001 -------- ffffffff 12345678 -------- -------- -------- --------\n"
        "0008: XXXXXXXX 00000000 deadbeef\n"
        "0ff8:"
        "                                                                7fffffff\n"
        "I2C target 0xa003 (hardware address 0xa0, device address 0x03): word registers 0x0000 to "
        "0x0001\n"
        "0000: ---- 1234\n");
    // The registers behind the dashes and the X cells get non-zero values first, so that a cell
    // wrongly loaded as zero would show.
    sim::setI2cByte(0xA003, 1, 0x22);
    sim::setI2cWord(0xA003, 0, 0x5555);
    for (uint16_t reg : {1, 4, 5, 6, 7, 8}) sim::setSpiRegister(reg, 0xA5A5A5A5u);
    ASSERT_TRUE(sim::loadRegisterImage(image.path()));

    struct Expected {
        uint16_t reg;
        uint32_t value;
    };
    // Row 0008 starts at register 8, so its third cell is 0xA. Row 0ff8 has only its eighth cell,
    // 0xff8 + 7 = 0xFFF, the last SPI register. Values with the top bit set, such as 0x80000001,
    // must come through unsigned.
    for (const Expected& e :
         {Expected{0, 0x80000001u}, Expected{1, 0xA5A5A5A5u}, Expected{2, 0xFFFFFFFFu},
          Expected{3, 0x12345678u}, Expected{4, 0xA5A5A5A5u}, Expected{7, 0xA5A5A5A5u},
          Expected{8, 0xA5A5A5A5u}, Expected{9, 0}, Expected{0xA, 0xDEADBEEFu},
          Expected{0xFFF, 0x7FFFFFFFu}})
        EXPECT_EQ(sim::spiRegister(e.reg), e.value) << "SPI register " << e.reg;
    EXPECT_EQ(sim::i2cByte(0xA003, 0), 0x11);
    EXPECT_EQ(sim::i2cByte(0xA003, 1), 0x22) << "-- leaves the register as it was";
    EXPECT_EQ(sim::i2cByte(0xA003, 2), 0x33);
    // Byte and word registers are stored apart: byte register 0 was loaded with 0x11, yet word
    // register 0 keeps its own value.
    EXPECT_EQ(sim::i2cWord(0xA003, 0), 0x5555) << "---- leaves the register as it was";
    EXPECT_EQ(sim::i2cWord(0xA003, 1), 0x1234);
}

// The simulator takes every file of the shared table as the image reader
// does: an accepted one fills the board (a register the image shows as not
// read, or leaves out, keeps its value), a refused one is refused with the
// reader's words and loads nothing.
class ImageTable : public RegisterImage, public ::testing::WithParamInterface<ImageCase> {};

uint32_t boardValue(const ImageProbe& probe) {
    const uint16_t target = probe.target.value_or(sim::kDefaultTarget);
    const auto reg = static_cast<uint16_t>(probe.reg);
    switch (probe.kind) {
    case formats::RowKind::kSpi: return sim::spiRegister(reg);
    case formats::RowKind::kWords: return sim::i2cWord(target, reg);
    case formats::RowKind::kBytes: break;
    }
    return sim::i2cByte(target, reg);
}

TEST_P(ImageTable, LoadsWhatTheReaderReadsOrNothing) {
    const ImageCase& c = GetParam();
    const ImageFile image(c.name + ".txt", c.contents());
    const sim::ImageLoad load = sim::loadRegisterImageInto(sim::state(), image.path());
    EXPECT_EQ(load.error, c.error);
    if (!c.error.empty()) {
        EXPECT_EQ(sim::i2cByte(0xA003, 0), 0) << "the rows before the error are not loaded";
        EXPECT_EQ(sim::i2cWord(0xA003, 0), 0);
        EXPECT_EQ(sim::spiRegister(0), 0u);
        EXPECT_FALSE(sim::hasI2cTarget(0x1000));
        return;
    }
    EXPECT_EQ(load.registers, c.cells);
    for (const ImageProbe& probe : c.probes)
        EXPECT_EQ(boardValue(probe), probe.holds == ImageProbe::Holds::kValue ? probe.value : 0)
            << "register " << probe.reg << " of kind " << static_cast<int>(probe.kind);
}

INSTANTIATE_TEST_SUITE_P(Table, ImageTable, ::testing::ValuesIn(registerImageCases()),
                         [](const ::testing::TestParamInfo<ImageCase>& info) {
                             return info.param.name;
                         });

// A target the image shows only as not read is not made.
TEST_F(RegisterImage, CellsNotReadMakeNoTarget) {
    const ImageFile image("not-read.txt",
                          "I2C target 0xa050: byte registers\n00: XX --\n"
                          "I2C target 0xa003: byte registers\n00: 01\n");
    ASSERT_TRUE(sim::loadRegisterImage(image.path()));
    EXPECT_FALSE(sim::hasI2cTarget(0xA050));
    EXPECT_EQ(sim::i2cByte(0xA003, 0), 1);
}

TEST_F(RegisterImage, AFileThatCannotBeReadIsRefused) {
    // Nothing was read, so the error names no line and gives the system's reason instead.
    EXPECT_EQ(sim::loadRegisterImageInto(sim::state(), "no-such-image.txt").error,
              ": cannot read it: No such file or directory");
    EXPECT_FALSE(sim::loadRegisterImage("no-such-image.txt"));
}

}  // namespace
