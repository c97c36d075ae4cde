// The chip description reader: what a description gives, and each refusal
// named with its line.
#include <gtest/gtest.h>

#include <string>

#include "formats/chip_description.h"
#include "formats/input_limits.h"
#include "image_file.h"

namespace {

// Goes through a real file, so the cases cover the reading of lines as well as the statements. The
// file has to outlive the read: its destructor removes it only after the result has been made.
formats::ChipReading readText(const std::string& text) {
    const ImageFile file("chips.txt", text);
    return formats::readChipDescription(file.path());
}

TEST(ChipDescription, GivesEachStatementOfEachTarget) {
    const formats::ChipReading reading = readText(
        "# a sensor and an EEPROM\n"
        "target 0xa003\n"
        "  read-only 0x00   # CHIP_ID\n"
        "  settle 0x11 bits 0x30 to 2 after 5ms when word 0x10 bits 0x0100 is 1\n"
        "  sine word 0x04 bits 0x0fff mid 2048 amplitude 1000 period 64 every 100ms\n"
        "target 0xa050\n"
        "  eeprom size 256 page 16 write-cycle 3 exchanges\n"
        "target 0xa003\n"
        "  fifo 0x40 1 2 3 then 0xff\n");
    ASSERT_EQ(reading.error, "");
    const auto& targets = reading.description.targets;
    // Three 'target' lines give two targets, because the second 0xa003 continues the first. The
    // counts are asserted, not just expected, since the indexing below would run past the end of a
    // shorter list.
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].addressWord, 0xA003);
    // Three rules from the first 0xa003 block and the fifo from the later one, in the order of the
    // file.
    ASSERT_EQ(targets[0].rules.size(), 4u);
    const formats::ChipRule& settle = targets[0].rules[1];
    EXPECT_EQ(settle.kind, formats::ChipRuleKind::kSettle);
    EXPECT_EQ(settle.line, 4u);
    // The mask 0x30 begins at bit 4, so the value 2 is placed as 2 << 4 = 0x20.
    EXPECT_EQ(settle.field.place(settle.value), 0x20);
    EXPECT_TRUE(settle.delay.byTime);
    // Times are held in nanoseconds: 5 ms is 5000000, and the sine's 100 ms below is 100000000.
    EXPECT_EQ(settle.delay.amount, 5000000u);
    EXPECT_TRUE(settle.when.word);
    // The opposite of place(): the bit under the mask 0x0100 is brought down to bit 0, giving 1.
    EXPECT_EQ(settle.when.take(0x0100), 1u);
    const formats::ChipRule& sine = targets[0].rules[2];
    EXPECT_TRUE(sine.field.word);
    EXPECT_EQ(sine.field.mask, 0x0fff);
    EXPECT_EQ(sine.pace.every, 100000000u);
    // The list before 'then' goes into values, the single number after it into value.
    EXPECT_EQ(targets[0].rules[3].values, (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(targets[0].rules[3].value, 0xffu);
    const formats::ChipEeprom& eeprom = targets[1].eeprom;
    EXPECT_TRUE(eeprom.present);
    EXPECT_EQ(eeprom.size, 256u);
    EXPECT_EQ(eeprom.page, 16u);
    // This cycle is counted in exchanges, so amount is the bare 3 and no time.
    EXPECT_FALSE(eeprom.writeCycle.byTime);
    EXPECT_EQ(eeprom.writeCycle.amount, 3u);
}

// Compares the whole message, so a changed wording or a wrong line number fails the case. The
// later cases cover rules that span lines, where the message has to name the line at fault and,
// for a clash, the earlier line as well.
TEST(ChipDescription, RefusesAMalformedStatementWithItsLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"read-only 0x10\n", ", line 1: 'read-only' before any 'target' line names its target"},
        {"target 0xa003\nreadonly 0x10\n",
         ", line 2: unknown statement 'readonly' (target, read-only, write-only, write-1-clears, "
         "clear-on-read, self-clearing, settle, ramp, sine, square, noise, samples, counter, "
         "fifo, eeprom)"},
        {"target 0x1a003\n", ", line 1: '0x1a003' after 'target' is not a number of 0 to 65535"},
        {"target 0xa003\nread-only 0x10 bits 0x100\n",
         ", line 2: '0x100' after 'bits' is not a number of 0 to 255"},
        {"target 0xa003\nread-only 0x10 bits 0\n",
         ", line 2: 'bits' wants a mask with at least one bit set"},
        {"target 0xa003\nramp 0x10 bits 0x81 from 0 to 1 every 1 read\n",
         ", line 2: 'ramp' wants bits side by side"},
        {"target 0xa003\nsettle 0x11 bits 0x01 to 2 after 1 exchanges when 0x10 is 1\n",
         ", line 2: '2' after 'to' is not a number of 0 to 1"},
        {"target 0xa003\nsettle 0x11 to 1 after soon when 0x10 is 1\n",
         ", line 2: 'soon' after 'after' is neither N exchanges nor a duration (5ms, 250us, 1s)"},
        {"target 0xa003\nsettle 0x11 to 1 after 2 exchanges\n",
         ", line 2: expected 'when' at the end of the line"},
        {"target 0xa003\nramp 0x10 from 9 to 1 every 1 read\n",
         ", line 2: a ramp goes up: 'to' below 'from'"},
        {"target 0xa003\nramp 0x10 from 0 to 9 every 0 reads\n",
         ", line 2: 'every' wants at least 1 read"},
        {"target 0xa003\nsamples 0x10 every 1 read\n", ", line 2: the list holds no value"},
        {"target 0xa003\nfifo 0x10 1 2 then\n",
         ", line 2: expected a number after 'then' at the end of the line"},
        {"target 0xa003\nread-only 0x10 nack please\n",
         ", line 2: unexpected 'please' after the statement"},
        {"target 0xa003\nfifo 0x10 1\nwrite-only 0x10\n",
         ", line 3: register 0x10 already takes those bits from line 2"},
        {"target 0xa050\nread-only 0x100\neeprom size 256 page 16 write-cycle 5ms\n",
         ", line 2: register 0x100 is past the EEPROM's 256 bytes"},
        {"target 0xa050\neeprom size 256 page 16 write-cycle 5ms\nsettle 0x10 to 1 after 1ms when "
         "0x300 is 1\n",
         ", line 3: register 0x300 is past the EEPROM's 256 bytes"},
        {"target 0xa050\neeprom size 256 page 24 write-cycle 5ms\n",
         ", line 2: 'page' wants a page of 1 to 256 bytes that divides the size"},
        {"target 0xa050\neeprom size 256 page 16 write-cycle 5ms\neeprom size 8 page 8 write-cycle "
         "0\n",
         ", line 3: the target is an EEPROM already (line 2)"},
        {"# nothing\n", ", line 1 (the end): no 'target' line in it"},
    };
    for (const Case& c : cases) {
        // Adds the input to a failure's output; the cases share one loop, and its expectations do
        // not stop it.
        SCOPED_TRACE(c.text);
        const formats::ChipReading reading = readText(c.text);
        EXPECT_EQ(reading.error, c.error);
        EXPECT_TRUE(reading.description.targets.empty()) << "nothing of a refused file is given";
    }
    // The length is given because a string made from the bare literal would end at the NUL. It
    // counts 14 bytes for the first line, 14 for the statement, the NUL and the line end.
    const std::string nul("target 0xa003\nread-only 0x10\0\n", 30);
    EXPECT_EQ(readText(nul).error, std::string(", line 2: the line ") + formats::kNulByte);
}

