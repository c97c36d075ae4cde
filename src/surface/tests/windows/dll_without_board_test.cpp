// The shipped DLL on the system's own services, no simulator: what a user
// sees on a PC without a board. Under Wine's services, as run here.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BrelDravo.h"
#include "sim_test.h"  // StdoutCapture

namespace {

// First in the process: the open reads the device path of no interface.
TEST(DllWithoutBoard, OpenFailsWithTheLineOfTheEmptyScan) {
    StdoutCapture capture;
    EXPECT_EQ(Dravo_OpenUsbDevice(), 1);
    // Wine's SetupDiDestroyDeviceInfoList leaves the last-error code at 0.
    EXPECT_EQ(capture.text(), "Failed to open () = 0");
}

TEST(DllWithoutBoard, EveryTransferFails) {
    unsigned char bytes[2] = {1, 2};
    unsigned short words[2] = {1, 2};
    const std::vector<std::pair<const char*, std::function<int()>>> transfers = {
        {"SetI2CHWAddress", [] { return Dravo_SetI2CHWAddress(); }},
        {"WriteI2C", [&] { return Dravo_WriteI2C(0x10, 2, bytes); }},
        {"ReadI2C", [&] { return Dravo_ReadI2C(0x10, 2, bytes); }},
        {"WriteI2CWord", [&] { return Dravo_WriteI2CWord(0x10, 2, words); }},
        {"ReadI2CWord", [&] { return Dravo_ReadI2CWord(0x10, 2, words); }},
        {"WritePort", [] { return Dravo_WritePort(1, 0x55); }},
        {"Write_Word_ToBuffer", [] { return Dravo_Write_Word_ToBuffer(1, 0x1234); }},
        {"Read_Word_FromBuffer", [&] { return Dravo_Read_Word_FromBuffer(0, 2, words); }},
        {"Write_I2C_FromBuffer", [] { return Dravo_Write_I2C_FromBuffer(0, 4); }},
        {"Read_I2C_ToBuffer", [] { return Dravo_Read_I2C_ToBuffer(0, 4); }},
        {"Write_SPI_DWORD", [] { return Dravo_Write_SPI_DWORD(0x12345678); }},
        {"Read_SPI_DWORD", [] { return Dravo_Read_SPI_DWORD(0x123); }},
    };
    for (const auto& transfer : transfers) EXPECT_EQ(transfer.second(), 1) << transfer.first;
    EXPECT_EQ(Dravo_ReadPort(1), -1);
    EXPECT_EQ(Dravo_SetI2CDeviceAddress(0xA0, 3), 0);  // sends nothing
}

TEST(DllWithoutBoard, CloseHasNothingToClose) { EXPECT_EQ(Dravo_CloseUsbDevice(), 1); }

// A message box without a display returns at once, so nothing waits here.
TEST(DllWithoutBoard, InstallsFailWithoutTheInfFiles) {
    char tempDir[MAX_PATH];
    ASSERT_NE(GetTempPathA(sizeof tempDir, tempDir), 0u);
    const std::string baseDir = std::string(tempDir) + "BrelDravoNoDriver";
    CreateDirectoryA(baseDir.c_str(), nullptr);
    CreateDirectoryA((baseDir + "\\Driver").c_str(), nullptr);

    EXPECT_EQ(Dravo_ForceInstall(baseDir.c_str()), 1);
    EXPECT_EQ(Dravo_Install_brel_driver(baseDir.c_str()), 1);
    // No interface of the class is known, so it tries to install; a failed
    // installation still ends the scan: 0.
    EXPECT_EQ(Dravo_Install(baseDir.c_str()), 0);

    RemoveDirectoryA((baseDir + "\\Driver").c_str());
    RemoveDirectoryA(baseDir.c_str());
}

}  // namespace
