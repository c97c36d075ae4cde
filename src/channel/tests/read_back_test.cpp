// What the reads make of the bytes the board sends back: little-endian words
// and double words, bytes zero-extended, and the one result that collides
// with the failure result.
#include <functional>

#include "exchange_expect.h"
#include "sim_test.h"

namespace {

struct ReadBackCase {
    const char* name;
    std::function<void()> placeOnBoard;
    std::function<int64_t()> read;  // the result or the value stored, as the case says
    int64_t expected;
    DWORD bytesDelivered;  // what the board's reply to the read carried
};

void PrintTo(const ReadBackCase& c, std::ostream* os) { *os << c.name; }

const ReadBackCase kReadBackCases[] = {
    {"ByteRegister", [] { sim::setI2cByte(kTarget, 0x10, 0xAB); },
     [] {
         unsigned char data[1] = {0};
         EXPECT_EQ(Dravo_ReadI2C(0x10, 1, data), 0);
         return int64_t{data[0]};
     },
     0xAB, 1},
    {"WordRegisterLowByteFirst", [] { sim::setI2cWord(kTarget, 0x20, 0x1234); },
     [] {
         unsigned short words[1] = {0};
         EXPECT_EQ(Dravo_ReadI2CWord(0x20, 1, words), 0);
         return int64_t{words[0]};
     },
     0x1234, 2},
    {"BufferWordLowByteFirst", [] { sim::setBufferWord(0x40, 0x1234); },
     [] {
         unsigned short words[1] = {0};
         EXPECT_EQ(Dravo_Read_Word_FromBuffer(0x40, 1, words), 0);
         return int64_t{words[0]};
     },
     0x1234, 2},
    {"PortByteFfIs255", [] { sim::setPort(9, 0xFF); }, [] { return int64_t{Dravo_ReadPort(9)}; },
     255, 1},
    {"SpiDwordLowByteFirst", [] { sim::setSpiRegister(5, 0x12345678u); },
     [] { return int64_t{Dravo_Read_SPI_DWORD(5)}; }, 0x12345678, 4},
    {"SpiDwordAllThirtyTwoBits", [] { sim::setSpiRegister(6, 0x80000001u); },
     [] { return int64_t{Dravo_Read_SPI_DWORD(6)}; }, int64_t{static_cast<int32_t>(0x80000001u)},
     4},
    // A register reading 1 gives the failure result; callers cannot tell them apart.
    {"SpiRegisterReadingOneLooksLikeFailure", [] { sim::setSpiRegister(7, 1); },
     [] { return int64_t{Dravo_Read_SPI_DWORD(7)}; }, 1, 4},
};

class ReadBack : public SimTest, public ::testing::WithParamInterface<ReadBackCase> {};

TEST_P(ReadBack, IsDecodedLittleEndian) {
    const ReadBackCase& c = GetParam();
    openBoard();
    c.placeOnBoard();
    EXPECT_EQ(c.read(), c.expected);
    ASSERT_FALSE(sim::exchanges().empty());
    EXPECT_EQ(sim::exchanges().back().bytesReturned, c.bytesDelivered);
}

INSTANTIATE_TEST_SUITE_P(EveryRead, ReadBack, ::testing::ValuesIn(kReadBackCases),
                         [](const ::testing::TestParamInfo<ReadBackCase>& info) {
                             return std::string(info.param.name);
                         });

// End to end on the simulated board: what a host writes it reads back.
using RoundTrip = SimTest;

TEST_F(RoundTrip, WhatIsWrittenReadsBack) {
    openBoard();
    const unsigned char bytes[3] = {0x11, 0x22, 0x33};
    ASSERT_EQ(Dravo_WriteI2C(0x10, 3, bytes), 0);
    unsigned char readBytes[3] = {};
    ASSERT_EQ(Dravo_ReadI2C(0x10, 3, readBytes), 0);
    EXPECT_EQ(std::vector<unsigned char>(readBytes, readBytes + 3),
              std::vector<unsigned char>(bytes, bytes + 3));

    const unsigned short words[2] = {0xBEEF, 0x0102};
    ASSERT_EQ(Dravo_WriteI2CWord(0x30, 2, words), 0);
    unsigned short readWords[2] = {};
    ASSERT_EQ(Dravo_ReadI2CWord(0x30, 2, readWords), 0);
    EXPECT_EQ(readWords[0], 0xBEEF);
    EXPECT_EQ(readWords[1], 0x0102);

    ASSERT_EQ(Dravo_WritePort(0x300, 0x5A), 0);
    EXPECT_EQ(Dravo_ReadPort(0x300), 0x5A);

    ASSERT_EQ(Dravo_Write_Word_ToBuffer(0, 0x00C3), 0);
    ASSERT_EQ(Dravo_Write_Word_ToBuffer(1, 0x00C4), 0);
    unsigned short buffer[2] = {};
    ASSERT_EQ(Dravo_Read_Word_FromBuffer(0, 2, buffer), 0);
    EXPECT_EQ(buffer[0], 0x00C3);
    EXPECT_EQ(buffer[1], 0x00C4);

    // Registers 0x50 and 0x51 from buffer words 0 and 1, then back.
    ASSERT_EQ(Dravo_Write_I2C_FromBuffer(0x50, 2), 0);
    EXPECT_EQ(sim::i2cByte(kTarget, 0x50), 0xC3);
    EXPECT_EQ(sim::i2cByte(kTarget, 0x51), 0xC4);
    ASSERT_EQ(Dravo_Read_I2C_ToBuffer(0x10, 1), 0);
    EXPECT_EQ(sim::bufferWord(0), 0x11);

    // SPI: register 5 (bits 4-15), data in bits 16-31.
    ASSERT_EQ(Dravo_Write_SPI_DWORD(0xCAFE0050u), 0);
    EXPECT_EQ(Dravo_Read_SPI_DWORD(5), 0xCAFE);
}

}  // namespace
