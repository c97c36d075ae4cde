// The module state at load, seen through the exports. The exports cannot
// put the state back, so these cases run in a test program of their own,
// and none of them changes the state (no open succeeds, no address is set):
// they hold in any order.
#include <string>

#include "sim_test.h"

namespace {

class LoadValues : public ::testing::Test {
protected:
    void SetUp() override {
        sim::reset();
        sim::setRecording(true);
    }
    void TearDown() override { expectNoLeakOrMisuse(); }

    static std::string valueAndIndex(const sim::ExchangeRecord& e) {
        char text[16];
        std::snprintf(text, sizeof text, "%02X %02X %02X %02X", e.input[2], e.input[3], e.input[4],
                      e.input[5]);
        return text;
    }
};

TEST_F(LoadValues, HardwareAddressIsZeroAndNoBoardIsOpen) {
    EXPECT_EQ(Dravo_SetI2CHWAddress(), 1);
    ASSERT_EQ(sim::exchanges().size(), 1u);
    EXPECT_EQ(sim::exchanges()[0].handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(valueAndIndex(sim::exchanges()[0]), "00 00 00 00");
}

TEST_F(LoadValues, DeviceAddressIsThree) {
    unsigned char data[2] = {0x5A, 0x5A};
    EXPECT_EQ(Dravo_ReadI2C(0x10, 2, data), 1);
    ASSERT_EQ(sim::exchanges().size(), 1u);
    // The I2C address word: hardware address 0 above device address 3.
    EXPECT_EQ(valueAndIndex(sim::exchanges()[0]), "03 00 10 00");
    EXPECT_EQ(data[0], 0x5A);

    const unsigned short words[1] = {0x1234};
    EXPECT_EQ(Dravo_WriteI2CWord(0x20, 1, words), 1);
    ASSERT_EQ(sim::exchanges().size(), 2u);
    EXPECT_EQ(valueAndIndex(sim::exchanges()[1]), "03 00 00 00");
}

TEST_F(LoadValues, CloseWithNoOpenSinceLoadDoesNothing) {
    EXPECT_EQ(Dravo_CloseUsbDevice(), 1);
    EXPECT_TRUE(sim::callLog().empty());
}

TEST_F(LoadValues, ExportedVariableIsZero) { EXPECT_EQ(nBrelDravo, 0); }

TEST_F(LoadValues, DeviceNameIsEmpty) {
    sim::clearInterfaces();
    StdoutCapture capture;
    EXPECT_EQ(Dravo_OpenUsbDevice(), 1);
    EXPECT_EQ(capture.text(), "Failed to open () = 259");
    // The failed open left the hardware address as it was.
    Dravo_SetI2CHWAddress();
    ASSERT_FALSE(sim::exchanges().empty());
    EXPECT_EQ(valueAndIndex(sim::exchanges().back()), "00 00 00 00");
}

}  // namespace
