// The shared reader of register images on the table of image files both the
// simulator and dravo read, and on files that cannot be read.
#include <gtest/gtest.h>

#include <string>

#include "formats/register_image.h"
#include "image_file.h"
#include "register_image_cases.h"

namespace {

using formats::ImageTarget;
using formats::RegisterImage;
using formats::RowKind;
using Holds = ImageProbe::Holds;

// An empty word matches only a target whose addressWord is empty too. The pointer leads into
// image.targets, so it holds only while the image lives unchanged.
const ImageTarget* targetOf(const RegisterImage& image, std::optional<std::uint16_t> word) {
    for (const ImageTarget& target : image.targets)
        if (target.addressWord == word) return &target;
    return nullptr;
}

// The two flags tell three states apart: kValue needs given alone, kNotRead needs notRead alone,
// and kNothing needs neither. A register that got both a value and an XX cell must therefore not
// stay marked as not read.
template <typename Value, std::size_t Count>
void expectHolds(const formats::ImageRegisters<Value, Count>& registers, const ImageProbe& probe) {
    EXPECT_EQ(registers.given.test(probe.reg), probe.holds == Holds::kValue);
    EXPECT_EQ(registers.notRead.test(probe.reg), probe.holds == Holds::kNotRead);
    if (probe.holds == Holds::kValue) {
        // Keeps the index below inside values. A failed ASSERT_EQ returns only from this helper,
        // so the test goes on to its next probe.
        ASSERT_EQ(registers.values.size(), Count);
        EXPECT_EQ(registers.values[probe.reg], probe.value);
    }
}

void expectProbe(const RegisterImage& image, const ImageProbe& probe) {
    // Comes before the lookup because SPI registers belong to the image itself, and an image with
    // SPI rows alone may have no target to find.
    if (probe.kind == RowKind::kSpi) return expectHolds(image.spi, probe);
    const ImageTarget* target = targetOf(image, probe.target);
    // Even a kNothing probe needs its target: a missing one is a failure, not an empty register.
    ASSERT_NE(target, nullptr);
    if (probe.kind == RowKind::kWords)
        expectHolds(target->words, probe);
    else
        expectHolds(target->bytes, probe);
}

unsigned i2cRegistersOf(const RegisterImage& image) {
    size_t count = 0;
    // Bytes and words are separate sets, so a number given in both kinds counts twice.
    // CrlfLineEnds has word 0x00 and byte 0x10, hence 2, although 0x10 is given twice.
    for (const ImageTarget& target : image.targets)
        count += target.bytes.given.count() + target.words.given.count();
    return static_cast<unsigned>(count);
}

class ImageFileCase : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ImageFileCase, IsReadOrRefusedNamingTheLine) {
    const ImageCase& c = GetParam();
    const ImageFile file(c.name + ".txt", c.contents());
    const formats::ImageReading reading = formats::readRegisterImage(file.path());
    EXPECT_EQ(reading.error, c.error);
    const RegisterImage& image = reading.image;
    EXPECT_EQ(image.cells, c.cells);
    EXPECT_EQ(i2cRegistersOf(image), c.i2cRegisters);
    EXPECT_EQ(image.spi.given.count(), c.spiRegisters);
    if (!c.error.empty()) {
        EXPECT_TRUE(image.targets.empty()) << "a refused image holds nothing";
    }
    for (const ImageProbe& probe : c.probes) {
        // Tells which probe a failure inside the helpers belongs to. The register is shown in
        // decimal: 0xfffa appears as 65530.
        SCOPED_TRACE("register " + std::to_string(probe.reg) + " of kind " +
                     std::to_string(static_cast<int>(probe.kind)));
        expectProbe(image, probe);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ImageFileCase, ::testing::ValuesIn(registerImageCases()),
                         [](const ::testing::TestParamInfo<ImageCase>& info) {
                             return info.param.name;
                         });

// Target 0xa050 returns after 0xa003 but keeps its place, and its second row joins the first: four
// sections give three targets, and 03 replaces 01.
TEST(RegisterImageReader, TargetsKeepTheOrderOfTheirFirstCells) {
    const ImageFile file("order.txt",
                         "00: 04\n"
                         "I2C target 0xa050: byte registers\n00: 01\n"
                         "I2C target 0xa003: word registers\n00: 0002\n"
                         "I2C target 0xa050: byte registers\n00: 03\n");
    const formats::ImageReading reading = formats::readRegisterImage(file.path());
    ASSERT_EQ(reading.error, "");
    const auto& targets = reading.image.targets;
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[0].addressWord, std::nullopt) << "the rows before any target line";
    EXPECT_EQ(targets[1].addressWord, 0xA050);
    EXPECT_EQ(targets[1].bytes.values[0], 0x03);
    EXPECT_EQ(targets[2].addressWord, 0xA003);
}

#ifndef _WIN32
// /dev/zero never sends a line end, so the read can finish only by refusing a line still in
// progress.
TEST(RegisterImageReader, EndlessDevicesAreRefusedAtTheirFirstBadByte) {
    EXPECT_EQ(formats::readRegisterImage("/dev/zero").error, ", line 1: the line holds a NUL byte");
    // Random bytes hold a NUL byte, or a line that is no image row, long
    // before 16 MiB; either way the read ends with the line named.
    const std::string error = formats::readRegisterImage("/dev/urandom").error;
    EXPECT_EQ(error.compare(0, 7, ", line "), 0) << error;
}

// POSIX lets a folder be opened for reading and fails the read itself, so this message has a line
// number while that of a missing file has none.
TEST(RegisterImageReader, AFolderIsRefusedAtItsFirstLine) {
    EXPECT_EQ(formats::readRegisterImage("/").error, ", line 1: cannot read it: Is a directory");
}
#endif

TEST(RegisterImageReader, AFileThatCannotBeOpenedIsRefused) {
    EXPECT_EQ(formats::readRegisterImage("no-such-image.txt").error,
              ": cannot read it: No such file or directory");
}

}  // namespace
