// The register map file: what a good map holds, and each bad line refused
// with its file, line and reason.
#include "map/register_map.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "map_refusal.h"

using dravo::Access;
using dravo::MapError;
using dravo::RegisterMap;

namespace {

TEST(RegisterMapFile, HoldsRegistersAndFieldsInTheirOrder) {
    // The text mixes what a map may contain: comments, a blank line, decimal and hex addresses, a
    // CRLF line end and a last line with no line end. CHIP_ID and SERIAL are both at address 0,
    // which is allowed because their widths differ.
    const RegisterMap map = RegisterMap::parse(
        "# demo target\n"
        "CHIP_ID  0x00 byte ro   # the id\n"
        "\n"
        "CTRL     7    byte\n"
        "CTRL.EN  0\n"
        "CTRL.MODE 5:4\r\n"
        "CMD      0x08 byte wo\n"
        "SERIAL   0x00 word\n"
        "SERIAL.HIGH 15:8\n"
        "_raw_1   0xffff word rw",
        "regs.map");
    // An ASSERT, because the indexing below needs all five registers. Field lines are counted
    // apart: EN, MODE and HIGH make three.
    ASSERT_EQ(map.registers().size(), 5u);
    EXPECT_EQ(map.fieldCount(), 3u);
    const auto& chip = map.registers()[0];
    EXPECT_EQ(chip.name, "CHIP_ID");
    EXPECT_EQ(chip.address, 0);
    EXPECT_FALSE(chip.word);
    EXPECT_EQ(chip.access, Access::kReadOnly);
    const auto& ctrl = map.registers()[1];
    EXPECT_EQ(ctrl.address, 7);
    // CTRL gives no access word, which means read-write.
    EXPECT_EQ(ctrl.access, Access::kReadWrite);
    ASSERT_EQ(ctrl.fields.size(), 2u);
    EXPECT_EQ(ctrl.fields[0].mask(), 0x01);
    // Bits 5:4 are two bits wide: (1 << 2) - 1 is 3, the largest value, and 3 shifted up by 4 is
    // 0x30.
    EXPECT_EQ(ctrl.fields[1].mask(), 0x30);
    EXPECT_EQ(ctrl.fields[1].maxValue(), 3u);
    EXPECT_EQ(ctrl.fields[1].bitsText(), "bits 5:4");
    EXPECT_EQ(map.registers()[2].access, Access::kWriteOnly);
    EXPECT_TRUE(map.registers()[3].word);
    // The top field of a word: eight bits give 0xff, shifted up by 8.
    EXPECT_EQ(map.registers()[3].fields[0].mask(), 0xff00);
    EXPECT_EQ(map.registers()[4].address, 0xffff);

    // Pointers are compared, not contents: find must return the map's own register and field, not
    // copies.
    EXPECT_EQ(map.find("CTRL").reg, &ctrl);
    EXPECT_EQ(map.find("CTRL").field, nullptr);
    EXPECT_EQ(map.find("CTRL.MODE").field, &ctrl.fields[1]);
    // An unknown field clears reg as well, although CTRL exists, so a caller can tell a failed
    // lookup from reg alone.
    EXPECT_EQ(map.find("CTRL.NONE").reg, nullptr);
    EXPECT_EQ(map.find("ctrl").reg, nullptr);  // names are case-sensitive
    EXPECT_EQ(map.find("GAIN").reg, nullptr);
}

TEST(RegisterMapFile, ABadLineIsRefusedWithItsLineAndReason) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Each text has one mistake, and the whole message is compared. Two limits apply to bits: 16
    // fits no register and fails as a number out of range, while 9:8 would fit a word and is
    // refused only because CTRL is a byte. CTRL.MODE before CTRL is refused too, so a register
    // must come above its fields.
    const Case cases[] = {
        {"1CTRL 0x07 byte",
         "regs.map:1: '1CTRL' is not a register name (a letter or _ first, then letters, digits or "
         "_)"},
        {"CT-RL 0x07 byte",
         "regs.map:1: 'CT-RL' is not a register name (a letter or _ first, then letters, digits or "
         "_)"},
        {"CTRL", "regs.map:1: missing the address of CTRL"},
        {"CTRL 0x07", "regs.map:1: missing the width of CTRL (byte or word)"},
        {"CTRL 0x07 long", "regs.map:1: width 'long' of CTRL is not byte or word"},
        {"CTRL 0x07 byte r", "regs.map:1: access 'r' of CTRL is not ro, wo or rw"},
        {"CTRL 0x07 byte ro extra", "regs.map:1: unexpected 'extra' after the access of CTRL"},
        {"CTRL 0x10000 byte",
         "regs.map:1: address out of range: 0x10000 (must be 0 to 0xffff) for CTRL"},
        {"CTRL seven byte",
         "regs.map:1: address is not a number: 'seven' (decimal, or hex with 0x) for CTRL"},
        {"# a comment\nCTRL 7 byte\nCTRL.MODE",
         "regs.map:3: missing the bits of CTRL.MODE (BIT or HIGH:LOW)"},
        {"CTRL 7 byte\nCTRL.MODE 5:4 rw",
         "regs.map:2: unexpected 'rw' after the bits of CTRL.MODE"},
        {"CTRL.MODE 5:4\nCTRL 7 byte",
         "regs.map:1: field CTRL.MODE: no register CTRL above this line"},
        {"CTRL 7 byte\nCTRL.MODE 4:5",
         "regs.map:2: bits 4:5 of CTRL.MODE: the high bit comes first (5:4)"},
        {"CTRL 7 byte\nCTRL.MODE 9:8",
         "regs.map:2: bits 9:8 of CTRL.MODE lie outside the byte register CTRL (bits 7:0)"},
        {"CFG 2 word\nCFG.X 16",
         "regs.map:2: bits '16' of CFG.X: bit out of range: 16 (must be 0 to 15)"},
        {"CTRL 7 byte\nCTRL.MODE 5-4",
         "regs.map:2: bits '5-4' of CTRL.MODE: bit is not a number: '5-4' (decimal, or hex with "
         "0x)"},
        {"CTRL 7 byte\nCTRL.MODE :4",
         "regs.map:2: bits ':4' of CTRL.MODE: bit is not a number: '' (decimal, or hex with 0x)"},
        {"CTRL 7 byte\nCTRL.A.B 1",
         "regs.map:2: 'CTRL.A.B' is not a field name (REGISTER.FIELD, each a letter or _ first, "
         "then letters, digits or _)"},
        {"CTRL 7 byte\n.MODE 1",
         "regs.map:2: '.MODE' is not a field name (REGISTER.FIELD, each a letter or _ first, then "
         "letters, digits or _)"},
        {"", "regs.map: no register in the map"},
        {"# only comments\n\n", "regs.map: no register in the map"},
    };
    for (const Case& c : cases) EXPECT_EQ(mapRefusal(c.text), c.message) << c.text;
    // A NUL byte (a binary file, say) is a bad line too.
    EXPECT_EQ(mapRefusal(std::string("CTRL 7 byte\0 ro", 15)),
              "regs.map:1: the line holds a NUL byte");
}

