// Tests of the simulator itself: a fresh state before and after each case
// (cases here break the platform's contract on purpose).
#pragma once

#include <gtest/gtest.h>

#include "image_file.h"
#include "sim/entry_points.h"
#include "sim/simulator.h"

class SimulatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        sim::reset();
        sim::setRecording(true);  // the cases read the records
    }
    void TearDown() override { sim::reset(); }

    // A handle on the default board of the debug class.
    static HANDLE openDefaultBoard() {
        return simCreateFileA(sim::boardDevicePath(sim::kDebugBoardClass).c_str(),
                              GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    }
};
