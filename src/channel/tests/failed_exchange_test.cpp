// A failed exchange ends the operation at once: the failure result, no later
// request, and whatever was sent or stored before stays. Without an open
// board every first exchange fails.
#include <algorithm>
#include <functional>
#include <iterator>

#include "exchange_expect.h"
#include "sim_test.h"

namespace {

// Fills the result arrays before each call; it differs from every value the board content places
// there, so a stored item shows.
constexpr unsigned char kUntouched = 0xEE;
constexpr unsigned short kUntouchedWord = 0xEEEE;

struct FailureCase {
    const char* name;
    unsigned failingExchange;  // 1-based, counted from the start of the call
    std::function<int()> call;
    int result;
    // Counts the failed exchange too.
    size_t exchangesSent;
    std::function<void()> checkAfter;  // what was stored before the failure
};

// GoogleTest finds this overload by argument-dependent lookup and shows the name instead of the
// object's raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// Filled by the calls of the cases, checked by their checkAfter.
unsigned char bytesRead[4];
unsigned short wordsRead[4];

const unsigned char kBytes[3] = {0x11, 0x22, 0x33};
const unsigned short kWords[3] = {0x1111, 0x2222, 0x3333};

// Gives each register and buffer word its own value, so an item read from the wrong place shows.
// The registers from 0x60 and the buffer word 0x50 are left alone, and the write cases expect to
// find them at 0.
void placeBoardContent() {
    for (uint16_t r = 0; r < 4; ++r) {
        sim::setI2cByte(kTarget, static_cast<uint16_t>(0x10 + r), static_cast<uint8_t>(0xA1 + r));
        sim::setI2cWord(kTarget, static_cast<uint16_t>(0x20 + r),
                        static_cast<uint16_t>(0xB100 + r));
        sim::setBufferWord(static_cast<uint16_t>(0x40 + r), static_cast<uint16_t>(0xC100 + r));
    }
    sim::setBufferWord(0, 0x5A);  // what a buffer move would carry
    std::fill(std::begin(bytesRead), std::end(bytesRead), kUntouched);
    std::fill(std::begin(wordsRead), std::end(wordsRead), kUntouchedWord);
}

// Word transfers count their setup as exchange 1, so failing exchange 3 hits the second word. Byte
// and buffer transfers have no setup, and there exchange 3 is the third item. The word write of no
// items still sends its setup and so can fail.
const FailureCase kFailureCases[] = {
    {"WriteBytesSecondFails", 2, [] { return Dravo_WriteI2C(0x60, 3, kBytes); }, 1, 2,
     [] {
         // Exchange 1 wrote 0x11; exchange 2 failed and a third was never sent, so 0x61 and 0x62
         // stay 0.
         EXPECT_EQ(sim::i2cByte(kTarget, 0x60), 0x11);
         EXPECT_EQ(sim::i2cByte(kTarget, 0x61), 0x00);
         EXPECT_EQ(sim::i2cByte(kTarget, 0x62), 0x00);
     }},
    {"ReadBytesThirdFails", 3, [] { return Dravo_ReadI2C(0x10, 4, bytesRead); }, 1, 3,
     [] {
         EXPECT_EQ(bytesRead[0], 0xA1);
         EXPECT_EQ(bytesRead[1], 0xA2);
         EXPECT_EQ(bytesRead[2], kUntouched);
         EXPECT_EQ(bytesRead[3], kUntouched);
     }},
    {"WriteWordsSetupFails", 1, [] { return Dravo_WriteI2CWord(0x60, 2, kWords); }, 1, 1,
     [] { EXPECT_EQ(sim::i2cWord(kTarget, 0x60), 0); }},
    {"WriteWordsSecondWordFails", 3, [] { return Dravo_WriteI2CWord(0x60, 3, kWords); }, 1, 3,
     [] {
         // The setup and the first word got through before exchange 3 failed.
         EXPECT_EQ(sim::i2cWord(kTarget, 0x60), 0x1111);
         EXPECT_EQ(sim::i2cWord(kTarget, 0x61), 0);
         EXPECT_EQ(sim::i2cWord(kTarget, 0x62), 0);
     }},
    {"WriteWordsCountZeroResultIsTheSetups", 1, [] { return Dravo_WriteI2CWord(0x60, 0, kWords); },
     1, 1, nullptr},
    {"ReadWordsSetupFails", 1, [] { return Dravo_ReadI2CWord(0x20, 2, wordsRead); }, 1, 1,
     [] {
         EXPECT_EQ(wordsRead[0], kUntouchedWord);
         EXPECT_EQ(wordsRead[1], kUntouchedWord);
     }},
    {"ReadWordsSecondWordFails", 3, [] { return Dravo_ReadI2CWord(0x20, 3, wordsRead); }, 1, 3,
     [] {
         EXPECT_EQ(wordsRead[0], 0xB100);
         EXPECT_EQ(wordsRead[1], kUntouchedWord);
         EXPECT_EQ(wordsRead[2], kUntouchedWord);
     }},
    {"ReadBufferThirdFails", 3, [] { return Dravo_Read_Word_FromBuffer(0x40, 4, wordsRead); }, 1, 3,
     [] {
         EXPECT_EQ(wordsRead[0], 0xC100);
         EXPECT_EQ(wordsRead[1], 0xC101);
         EXPECT_EQ(wordsRead[2], kUntouchedWord);
         EXPECT_EQ(wordsRead[3], kUntouchedWord);
     }},
    {"SetHwAddress", 1, [] { return Dravo_SetI2CHWAddress(); }, 1, 1,
     [] { EXPECT_EQ(sim::lastHwAddress(), 0); }},
    {"WritePort", 1, [] { return Dravo_WritePort(3, 0x77); }, 1, 1,
     [] { EXPECT_EQ(sim::port(3), 0); }},
    {"ReadPortGivesMinusOne", 1, [] { return Dravo_ReadPort(3); }, -1, 1, nullptr},
    {"WriteBufferWord", 1, [] { return Dravo_Write_Word_ToBuffer(0x50, 0x1234); }, 1, 1,
     [] { EXPECT_EQ(sim::bufferWord(0x50), 0); }},
    {"WriteI2cFromBuffer", 1, [] { return Dravo_Write_I2C_FromBuffer(0x70, 1); }, 1, 1,
     [] { EXPECT_EQ(sim::i2cByte(kTarget, 0x70), 0); }},
    {"ReadI2cToBuffer", 1, [] { return Dravo_Read_I2C_ToBuffer(0x10, 1); }, 1, 1,
     [] { EXPECT_EQ(sim::bufferWord(0), 0x5A); }},
    {"WriteSpiDword", 1, [] { return Dravo_Write_SPI_DWORD(0x12340050u); }, 1, 1,
     [] { EXPECT_EQ(sim::spiRegister(5), 0x99u); }},
    {"ReadSpiDwordGivesOne", 1, [] { return Dravo_Read_SPI_DWORD(5); }, 1, 1, nullptr},
};

class FailedExchange : public SimTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedExchange, EndsTheOperationKeepingWhatCameBefore) {
    const FailureCase& c = GetParam();
    openBoard();
    // Written straight into the simulator, so it adds nothing to the recorded exchanges.
    placeBoardContent();
    sim::setSpiRegister(5, 0x99);  // a read that got through would not give 1
    // Armed just before the call, whose first exchange is number 1.
    sim::failExchange(c.failingExchange);
    EXPECT_EQ(c.call(), c.result);
    const auto& sent = sim::exchanges();
    // In each row this equals failingExchange: the failed request is the last one sent.
    ASSERT_EQ(sent.size(), c.exchangesSent);
    // The index starts at 0 and failingExchange at 1, hence i + 1.
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(sent[i].succeeded, i + 1 != c.failingExchange);
    // An empty std::function, from a nullptr row, converts to false; calling it would throw.
    if (c.checkAfter) c.checkAfter();
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, FailedExchange, ::testing::ValuesIn(kFailureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                             // GoogleTest takes letters, digits and underscores in such names, and
                             // they must be unique within the suite.
                             return std::string(info.param.name);
                         });

