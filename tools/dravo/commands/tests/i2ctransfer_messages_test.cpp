// i2ctransfer's message words: the messages they are, the register request
// the board makes of them, and each line it cannot send, with its reason.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/arguments.h"
#include "commands/i2ctransfer_messages.h"

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

// Joins the words with single spaces, so a failed expectation shows its case as it would be typed.
// An empty list gives an empty string.
std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

// The parser gets one flat list of words. A write takes as many words after it as its LENGTH says,
// so w2 consumes 0x00 and 0x10, and r16 is then read as the next description. A read consumes
// none.
TEST(I2cMessages, EachDescTakesItsBytesAndTheAddressBeforeIt) {
    const std::vector<dravo::I2cMessage> messages =
        dravo::parseI2cMessages({"w2@0x50", "0x00", "0x10", "r16", "r0x2@81"});
    // An assertion that ends the test here, since the lines below index up to messages[2].
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_FALSE(messages[0].read);
    EXPECT_EQ(messages[0].address, 0x50u);
    EXPECT_EQ(messages[0].length, 2u);
    EXPECT_THAT(messages[0].data, ElementsAreArray({0x00, 0x10}));
    // The description is kept as typed because the refusals quote it, as in "incomplete message
    // w2@0x50".
    EXPECT_EQ(messages[0].desc, "w2@0x50");
    EXPECT_TRUE(messages[1].read);
    EXPECT_EQ(messages[1].address, 0x50u);  // the one before
    EXPECT_EQ(messages[1].length, 16u);
    // A read carries its length only; its data stays empty.
    EXPECT_TRUE(messages[1].data.empty());
    EXPECT_EQ(messages[2].address, 81u);  // its own, in decimal
    EXPECT_EQ(messages[2].length, 2u);    // LENGTH in hex
}

// One accepted line and the register request expected of it. The chip comes last because it has a
// default: only the cases for another address spell it out.
struct Served {
    std::vector<std::string> words;
    bool read;
    std::uint16_t first;
    std::size_t count;
    std::vector<std::uint8_t> values;
    std::uint8_t chip = 0x50;
};

// What a write's bytes mean depends on what follows. Before a read they are all register address,
// so w2 with 0x01 0x02 then r1 reads register 0x0102. With no read after it, the first byte is the
// register and the rest are data, so w3 with 0x10 1 2 writes two values from 0x10.
TEST(I2cTransferShapes, RegisterShapedMessagesAreTheirRegisterRequest) {
    // For a read the count is the read's LENGTH and the values stay empty. For a lone write it is
    // LENGTH less the register byte: w17 gives 16 values, and 0xff- counts them down from 0xff to
    // 0xf0.
    const std::vector<Served> cases = {
        {{"w1@0x50", "0x64", "r8"}, true, 0x64, 8, {}},
        {{"w1@0x50", "0x64", "r8@0x50"}, true, 0x64, 8, {}},
        // Two address bytes: a 16-bit register, high byte first.
        {{"w2@0x50", "0x00", "0x10", "r16"}, true, 0x0010, 16, {}},
        {{"w2@0x50", "0x01", "0x02", "r1"}, true, 0x0102, 1, {}},
        {{"w2@0x50", "0xff", "0xf0", "r16"}, true, 0xfff0, 16, {}},
        {{"w1@0x7f", "0", "r1"}, true, 0, 1, {}, 0x7f},
        // A write alone: the register, then its data, the fills wrapping at a byte.
        {{"w17@0x50", "0x42", "0xff-"},
         false,
         0x42,
         16,
         {0xff, 0xfe, 0xfd, 0xfc, 0xfb, 0xfa, 0xf9, 0xf8, 0xf7, 0xf6, 0xf5, 0xf4, 0xf3, 0xf2, 0xf1,
          0xf0}},
        {{"w4@0x50", "0x10", "0xfe+"}, false, 0x10, 3, {0xfe, 0xff, 0x00}},
        {{"w4@0x50", "0x10", "1", "0x01-"}, false, 0x10, 3, {0x01, 0x01, 0x00}},
        {{"w5@0x50", "0", "7="}, false, 0, 4, {7, 7, 7, 7}},
        {{"w3@0x50", "0x10", "1", "2"}, false, 0x10, 2, {1, 2}},
        // A suffix on the message's last byte fills nothing.
        {{"w2@0x03", "0x10", "0x05-"}, false, 0x10, 1, {5}, 0x03},
        {{"w3@80", "16", "0x7f+"}, false, 0x10, 2, {0x7f, 0x80}, 80},
        {{"w0x2@0x50", "0", "1"}, false, 0, 1, {1}},
    };
    // All the cases share one test body, so each expectation prints its words to tell which case
    // failed.
    for (const Served& c : cases) {
        const dravo::RegisterTransfer transfer =
            dravo::registerTransfer(dravo::parseI2cMessages(c.words));
        EXPECT_EQ(transfer.chip, c.chip) << joined(c.words);
        EXPECT_EQ(transfer.read, c.read) << joined(c.words);
        EXPECT_EQ(transfer.first, c.first) << joined(c.words);
        EXPECT_EQ(transfer.count, c.count) << joined(c.words);
        EXPECT_THAT(transfer.values, ElementsAreArray(c.values)) << joined(c.words);
    }
}