// Goes one past each limit, so both loops run to and including the constant.
TEST(ChipDescription, BoundsTheTargetsAndTheLists) {
    std::string many;
    for (unsigned t = 0; t <= formats::kChipMaxTargets; ++t)
        many += "target " + std::to_string(t) + "\n";
    EXPECT_EQ(readText(many).error, ", line 257: more than 256 targets");
    std::string list = "target 0xa003\nsamples 0x10";
    for (std::size_t v = 0; v <= formats::kChipMaxValues; ++v) list += " 1";
    // The ending completes the statement, so the number of values is all that is left to refuse.
    EXPECT_EQ(readText(list + " every 1 read\n").error,
              ", line 2: more than 65536 values in the list");
}

TEST(ChipDescription, DurationsAreWholeNumbersWithAUnit) {
    struct Case {
        const char* text;
        bool ok;
        std::uint64_t nanoseconds;
    };
    // Case is spelled out in each element because a range-for over a braced list needs the
    // elements to have a type. 3600s is the longest duration taken here and 3601s is refused; "0"
    // passes without a unit while "5" does not.
    for (const Case& c :
         {Case{"0", true, 0}, Case{"5ms", true, 5000000}, Case{"250us", true, 250000},
          Case{"2s", true, 2000000000}, Case{"7ns", true, 7}, Case{"3600s", true, 3600000000000},
          Case{"3601s", false, 0}, Case{"1.5ms", false, 0}, Case{"5", false, 0},
          Case{"ms", false, 0}, Case{"-1ms", false, 0}, Case{"5 ms", false, 0}}) {
        std::uint64_t value = 0;
        EXPECT_EQ(formats::parseSimDuration(c.text, &value), c.ok) << c.text;
        // The value is compared only after a success, so the test asks nothing of the output for
        // refused text.
        if (c.ok) {
            EXPECT_EQ(value, c.nanoseconds) << c.text;
        }
    }
}

}  // namespace
