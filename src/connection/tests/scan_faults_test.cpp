// The scan where the platform misbehaves or hands over more than the
// buffers hold: device paths too long for completeDeviceName, detail sizes
// too small for the record, a class list that cannot be made, and
// enumeration errors that never end. The scan always ends, the set is
// destroyed whenever it was made, and no buffer is overrun.
#include <ostream>
#include <string>
#include <vector>

#include "board_class.h"
#include "connection/board_interface.h"
#include "sim_test.h"

namespace {

std::string openAndCapture(int expectedResult) {
    StdoutCapture capture;
    EXPECT_EQ(Dravo_OpenUsbDevice(), expectedResult);
    return capture.text();
}

// A device path of exactly `length` characters.
std::string pathOfLength(size_t length) {
    std::string path = "\\\\?\\usb#vid_0b1a&pid_d7a0#";
    path.resize(length, 'p');
    path.back() = 'Z';  // shows whether the end was cut
    return path;
}

// ---- Device paths longer than completeDeviceName ---------------------------

class LongDevicePath : public SimTest, public ::testing::WithParamInterface<size_t> {};

// completeDeviceName holds 279 characters and the NUL; the lines show what
// it holds, while CreateFileA gets the whole path from the detail record.
TEST_P(LongDevicePath, LinesShowTheShortenedNameAndCreateFileGetsTheWholePath) {
    const std::string path = pathOfLength(GetParam());
    const std::string shown = path.substr(0, 279);
    sim::setInterfaces(buildBoardClass(), {boardInterface(path)});
    EXPECT_EQ(openAndCapture(0),
              "Attempting to open " + shown + "\nDeviceName = (" + shown + ")\n");
    ASSERT_EQ(sim::createFileCalls().size(), 1u);
    EXPECT_EQ(sim::createFileCalls()[0].path, path);
}

TEST_P(LongDevicePath, FailedOpenShowsTheShortenedName) {
    const std::string path = pathOfLength(GetParam());
    const std::string shown = path.substr(0, 279);
    sim::InterfaceSpec failing = boardInterface(path);
    failing.opens = false;
    sim::setInterfaces(buildBoardClass(), {failing});
    EXPECT_EQ(openAndCapture(1), "Attempting to open " + shown + "\nFAILED to open " + shown +
                                     "\nFailed to open (" + shown + ") = 259");
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongDevicePath, ::testing::Values(278, 279, 280, 281, 600, 4000),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return "Length" + std::to_string(info.param);
                         });

// ---- Detail sizes too small for the record --------------------------------

class SmallDetailSize : public SimTest, public ::testing::WithParamInterface<DWORD> {};

// A record smaller than its cbSize and a path terminator is never made (the
// sanitizer build would catch a write past it); that interface is skipped
// without a line and the next one is tried.
TEST_P(SmallDetailSize, InterfaceIsSkippedWithoutALine) {
    sim::InterfaceSpec tooSmall = boardInterface(boardPath(0));
    tooSmall.reportedDetailSize = GetParam();
    sim::setInterfaces(buildBoardClass(), {tooSmall, boardInterface(boardPath(1))});
    EXPECT_EQ(openAndCapture(0),
              "Attempting to open " + boardPath(1) + "\nDeviceName = (" + boardPath(1) + ")\n");
    ASSERT_EQ(sim::createFileCalls().size(), 1u);
    EXPECT_EQ(sim::createFileCalls()[0].path, boardPath(1));
}

// 1 to 4: no room for cbSize and a terminator; 5 and 6: room for those but
// not for the path, so the filling call fails.
INSTANTIATE_TEST_SUITE_P(Sizes, SmallDetailSize, ::testing::Values(1, 3, 4, 5, 6),
                         [](const ::testing::TestParamInfo<DWORD>& info) {
                             return "Size" + std::to_string(info.param);
                         });

// ---- Class list and enumeration failures -----------------------------------

class ScanEnd : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        // A known completeDeviceName for the failure line.
        openBoard();
        Dravo_CloseUsbDevice();
        sim::reset();
    }
};

TEST_F(ScanEnd, ClassListThatCannotBeMadeEndsTheScan) {
    sim::failGetClassDevs(13);  // ERROR_INVALID_DATA
    // The code read after the scan is the one the failed call left.
    EXPECT_EQ(openAndCapture(1), "Failed to open (" + boardPath() + ") = 13");
    EXPECT_EQ(sim::callLog(), std::vector<std::string>{"SetupDiGetClassDevsA"});
}

TEST_F(ScanEnd, EndlessEnumerationErrorsEndAfterTheBound) {
    sim::clearInterfaces();
    sim::setEndlessEnumError(buildBoardClass(), 31);
    EXPECT_EQ(openAndCapture(1), "Failed to open (" + boardPath() + ") = 31");
    const std::vector<DWORD>& asked = sim::enumeratedIndexes();
    ASSERT_EQ(asked.size(), size_t{kMaxFailingMemberIndexes});
    for (DWORD i = 0; i < asked.size(); ++i) ASSERT_EQ(asked[i], i);
    EXPECT_EQ(callCount("SetupDiDestroyDeviceInfoList"), 1u);
}

TEST_F(ScanEnd, BoundCountsFailingIndexesInARow) {
    // Two errors, an interface that enumerates (and fails to open), then
    // errors for ever: the bound starts again after the interface.
    sim::InterfaceSpec failingOpen = boardInterface("dev2");
    failingOpen.opens = false;
    sim::InterfaceSpec error = boardInterface("unused");
    error.enumError = 31;
    sim::setInterfaces(buildBoardClass(), {error, error, failingOpen});
    sim::setEndlessEnumError(buildBoardClass(), 31);
    EXPECT_EQ(openAndCapture(1),
              "Attempting to open dev2\nFAILED to open dev2\nFailed to open (dev2) = 31");
    EXPECT_EQ(sim::enumeratedIndexes().size(), size_t{3 + kMaxFailingMemberIndexes});
    EXPECT_EQ(callCount("SetupDiDestroyDeviceInfoList"), 1u);
}

}  // namespace
