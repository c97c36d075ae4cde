/*
 * Writes three bytes to consecutive I2C registers and reads them back on the simulated board,
 * expecting six exchanges, one per byte each way, and checking the first one's bytes.
 */
#include "sim_test.h"

using ChannelSmoke = SimTest;

TEST_F(ChannelSmoke, WriteThenReadBackBytes) {
    openBoard();
    const unsigned char out[3] = {0x11, 0x22, 0x33};
    ASSERT_EQ(Dravo_WriteI2C(0x10, 3, out), 0);
    unsigned char in[3] = {};
    ASSERT_EQ(Dravo_ReadI2C(0x10, 3, in), 0);
    EXPECT_EQ(in[0], 0x11);
    EXPECT_EQ(in[2], 0x33);
    ASSERT_EQ(sim::exchanges().size(), 6u);
    const auto& first = sim::exchanges()[0];
    EXPECT_EQ(first.input[0], 0x93);
    EXPECT_EQ(first.input[2], 0x11);
    EXPECT_EQ(first.input[3], 0xA0);
    EXPECT_EQ(first.input[4], 0x10);
}