// With no board open every operation's first exchange goes to the invalid
// handle and fails; byte transfers of no items send nothing and succeed.
struct NotConnectedCase {
    const char* name;
    std::function<int()> call;
    int result;
    // This is 1 for the word transfers too: the setup fails and no word follows.
    size_t exchangesSent;
};

void PrintTo(const NotConnectedCase& c, std::ostream* os) { *os << c.name; }

// Word transfers have no row with a count of zero here: they would send the setup and fail, unlike
// the buffer read, whose loop never runs.
const NotConnectedCase kNotConnectedCases[] = {
    {"SetHwAddress", [] { return Dravo_SetI2CHWAddress(); }, 1, 1},
    {"WriteBytes", [] { return Dravo_WriteI2C(0x10, 3, kBytes); }, 1, 1},
    {"ReadBytes", [] { return Dravo_ReadI2C(0x10, 2, bytesRead); }, 1, 1},
    {"WriteWordsSendSetupOnly", [] { return Dravo_WriteI2CWord(0x10, 2, kWords); }, 1, 1},
    {"ReadWordsSendSetupOnly", [] { return Dravo_ReadI2CWord(0x10, 2, wordsRead); }, 1, 1},
    {"WriteBytesCountZero", [] { return Dravo_WriteI2C(0x10, 0, kBytes); }, 0, 0},
    {"ReadBytesCountZero", [] { return Dravo_ReadI2C(0x10, 0, bytesRead); }, 0, 0},
    {"ReadBufferCountZero", [] { return Dravo_Read_Word_FromBuffer(0, 0, wordsRead); }, 0, 0},
    {"WritePort", [] { return Dravo_WritePort(1, 2); }, 1, 1},
    {"ReadPort", [] { return Dravo_ReadPort(1); }, -1, 1},
    {"WriteBufferWord", [] { return Dravo_Write_Word_ToBuffer(1, 2); }, 1, 1},
    {"ReadBuffer", [] { return Dravo_Read_Word_FromBuffer(0, 2, wordsRead); }, 1, 1},
    {"WriteI2cFromBuffer", [] { return Dravo_Write_I2C_FromBuffer(1, 2); }, 1, 1},
    {"ReadI2cToBuffer", [] { return Dravo_Read_I2C_ToBuffer(1, 2); }, 1, 1},
    {"WriteSpiDword", [] { return Dravo_Write_SPI_DWORD(1); }, 1, 1},
    {"ReadSpiDword", [] { return Dravo_Read_SPI_DWORD(1); }, 1, 1},
};

class NotConnected : public SimTest, public ::testing::WithParamInterface<NotConnectedCase> {};

TEST_P(NotConnected, FirstExchangeFailsOnTheInvalidHandle) {
    const NotConnectedCase& c = GetParam();
    // No board is opened first. The content is placed for its filling of the result arrays, which
    // the last two checks read.
    placeBoardContent();
    EXPECT_EQ(c.call(), c.result);
    const auto& sent = sim::exchanges();
    ASSERT_EQ(sent.size(), c.exchangesSent);
    for (const sim::ExchangeRecord& e : sent) {
        // The operations don't check for an open board first; the request is issued on the invalid
        // handle and recorded by the simulator like any other.
        EXPECT_EQ(e.handle, INVALID_HANDLE_VALUE);
        EXPECT_FALSE(e.succeeded);
    }
    // The first element is enough, since reads store from the front and stop at the first failure.
    EXPECT_EQ(bytesRead[0], kUntouched);
    EXPECT_EQ(wordsRead[0], kUntouchedWord);
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, NotConnected, ::testing::ValuesIn(kNotConnectedCases),
                         [](const ::testing::TestParamInfo<NotConnectedCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
