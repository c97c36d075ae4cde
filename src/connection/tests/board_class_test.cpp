// Each build scans for its own device-interface class, and passes the
// platform's own record sizes in cbSize (28 and 5 in a 32-bit process, 32
// and 8 in a 64-bit one; the simulator rejects any other value as the
// platform does, and the fixture fails every case that it rejected).
#include "board_class.h"
#include "sim_test.h"

namespace {

using BoardClass = SimTest;

TEST_F(BoardClass, OpenScansForTheBuildsOwnClass) {
    openBoard();
    ASSERT_EQ(sim::classDevsCalls().size(), 1u);
    EXPECT_EQ(sim::guidText(sim::classDevsCalls()[0].classGuid), kBuildBoardClassText);
}

TEST_F(BoardClass, BoardOfTheOtherBuildsClassIsNotFound) {
    sim::setInterfaces(buildBoardClass(), {});
    sim::setInterfaces(otherBuildBoardClass(),
                       {boardInterface(sim::boardDevicePath(otherBuildBoardClass()))});
    StdoutCapture capture;
    EXPECT_EQ(Dravo_OpenUsbDevice(), 1);
    EXPECT_TRUE(sim::createFileCalls().empty());
}

TEST_F(BoardClass, RecordSizesAreThePlatformsForThisProcess) {
    const bool is32Bit = sizeof(void*) == 4;
    EXPECT_EQ(sizeof(SP_DEVICE_INTERFACE_DATA), is32Bit ? 28u : 32u);
    EXPECT_EQ(sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A), is32Bit ? 5u : 8u);
}

TEST_F(BoardClass, ScanPassesThePlatformsCbSizeValues) {
    // The enumeration and both detail calls check cbSize.
    openBoard();
    EXPECT_EQ(Dravo_Install("C:\\Eval"), 0);
    EXPECT_TRUE(sim::misuses().empty());
    EXPECT_EQ(sim::createFileCalls().size(), 1u) << "the detail record was accepted and read";
}

}  // namespace
