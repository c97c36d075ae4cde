// The read-back buffer is zeroed before every exchange, so when the driver
// succeeds with fewer bytes than asked the bytes it did not write read as 0,
// never as what an earlier exchange or the stack left there. An exchange
// that delivers nothing still counts as a success.
#include <functional>

#include "exchange_expect.h"
#include "sim_test.h"

namespace {

// Leaves a pattern on the stack where the next call's buffers will lie, so
// a read that kept stale bytes would show them.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
void dirtyStack() {
    volatile unsigned char junk[4096];
    for (size_t i = 0; i < sizeof junk; ++i) junk[i] = 0xA5;
}

struct ShortCase {
    const char* name;
    std::function<void()> placeOnBoard;
    unsigned shortExchange;  // 1-based within the call
    DWORD delivered;
    std::function<int64_t()> read;  // the value that takes the short reply
    int64_t expected;
};

void PrintTo(const ShortCase& c, std::ostream* os) { *os << c.name; }

const ShortCase kShortCases[] = {
    // In the loops the buffer was filled by the item before.
    {"ByteAfterFullByte",
     [] {
         sim::setI2cByte(kTarget, 0x10, 0xAB);
         sim::setI2cByte(kTarget, 0x11, 0xCD);
     },
     2, 0,
     [] {
         unsigned char data[2] = {0x11, 0x11};
         EXPECT_EQ(Dravo_ReadI2C(0x10, 2, data), 0);
         EXPECT_EQ(data[0], 0xAB);
         return int64_t{data[1]};
     },
     0x00},
    {"WordAfterFullWord",
     [] {
         sim::setI2cWord(kTarget, 0x20, 0xFFFF);
         sim::setI2cWord(kTarget, 0x21, 0xFFFF);
     },
     3, 1,  // the setup, word 0, then word 1 short
     [] {
         unsigned short words[2] = {0x1111, 0x1111};
         EXPECT_EQ(Dravo_ReadI2CWord(0x20, 2, words), 0);
         EXPECT_EQ(words[0], 0xFFFF);
         return int64_t{words[1]};
     },
     0x00FF},
    {"BufferWordOneByte",
     [] {
         sim::setBufferWord(0, 0xBEEF);
         sim::setBufferWord(1, 0xBEEF);
     },
     2, 1,
     [] {
         unsigned short words[2] = {0x1111, 0x1111};
         EXPECT_EQ(Dravo_Read_Word_FromBuffer(0, 2, words), 0);
         EXPECT_EQ(words[0], 0xBEEF);
         return int64_t{words[1]};
     },
     0x00EF},
    {"BufferWordNothing",
     [] {
         sim::setBufferWord(0, 0xBEEF);
         sim::setBufferWord(1, 0xBEEF);
     },
     2, 0,
     [] {
         unsigned short words[2] = {0x1111, 0x1111};
         EXPECT_EQ(Dravo_Read_Word_FromBuffer(0, 2, words), 0);
         return int64_t{words[1]};
     },
     0x0000},
    // Single reads: the buffer is fresh on the stack.
    {"PortNothing", [] { sim::setPort(4, 0xFF); }, 1, 0,
     [] {
         dirtyStack();
         return int64_t{Dravo_ReadPort(4)};
     },
     0},
    {"SpiTwoBytes", [] { sim::setSpiRegister(5, 0xAABBCCDDu); }, 1, 2,
     [] {
         dirtyStack();
         return int64_t{Dravo_Read_SPI_DWORD(5)};
     },
     0xCCDD},
    {"SpiNothing", [] { sim::setSpiRegister(5, 0xAABBCCDDu); }, 1, 0,
     [] {
         dirtyStack();
         return int64_t{Dravo_Read_SPI_DWORD(5)};
     },
     0},
};

class ShortReadBack : public SimTest, public ::testing::WithParamInterface<ShortCase> {};

TEST_P(ShortReadBack, GivesZerosForTheBytesNotDelivered) {
    const ShortCase& c = GetParam();
    openBoard();
    c.placeOnBoard();
    sim::shortenExchange(c.shortExchange, c.delivered);
    EXPECT_EQ(c.read(), c.expected);
    ASSERT_GE(sim::exchanges().size(), c.shortExchange);
    const sim::ExchangeRecord& shortOne = sim::exchanges()[c.shortExchange - 1];
    EXPECT_TRUE(shortOne.succeeded);
    EXPECT_EQ(shortOne.bytesReturned, c.delivered);
}

INSTANTIATE_TEST_SUITE_P(EveryRead, ShortReadBack, ::testing::ValuesIn(kShortCases),
                         [](const ::testing::TestParamInfo<ShortCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
