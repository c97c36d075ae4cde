// A process that never turns recording on keeps no record of what the
// library does with the board, so memory stays flat in long runs. Its own
// executable: no other case may have turned recording on before it.
#include <gtest/gtest.h>

#include "BrelDravo.h"
#include "sim/simulator.h"
#include "stdout_capture.h"

namespace {

TEST(DefaultRecords, NoneAreKeptUntilATestAsks) {
    sim::placeInf("C:\\Kit\\Driver\\BrelDravo.inf");
    {
        StdoutCapture capture;
        ::testing::internal::CaptureStderr();  // the install's boxes are printed there
        ASSERT_EQ(Dravo_OpenUsbDevice(), 0);
        unsigned char bytes[4] = {1, 2, 3, 4};
        EXPECT_EQ(Dravo_WriteI2C(0x10, 4, bytes), 0);
        EXPECT_EQ(Dravo_ReadI2C(0x10, 4, bytes), 0);
        EXPECT_EQ(Dravo_WritePort(5, 6), 0);
        Dravo_Read_SPI_DWORD(3);
        EXPECT_EQ(Dravo_ForceInstall("C:\\Kit"), 0);
        EXPECT_EQ(Dravo_CloseUsbDevice(), 0);
        ::testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(sim::recordCount(), 0u);
    EXPECT_TRUE(sim::exchanges().empty());
    EXPECT_TRUE(sim::callLog().empty());

    // The count is of the records a test turns on.
    sim::setRecording(true);
    {
        StdoutCapture capture;
        ASSERT_EQ(Dravo_OpenUsbDevice(), 0);
        EXPECT_EQ(Dravo_CloseUsbDevice(), 0);
    }
    EXPECT_GT(sim::recordCount(), 0u);
    EXPECT_EQ(sim::recordCount(), sim::callLog().size() + sim::classDevsCalls().size() +
                                      sim::enumeratedIndexes().size() +
                                      sim::createFileCalls().size());
}

}  // namespace
