/*
 * Checks the simulator's records for leaks and misuse, counts its logged calls and opens the board
 * quietly.
 */
#include "sim_test.h"

void expectNoLeakOrMisuse() {
    EXPECT_EQ(sim::openHandleCount(), 0u) << "a board handle leaked";
    EXPECT_EQ(sim::liveDeviceInfoSetCount(), 0u) << "a device-information set leaked";
    for (const std::string& misuse : sim::misuses()) ADD_FAILURE() << "platform misuse: " << misuse;
}

size_t callCount(const std::string& name) {
    size_t n = 0;
    for (const std::string& call : sim::callLog()) n += call == name;
    return n;
}

void SimTest::openBoard() {
    StdoutCapture capture;
    // A failure returns only from this helper; the capture's destructor still restores standard
    // output.
    ASSERT_EQ(Dravo_OpenUsbDevice(), 0);
    capture.text();
}
