// The three driver installs: the board driver always or only when the system
// knows no interface of its class, and the firmware-loader driver.
#include <cstring>

#include "BrelDravo.h"
#include "connection/board_interface.h"
#include "install/install_inf.h"
#include "platform.h"

namespace {

const char kBoardInf[] = "BrelDravo.inf";
const char kLoaderInf[] = "Tarnel.inf";

const char kNextStepsText[] =
    "Please RESET or Disconnect and Re-Connect the USB cable to the EVAL Board!\n\n"
    "After a successfull USB Connection (green USB LED) Download the Firmware to the EVM\n"
    "go to the menu option Tool->Download Firmware To EVM";

// Where the scan of the board's class ended.
enum class ScanEnd { EndOfList, GivenUp };

// Asks every registered interface of the board's class, present or not, in
// index order until the end-of-list answer, which comes at *endIndex.
ScanEnd scanBoardClass(HDEVINFO classList, DWORD* endIndex) {
    SP_DEVICE_INTERFACE_DATA deviceInfoData;
    std::memset(&deviceInfoData, 0, sizeof deviceInfoData);
    deviceInfoData.cbSize = sizeof(SP_DEVICE_INTERFACE_DATA);

    DWORD failingIndexes = 0;
    for (DWORD memberIndex = 0;; ++memberIndex) {
        if (SetupDiEnumDeviceInterfaces(classList, nullptr, &BOARD_INTERFACE_GUID, memberIndex,
                                        &deviceInfoData)) {
            failingIndexes = 0;
        } else if (GetLastError() == ERROR_NO_MORE_ITEMS) {
            *endIndex = memberIndex;
            return ScanEnd::EndOfList;
        } else if (++failingIndexes == kMaxFailingMemberIndexes) {
            return ScanEnd::GivenUp;
        }
    }
}

}  // namespace

extern "C" {

int Dravo_ForceInstall(const char* baseDir) { return installInf(baseDir, kBoardInf) ? 0 : 1; }

int Dravo_Install(const char* baseDir) {
    HDEVINFO classList =
        SetupDiGetClassDevsA(&BOARD_INTERFACE_GUID, nullptr, nullptr, DIGCF_DEVICEINTERFACE);
    if (classList == INVALID_HANDLE_VALUE) return 1;

    DWORD endIndex = 0;
    const ScanEnd scanEnd = scanBoardClass(classList, &endIndex);
    // Decided by where the list ends, not by how many answers succeeded. A
    // failed installation shows its box; the result stays 0.
    if (scanEnd == ScanEnd::EndOfList && endIndex == 0) installInf(baseDir, kBoardInf);

    SetupDiDestroyDeviceInfoList(classList);
    return scanEnd == ScanEnd::EndOfList ? 0 : 1;
}

int Dravo_Install_brel_driver(const char* baseDir) {
    if (!installInf(baseDir, kLoaderInf)) return 1;
    MessageBoxA(nullptr, kNextStepsText, "Driver Install", MB_ICONINFORMATION);
    return 0;
}

}  // extern "C"
