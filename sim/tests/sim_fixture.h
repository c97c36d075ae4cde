// Tests of the simulator itself: a fresh state before and after each case
// (cases here break the platform's contract on purpose).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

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

// A file in the test's working directory, removed at the end.
class ImageFile {
public:
    ImageFile(const std::string& name, const std::string& text) : path_(name) {
        std::ofstream(path_, std::ios::binary) << text;
    }
    ~ImageFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};
