// Register images: the tables of `dravo dump` and of i2cdump read into the
// board, and images that cannot be read refused whole.
#include <cstdio>
#include <ostream>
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
    sim::setI2cByte(0xA003, 1, 0x22);
    sim::setI2cWord(0xA003, 0, 0x5555);
    for (uint16_t reg : {1, 4, 5, 6, 7, 8}) sim::setSpiRegister(reg, 0xA5A5A5A5u);
    ASSERT_TRUE(sim::loadRegisterImage(image.path()));

    struct Expected {
        uint16_t reg;
        uint32_t value;
    };
    for (const Expected& e :
         {Expected{0, 0x80000001u}, Expected{1, 0xA5A5A5A5u}, Expected{2, 0xFFFFFFFFu},
          Expected{3, 0x12345678u}, Expected{4, 0xA5A5A5A5u}, Expected{7, 0xA5A5A5A5u},
          Expected{8, 0xA5A5A5A5u}, Expected{9, 0}, Expected{0xA, 0xDEADBEEFu},
          Expected{0xFFF, 0x7FFFFFFFu}})
        EXPECT_EQ(sim::spiRegister(e.reg), e.value) << "SPI register " << e.reg;
    EXPECT_EQ(sim::i2cByte(0xA003, 0), 0x11);
    EXPECT_EQ(sim::i2cByte(0xA003, 1), 0x22) << "-- leaves the register as it was";
    EXPECT_EQ(sim::i2cByte(0xA003, 2), 0x33);
    EXPECT_EQ(sim::i2cWord(0xA003, 0), 0x5555) << "---- leaves the register as it was";
    EXPECT_EQ(sim::i2cWord(0xA003, 1), 0x1234);
}

struct BadImage {
    const char* name;
    std::string text;
    const char* error;  // what follows the file's name
};

// A case is shown by its name (its raw bytes hold a std::string).
void PrintTo(const BadImage& image, std::ostream* out) { *out << image.name; }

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
        BadImage{"SpiRegisterPastFff", "SPI registers\n1000: 00000001\n",
                 ", line 2: an SPI register past 0xfff"},
        BadImage{"DashesAndDigits", "00: 01 -2\n", ", line 1: a cell is not a hex number"},
        BadImage{"NulByte", std::string("00: 01\n\n00: 0\0\n", 15),
                 ", line 3: a NUL byte (not a text file)"},
        BadImage{
            "Empty", "",
            ", line 0 (the end): no register in it (rows as `dravo dump` or i2cdump print them)"}),
    [](const ::testing::TestParamInfo<BadImage>& info) { return std::string(info.param.name); });

// Large texts are made when their case runs, not when the cases are listed.
struct SizeLimit {
    const char* name;
    const char* before;
    char fill;
    size_t fillCount;
    const char* after;
    const char* error;  // empty: the image loads
};

void PrintTo(const SizeLimit& limit, std::ostream* out) { *out << limit.name; }

class ImageSizeLimit : public RegisterImage, public ::testing::WithParamInterface<SizeLimit> {};

TEST_P(ImageSizeLimit, IsCheckedAsTheBytesArrive) {
    const SizeLimit& c = GetParam();
    const ImageFile image(std::string(c.name) + ".txt",
                          c.before + std::string(c.fillCount, c.fill) + c.after);
    EXPECT_EQ(sim::loadRegisterImageInto(sim::state(), image.path()).error, c.error);
}

constexpr size_t kMiB = 1u << 20;
constexpr const char* kRow = "00: 5a\n";  // 7 bytes

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageSizeLimit,
    ::testing::Values(SizeLimit{"LineOfOneMiB", "", ' ', kMiB, "\n00: 5a\n", ""},
                      SizeLimit{"LineOfOneMiBAndCarriageReturn", "", ' ', kMiB, "\r\n00: 5a\n",
                                ", line 1: the line is longer than 1 MiB (1048576 bytes)"},
                      SizeLimit{"LineLongerThanOneMiB", kRow, ' ', kMiB + 1, "\n",
                                ", line 2: the line is longer than 1 MiB (1048576 bytes)"},
                      SizeLimit{"EndlessLastLine", kRow, '0', 3 * kMiB, "",
                                ", line 2: the line is longer than 1 MiB (1048576 bytes)"},
                      SizeLimit{"FileOf16MiB", "", '\n', 16 * kMiB - 7, kRow, ""},
                      SizeLimit{
                          "FileLargerThan16MiB", "", '\n', 16 * kMiB, kRow,
                          ", line 16777217: the file is larger than 16 MiB (16777216 bytes)"}),
    [](const ::testing::TestParamInfo<SizeLimit>& info) { return std::string(info.param.name); });

// An image of 256 targets loads; one more is refused.
std::string targetsImage(unsigned count) {
    std::string text;
    for (unsigned n = 0; n < count; ++n) {
        char header[64];
        std::snprintf(header, sizeof header, "I2C target 0x%04x: byte registers\n", 0x1000 + n);
        text += std::string(header) + "00: 5a\n";
    }
    return text;
}

TEST_F(RegisterImage, TargetsAreBounded) {
    const ImageFile most("targets-256.txt", targetsImage(256));
    EXPECT_EQ(sim::loadRegisterImageInto(sim::state(), most.path()).error, "");
    EXPECT_EQ(sim::i2cByte(0x10FF, 0), 0x5A);
    sim::reset();
    const ImageFile tooMany("targets-257.txt", targetsImage(257));
    EXPECT_EQ(sim::loadRegisterImageInto(sim::state(), tooMany.path()).error,
              ", line 514: more than 256 I2C targets");
    EXPECT_FALSE(sim::hasI2cTarget(0x1000)) << "nothing loaded";
}

#ifndef _WIN32
TEST_F(RegisterImage, EndlessDevicesAreRefusedAtTheirFirstBadByte) {
    EXPECT_EQ(sim::loadRegisterImageInto(sim::state(), "/dev/zero").error,
              ", line 1: a NUL byte (not a text file)");
    // Random bytes hold a NUL byte, or a line that is no image row, long
    // before 16 MiB; either way the load ends with the line named.
    const std::string error = sim::loadRegisterImageInto(sim::state(), "/dev/urandom").error;
    EXPECT_EQ(error.compare(0, 7, ", line "), 0) << error;
}
#endif

TEST_F(RegisterImage, AFileThatCannotBeReadIsRefused) {
    EXPECT_EQ(sim::loadRegisterImageInto(sim::state(), "no-such-image.txt").error,
              ": cannot read it: No such file or directory");
    EXPECT_FALSE(sim::loadRegisterImage("no-such-image.txt"));
}

}  // namespace