// One line that must be refused, and a part of the reason it must give.
struct Refused {
    std::vector<std::string> words;
    std::string message;
};

// A refusal may come from either stage: the parser for words it cannot read, or registerTransfer
// for messages that parse but fit no register request. Both throw UsageError, so one table serves
// for both.
TEST(I2cTransferShapes, WhatTheBoardCannotSendIsAUsageErrorWithItsReason) {
    // The last case is about the end of the register range: two values from 0xffff would need
    // register 0x10000.
    const std::vector<Refused> cases = {
        // The words themselves.
        {{}, "missing DESC"},
        {{"x8@0x50"}, "invalid message description 'x8@0x50': {r|w}LENGTH[@address]"},
        {{"w@0x50"}, "invalid message description 'w@0x50': LENGTH is not a number"},
        {{"r8=@0x50"}, "invalid message description 'r8=@0x50': LENGTH is not a number"},
        {{"w65536@0x50"}, "invalid message description 'w65536@0x50': LENGTH out of range"},
        {{"w1", "0"}, "missing address in 'w1': the first message names its target"},
        {{"w1@0x400", "0"}, "address out of range: 0x400"},
        {{"w1@zz", "0"}, "address is not a number: 'zz'"},
        {{"w1@0x50", "0x100"}, "DATA out of range: 0x100"},
        {{"w1@0x50", "x"}, "DATA is not a number: 'x'"},
        {{"w2@0x50", "0x10"},
         "incomplete message w2@0x50: 1 of its 2 bytes given (end the last one with =, + or - "
         "to fill the rest)"},
        {{"w2@0x50", "0x10", "1", "2"}, "invalid message description '2'"},
        {{"r1@0x50", "0"}, "invalid message description '0'"},
        {{"w2@0x50", "0x10", "1p"},
         "DATA '1p' of w2@0x50: dravo does not make i2ctransfer's pseudo-random bytes (p)"},
        // Messages of a shape the board's register requests do not have.
        {{"r8@0x50"},
         "a read with no register address written first (r8@0x50) is not available: the board "
         "reads a register by its address"},
        {{"r1@0x50", "w1", "0"}, "a read with no register address written first (r1@0x50)"},
        {{"w1@0x50", "0x10"},
         "a write of the register address alone (w1@0x50, no read after it) is not available"},
        {{"w0@0x50"},
         "a write of no bytes (w0@0x50) is not available: the board has no quick write"},
        {{"w1@0x50", "0", "r2@0x51"},
         "messages to several targets (0x50 and 0x51) are not available: the board's register "
         "requests address one target"},
        {{"w1@0x150", "0", "r2"},
         "the 10-bit address 0x150 (w1@0x150) is not available: the board sends 7-bit device "
         "addresses"},
        {{"w1@0x50", "0", "r1", "r1"}, "3 messages in one transfer are not available"},
        {{"w2@0x50", "0", "1", "w2", "1", "2"}, "a write after a write in one transfer"},
        {{"w3@0x50", "0", "1", "2", "r1"},
         "a write of 3 bytes before a read (w3@0x50) is not available: the write before a read "
         "holds the register address: one byte, or two (high byte first)"},
        {{"w1@0x50", "0", "r0"}, "a read of no bytes (r0) is not available"},
        {{"w2@0x50", "0xff", "0xff", "r2"}, "2 values from register 0xffff run past 0xffff"},
    };
    for (const Refused& c : cases) {
        try {
            // The result is dropped, because only the exception matters here.
            dravo::registerTransfer(dravo::parseI2cMessages(c.words));
            // Reached only when nothing was thrown. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << joined(c.words) << ": taken";
        } catch (const dravo::UsageError& error) {
            // A substring is enough, which lets some cases above hold only the start of a long
            // message.
            EXPECT_THAT(error.what(), HasSubstr(c.message)) << joined(c.words);
        }
    }
}

}  // namespace
