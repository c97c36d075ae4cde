// The two I2C addresses in the module state: what the setter stores, what
// an open does to them, and where each travels.
#include "sim_test.h"

namespace {

using I2cAddresses = SimTest;

uint16_t sentValue(const sim::ExchangeRecord& e) {
    return static_cast<uint16_t>(e.input[2] | (e.input[3] << 8));
}

TEST_F(I2cAddresses, SetterStoresWithoutSendingAndNeedsNoBoard) {
    const int deviceAddress = 0x1FF;  // only the low 8 bits are kept
    EXPECT_EQ(Dravo_SetI2CDeviceAddress(0x1A0, static_cast<unsigned char>(deviceAddress)), 0);
    EXPECT_TRUE(sim::exchanges().empty());
    EXPECT_TRUE(sim::callLog().empty());

    // Not connected, so these fail, but they show what is stored.
    EXPECT_EQ(Dravo_SetI2CHWAddress(), 1);
    unsigned char byte;
    EXPECT_EQ(Dravo_ReadI2C(0, 1, &byte), 1);
    ASSERT_EQ(sim::exchanges().size(), 2u);
    EXPECT_EQ(sentValue(sim::exchanges()[0]), 0x01A0);  // whole low 16 bits
    EXPECT_EQ(sentValue(sim::exchanges()[1]), 0xA0FF);  // low byte above the device address
}

TEST_F(I2cAddresses, OpenResetsTheHardwareAddressAndKeepsTheDeviceAddress) {
    Dravo_SetI2CDeviceAddress(0x1B0, 0x44);
    sim::addI2cTarget(0xA044);
    openBoard();
    EXPECT_EQ(Dravo_SetI2CHWAddress(), 0);
    unsigned char byte;
    EXPECT_EQ(Dravo_ReadI2C(0, 1, &byte), 0);
    ASSERT_EQ(sim::exchanges().size(), 2u);
    EXPECT_EQ(sentValue(sim::exchanges()[0]), 0x00A0);
    EXPECT_EQ(sentValue(sim::exchanges()[1]), 0xA044);
    EXPECT_EQ(sim::lastHwAddress(), 0x00A0);
}

TEST_F(I2cAddresses, NothingIsSentUnasked) {
    // Not even the hardware address after an open.
    openBoard();
    EXPECT_TRUE(sim::exchanges().empty());
}

}  // namespace
