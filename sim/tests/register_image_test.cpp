// Register images: the tables of `dravo dump` and of i2cdump read into the
// board, and images that cannot be read refused whole.
#include <string>

#include "../src/register_image.h"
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

TEST_F(RegisterImage, I2cdumpByteTableFillsTheCurrentTarget) {
    sim::setI2cByte(0xA003, 3, 0x33);
    const ImageFile image("i2cdump-bytes.txt", kI2cdumpBytes);
    ASSERT_TRUE(sim::loadRegisterImage(image.path()));
    EXPECT_EQ(sim::i2cByte(0xA003, 0x00), 0x42);
    EXPECT_EQ(sim::i2cByte(0xA003, 0x06), 0xFF);
    EXPECT_EQ(sim::i2cByte(0xA003, 0x03), 0x33) << "an XX cell leaves the register as it was";
    EXPECT_EQ(sim::i2cByte(0xA003, 0xFF), 0x5A);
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
    sim::setI2cWord(0xA050, 0, 0x1111);
    ASSERT_TRUE(sim::loadRegisterImage(image.path()));
    EXPECT_EQ(sim::i2cWord(0xA050, 0x00), 0x1111) << "blank: outside the range";
    EXPECT_EQ(sim::i2cWord(0xA050, 0x02), 0xBEEF);
    EXPECT_EQ(sim::i2cWord(0xA050, 0x03), 0x0000) << "XXXX: not read";
    EXPECT_EQ(sim::i2cWord(0xA050, 0x07), 0x0708);
    EXPECT_EQ(sim::i2cWord(0xA050, 0x09), 0xABCD);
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
    ASSERT_TRUE(sim::loadRegisterImage(image.path()));
    EXPECT_EQ(sim::i2cByte(0xA003, 0x10), 0x44);
    EXPECT_EQ(sim::i2cByte(0xA003, 0x12), 0x61);
    EXPECT_EQ(sim::i2cWord(0xA003, 0xFFFF), 0xFFFF);
}

struct BadImage {
    const char* name;
    const char* text;
    const char* error;  // what follows the file's name
};

class RefusedImage : public RegisterImage, public ::testing::WithParamInterface<BadImage> {};

TEST_P(RefusedImage, NamesTheLineAndLoadsNothing) {
    const BadImage& c = GetParam();
    const ImageFile image(std::string(c.name) + ".txt", c.text);
    const sim::ImageLoad load = sim::loadRegisterImageInto(sim::state(), image.path());
    EXPECT_EQ(load.error, c.error);
    EXPECT_EQ(sim::i2cByte(0xA003, 0), 0) << "the rows before the error are not loaded";
    EXPECT_EQ(sim::i2cWord(0xA003, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedImage,
    ::testing::Values(
        BadImage{"NotHex", "0000: 01 02\n0010: 0g\n", ", line 2: a cell is not a hex number"},
        BadImage{"OutOfPlace", "00: 01 02\n10: 01:02\n", ", line 2: cells out of place"},
        BadImage{"WordsWithoutTheirHeader", "00: 01 02\n0000: 1234 5678\n",
                 ", line 2: cells out of place"},
        BadImage{"BadTarget", "00: 01\nI2C target 0x1ffff: byte registers\n",
                 ", line 2: unreadable target address"},
        BadImage{
            "NoRegister", "hello\nworld\n",
            ", line 2 (the end): no register in it (rows as `dravo dump` or i2cdump print them)"},
        BadImage{
            "OnlyFailedCells", "00: XX XX\n",
            ", line 1 (the end): no register in it (rows as `dravo dump` or i2cdump print them)"},
        BadImage{
            "Empty", "",
            ", line 0 (the end): no register in it (rows as `dravo dump` or i2cdump print them)"}),
    [](const ::testing::TestParamInfo<BadImage>& info) { return std::string(info.param.name); });

TEST_F(RegisterImage, AFileThatCannotBeReadIsRefused) {
    EXPECT_EQ(sim::loadRegisterImageInto(sim::state(), "no-such-image.txt").error,
              ": cannot read it: No such file or directory");
    EXPECT_FALSE(sim::loadRegisterImage("no-such-image.txt"));
}

}  // namespace