TEST(RegisterMapFile, DuplicateNamesAndAddressesAreRefused) {
    EXPECT_EQ(mapRefusal("CTRL 7 byte\nGAIN 5 byte\nCTRL 8 byte"),
              "regs.map:3: register CTRL is already named on line 1");
    // Addresses are compared as numbers, so 7 and 0x07 are the same register.
    EXPECT_EQ(mapRefusal("CTRL 7 byte\nALIAS 0x07 byte"),
              "regs.map:2: ALIAS names byte register 0x0007, already named CTRL on line 1");
    EXPECT_EQ(mapRefusal("CTRL 7 byte\nCTRL.EN 0\nCTRL.EN 1"),
              "regs.map:3: field CTRL.EN is already named on line 2");
    // A byte and a word register at the same address are different registers,
    // and fields of different registers may share a name.
    EXPECT_EQ(mapRefusal("CTRL 7 byte\nCTRL.EN 0\nWCTRL 7 word\nWCTRL.EN 0"), "(accepted)");
}

TEST(RegisterMapFile, OverlappingFieldsAreRefused) {
    // Bits 5:4 have the mask 0x30 and bit 4 has 0x10, so one shared bit is enough to refuse the
    // field.
    EXPECT_EQ(mapRefusal("CTRL 7 byte\nCTRL.EN 4\nCTRL.MODE 5:4"),
              "regs.map:3: CTRL.MODE (bits 5:4) overlaps CTRL.EN (bit 4)");
    // An overlap at the edge: 11:7 is 0x0f80 and 7:0 is 0x00ff, and they share just bit 7.
    EXPECT_EQ(mapRefusal("CFG 2 word\nCFG.LOW 7:0\nCFG.MID 11:7"),
              "regs.map:3: CFG.MID (bits 11:7) overlaps CFG.LOW (bits 7:0)");
    // Neighbours that only touch are accepted: 0x0f and 0xf0 have no bit in common.
    EXPECT_EQ(mapRefusal("CTRL 7 byte\nCTRL.LOW 3:0\nCTRL.HIGH 7:4"), "(accepted)");
}

TEST(RegisterMapFile, LoadNamesTheFileAndRefusesWhatIsNotAMap) {
    // Makes sure that load throws at all. The try block after it checks only the message and would
    // pass silently if nothing were thrown.
    EXPECT_THROW(RegisterMap::load("/nonexistent/regs.map"), MapError);
    try {
        RegisterMap::load("/nonexistent/regs.map");
    } catch (const MapError& error) {
        EXPECT_STREQ(error.what(),
                     "cannot read the register map /nonexistent/regs.map: No such file or "
                     "directory");
    }
    try {
        // The reason must be the system's own. A failed read taken for an empty file would give
        // "no register in the map" instead.
        RegisterMap::load("/");
        ADD_FAILURE() << "a directory was read as a map";
    } catch (const MapError& error) {
        EXPECT_STREQ(error.what(), "cannot read the register map /: Is a directory");
    }
    // A device of endless NUL bytes is refused at its first byte, not read forever.
    try {
        // This device has neither a line end nor an end of file, so a reader that waited for
        // either before checking would never return. The NUL has to be noticed while reading.
        RegisterMap::load("/dev/zero");
        ADD_FAILURE() << "/dev/zero was read as a map";
    } catch (const MapError& error) {
        EXPECT_STREQ(error.what(), "/dev/zero:1: the line holds a NUL byte");
    }
    // A writable array, because mkstemp replaces the X's in place with the name it chose.
    char path[] = "/tmp/dravo-map-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // The stream takes over the descriptor, so the fclose below closes both.
    std::FILE* file = fdopen(fd, "w");
    std::fputs("CTRL 7 byte\nCTRL.MODE 5:4\nGAIN 5 byte wo", file);  // no line end at the end
    // Closing also writes out the buffered text, so it must come before load opens the file by its
    // path.
    std::fclose(file);
    const RegisterMap map = RegisterMap::load(path);
    EXPECT_EQ(map.source(), path);
    ASSERT_EQ(map.registers().size(), 2u);
    // The last line counts in full without a line end: its wo is read.
    EXPECT_EQ(map.registers()[1].access, Access::kWriteOnly);
    std::remove(path);
}

}  // namespace
