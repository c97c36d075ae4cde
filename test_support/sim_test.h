// Fixture for tests of the library on the simulated board: a known simulator
// state before each case, and after it no leaked handle or set and no misuse
// of the platform.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "BrelDravo.h"
#include "sim/simulator.h"
#include "stdout_capture.h"

// Fails the running test for every board handle or device-information set
// still open and for every call that broke the platform's contract.
void expectNoLeakOrMisuse();

// How often the platform call `name` appears in the simulator's call log.
size_t callCount(const std::string& name);

class SimTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The module state outlives cases: no board open, the I2C addresses
        // at their load values (hardware 0, device 3).
        Dravo_CloseUsbDevice();
        Dravo_SetI2CDeviceAddress(0, 3);
        sim::reset();
        sim::setRecording(true);  // the cases read the records
    }

    void TearDown() override {
        Dravo_CloseUsbDevice();
        expectNoLeakOrMisuse();
    }

    // Opens the default board, swallowing its connection lines.
    static void openBoard();
};
