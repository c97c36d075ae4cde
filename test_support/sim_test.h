// Fixture for tests of the library on the simulated board: a known simulator
// state before each case, and after it no leaked handle or set and no misuse
// of the platform.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "BrelDravo.h"
#include "sim/simulator.h"

class SimTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dravo_CloseUsbDevice();  // the module state outlives cases
        sim::reset();
    }

    void TearDown() override {
        Dravo_CloseUsbDevice();
        EXPECT_EQ(sim::openHandleCount(), 0u) << "a board handle leaked";
        EXPECT_EQ(sim::liveDeviceInfoSetCount(), 0u) << "a device-information set leaked";
        for (const std::string& misuse : sim::misuses()) ADD_FAILURE() << "platform misuse: " << misuse;
    }

    // Opens the default board, swallowing its connection lines.
    static void openBoard();
};

// Captures what the process writes to standard output between construction
// and text().
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    std::string text();  // ends the capture; everything written since construction

private:
    int savedFd_ = -1;
    std::FILE* file_ = nullptr;
    std::string text_;
    bool done_ = false;
};
