// The three driver installs: the board driver always or only when the system
// knows no interface of its class, and the firmware-loader driver.
#include "BrelDravo.h"
#include "connection/board_interface.h"
#include "connection/member_scan.h"
#include "install/install_inf.h"
#include "platform.h"

namespace {

const char kBoardInf[] = "BrelDravo.inf";
const char kLoaderInf[] = "Tarnel.inf";

const char kNextStepsText[] =
    "Please RESET or Disconnect and Re-Connect the USB cable to the EVAL Board!\n\n"
    "After a successfull USB Connection (green USB LED) Download the Firmware to the EVM\n"
    "go to the menu option Tool->Download Firmware To EVM";

}  // namespace

extern "C" {

int Dravo_ForceInstall(const char* baseDir) { return installInf(baseDir, kBoardInf) ? 0 : 1; }

int Dravo_Install(const char* baseDir) {
    HDEVINFO classList =
        SetupDiGetClassDevsA(&BOARD_INTERFACE_GUID, nullptr, nullptr, DIGCF_DEVICEINTERFACE);
    if (classList == INVALID_HANDLE_VALUE) return 1;

    // Every registered interface of the class, present or not, is asked for
    // in index order until the end-of-list answer.
    DWORD endIndex = 0;
    const MemberScanEnd scanEnd = scanMemberInterfaces(
        classList, &BOARD_INTERFACE_GUID, [](PSP_DEVICE_INTERFACE_DATA) { return false; },
        &endIndex);
    // Decided by where the list ends, not by how many answers succeeded. A
    // failed installation shows its box; the result stays 0.
    if (scanEnd == MemberScanEnd::EndOfList && endIndex == 0) installInf(baseDir, kBoardInf);

    SetupDiDestroyDeviceInfoList(classList);
    return scanEnd == MemberScanEnd::EndOfList ? 0 : 1;
}

int Dravo_Install_brel_driver(const char* baseDir) {
    if (!installInf(baseDir, kLoaderInf)) return 1;
    MessageBoxA(nullptr, kNextStepsText, "Driver Install", MB_ICONINFORMATION);
    return 0;
}

}  // extern "C"
