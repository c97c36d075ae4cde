// An open's lines on standard output, byte for byte, and the platform calls
// it makes, in order and with their arguments.
#include <string>
#include <vector>

#include "board_class.h"
#include "sim_test.h"

namespace {

using Lines = std::vector<std::string>;

// Runs opens against simulated interfaces and compares the printed text and the recorded platform
// calls. The device name belongs to the library and outlives sim::reset(), so a test can prepare
// it with one open and see it in the next.
class OpenOutput : public SimTest {
protected:
    // Runs an open and returns what it printed.
    static std::string open(int expectedResult) {
        StdoutCapture capture;
        const int result = Dravo_OpenUsbDevice();
        // Read before the check, so that a failure message cannot mix with the captured text.
        std::string text = capture.text();
        EXPECT_EQ(result, expectedResult);
        return text;
    }

    // Leaves `path` in completeDeviceName (an attempt on it that fails to open).
    static void leaveDeviceName(const std::string& path) {
        // The name is copied before CreateFileA is tried, so an interface that refuses to open is
        // enough to set it and leaves no board connected.
        sim::InterfaceSpec failing = boardInterface(path);
        failing.opens = false;
        sim::setInterfaces(buildBoardClass(), {failing});
        open(1);
        // Drops the records of this preparing open, so they do not count in the test that follows.
        sim::reset();
    }
};

TEST_F(OpenOutput, OneBoardThatOpens) {
    const std::string path = boardPath();
    EXPECT_EQ(open(0), "Attempting to open " + path + "\nDeviceName = (" + path + ")\n");
    // Each detail record takes two calls, one for its size and one to fill it. The scan stops at
    // the interface that opened, so no second enumeration call appears.
    EXPECT_EQ(sim::callLog(), (Lines{"SetupDiGetClassDevsA", "SetupDiEnumDeviceInterfaces",
                                     "SetupDiGetDeviceInterfaceDetailA(size)",
                                     "SetupDiGetDeviceInterfaceDetailA(fill)", "CreateFileA",
                                     "SetupDiDestroyDeviceInfoList"}));
    EXPECT_EQ(sim::enumeratedIndexes(), std::vector<DWORD>{0});
    EXPECT_EQ(Dravo_WritePort(0, 1), 0) << "the board is connected";
}

TEST_F(OpenOutput, ClassListIsAskedForPresentInterfacesOfTheBuildsClass) {
    open(0);
    ASSERT_EQ(sim::classDevsCalls().size(), 1u);
    const sim::ClassDevsRecord& call = sim::classDevsCalls()[0];
    EXPECT_EQ(sim::guidText(call.classGuid), kBuildBoardClassText);
    EXPECT_FALSE(call.enumeratorPassed);
    EXPECT_FALSE(call.parentPassed);
    // 0x02 | 0x10. Without the first flag, interfaces of unplugged boards would be listed too.
    EXPECT_EQ(call.flags, 0x12u);  // DIGCF_PRESENT | DIGCF_DEVICEINTERFACE
}

TEST_F(OpenOutput, DeviceIsOpenedForSynchronousReadAndWrite) {
    open(0);
    ASSERT_EQ(sim::createFileCalls().size(), 1u);
    const sim::CreateFileRecord& call = sim::createFileCalls()[0];
    EXPECT_EQ(call.path, boardPath());
    EXPECT_EQ(call.access, 0xC0000000u);  // GENERIC_READ | GENERIC_WRITE
    EXPECT_EQ(call.shareMode, 3u);        // FILE_SHARE_READ | FILE_SHARE_WRITE
    EXPECT_FALSE(call.securityPassed);
    EXPECT_EQ(call.disposition, 3u);  // OPEN_EXISTING
    EXPECT_EQ(call.flags, 0u);        // no overlapped I/O
    EXPECT_FALSE(call.templatePassed);
}

TEST_F(OpenOutput, OneBoardThatFailsToOpen) {
    const std::string path = boardPath();
    sim::InterfaceSpec failing = boardInterface(path);
    failing.opens = false;
    sim::setInterfaces(buildBoardClass(), {failing});
    // The last-error code is the one the scan's end left: no more items.
    EXPECT_EQ(open(1), "Attempting to open " + path + "\nFAILED to open " + path +
                           "\nFailed to open (" + path + ") = 259");
    // Unlike the successful open, the scan asks for index 1 after the failed CreateFileA, and that
    // answer ends the list.
    EXPECT_EQ(
        sim::callLog(),
        (Lines{"SetupDiGetClassDevsA", "SetupDiEnumDeviceInterfaces",
               "SetupDiGetDeviceInterfaceDetailA(size)", "SetupDiGetDeviceInterfaceDetailA(fill)",
               "CreateFileA", "SetupDiEnumDeviceInterfaces", "SetupDiDestroyDeviceInfoList"}));
}

TEST_F(OpenOutput, NoBoardPrintsOnlyTheFailureWithTheLastPathRead) {
    // An empty class gives the open no path to copy, so the name in the failure line has to come
    // from here.
    leaveDeviceName("\\\\?\\earlier#board");
    sim::clearInterfaces();
    EXPECT_EQ(open(1), "Failed to open (\\\\?\\earlier#board) = 259");
}

TEST_F(OpenOutput, FailureLineHasNoLineEnd) {
    leaveDeviceName("dev0");
    sim::clearInterfaces();
    StdoutCapture capture;
    Dravo_OpenUsbDevice();
    // Printed straight after the open: the text would start on a new line if the failure line had
    // ended with one.
    std::printf("next");
    EXPECT_EQ(capture.text(), "Failed to open (dev0) = 259next");
}

TEST_F(OpenOutput, FirstFailsSecondOpens) {
    sim::InterfaceSpec first = boardInterface(boardPath(0));
    first.opens = false;
    // The third interface could open as well; it is there to show that the scan stops at the
    // second.
    sim::setInterfaces(buildBoardClass(),
                       {first, boardInterface(boardPath(1)), boardInterface(boardPath(2))});
    EXPECT_EQ(open(0), "Attempting to open " + boardPath(0) + "\nFAILED to open " + boardPath(0) +
                           "\nAttempting to open " + boardPath(1) + "\nDeviceName = (" +
                           boardPath(1) + ")\n");
    // Interfaces after the one that opened are not enumerated.
    EXPECT_EQ(sim::enumeratedIndexes(), (std::vector<DWORD>{0, 1}));
    // One attempt failed and one succeeded, hence two calls but a single open handle.
    EXPECT_EQ(sim::createFileCalls().size(), 2u);
    EXPECT_EQ(sim::openHandleCount(), 1u);
    EXPECT_EQ(Dravo_WritePort(0, 1), 0) << "the second interface's handle is in use";
}

TEST_F(OpenOutput, AbsentInterfacesAreNotScanned) {
    // Index 0 of the present interfaces is therefore the second entry, and the first leaves no
    // line.
    sim::InterfaceSpec absent = boardInterface(boardPath(0));
    absent.present = false;
    sim::setInterfaces(buildBoardClass(), {absent, boardInterface(boardPath(1))});
    EXPECT_EQ(open(0),
              "Attempting to open " + boardPath(1) + "\nDeviceName = (" + boardPath(1) + ")\n");
}

TEST_F(OpenOutput, DetailThatCannotBeFilledIsSkippedWithoutALine) {
    sim::InterfaceSpec unreadable = boardInterface(boardPath(0));
    // The size query still answers; it is the filling call that fails, before any path is copied
    // or printed.
    unreadable.detailReadable = false;
    sim::setInterfaces(buildBoardClass(), {unreadable, boardInterface(boardPath(1))});
    EXPECT_EQ(open(0),
              "Attempting to open " + boardPath(1) + "\nDeviceName = (" + boardPath(1) + ")\n");
    // Index 0 was enumerated, so the skip happened at the detail record and not in the
    // enumeration.
    EXPECT_EQ(sim::enumeratedIndexes(), (std::vector<DWORD>{0, 1}));
    ASSERT_EQ(sim::createFileCalls().size(), 1u);
    EXPECT_EQ(sim::createFileCalls()[0].path, boardPath(1));
}

TEST_F(OpenOutput, EnumerationErrorSkipsThatIndexOnly) {
    // The path would show up in the output if one of these ten were tried; their enumeration fails
    // before a detail record is asked for.
    std::vector<sim::InterfaceSpec> members(10, boardInterface("never opened"));
    for (sim::InterfaceSpec& m : members) m.enumError = 31;  // ERROR_GEN_FAILURE
    members.push_back(boardInterface(boardPath(10)));
    sim::setInterfaces(buildBoardClass(), members);
    EXPECT_EQ(open(0),
              "Attempting to open " + boardPath(10) + "\nDeviceName = (" + boardPath(10) + ")\n");
    // Indexes 0 to 9 fail and 10 is the board. This holds only while kMaxFailingMemberIndexes is
    // above 10, since the scan gives up when the failures in a row reach it.
    EXPECT_EQ(sim::enumeratedIndexes().size(), 11u);
}

}  // namespace
