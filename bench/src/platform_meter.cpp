#include "platform_meter.h"

#include <valgrind/callgrind.h>

#include "allocation_counter.h"
#include "sim/entry_points.h"

namespace {

bool excludeFromCount = false;

// One platform call: counted apart for allocations, hidden from callgrind's
// collection while excludeFromCount holds.
struct PlatformCall {
    PlatformCall() {
        enterPlatform();
        if (excludeFromCount) CALLGRIND_TOGGLE_COLLECT;
    }
    ~PlatformCall() {
        if (excludeFromCount) CALLGRIND_TOGGLE_COLLECT;
        leavePlatform();
    }
};

}  // namespace

void excludePlatformFromInstructionCount(bool exclude) { excludeFromCount = exclude; }

// DeviceIoControl is left to the simulator's own export: the library and
// the baselines reach it the same way, and no wrapper adds to its cost.
extern "C" {

HDEVINFO WINAPI SetupDiGetClassDevsA(const GUID* ClassGuid, PCSTR Enumerator, HWND hwndParent,
                                     DWORD Flags) {
    PlatformCall call;
    return simSetupDiGetClassDevsA(ClassGuid, Enumerator, hwndParent, Flags);
}
BOOL WINAPI SetupDiEnumDeviceInterfaces(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                        const GUID* InterfaceClassGuid, DWORD MemberIndex,
                                        PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData) {
    PlatformCall call;
    return simSetupDiEnumDeviceInterfaces(DeviceInfoSet, DeviceInfoData, InterfaceClassGuid,
                                          MemberIndex, DeviceInterfaceData);
}
BOOL WINAPI SetupDiGetDeviceInterfaceDetailA(
    HDEVINFO DeviceInfoSet, PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData,
    PSP_DEVICE_INTERFACE_DETAIL_DATA_A DeviceInterfaceDetailData,
    DWORD DeviceInterfaceDetailDataSize, PDWORD RequiredSize, PSP_DEVINFO_DATA DeviceInfoData) {
    PlatformCall call;
    return simSetupDiGetDeviceInterfaceDetailA(
        DeviceInfoSet, DeviceInterfaceData, DeviceInterfaceDetailData,
        DeviceInterfaceDetailDataSize, RequiredSize, DeviceInfoData);
}
BOOL WINAPI SetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet) {
    PlatformCall call;
    return simSetupDiDestroyDeviceInfoList(DeviceInfoSet);
}
BOOL WINAPI SetupCopyOEMInfA(PCSTR SourceInfFileName, PCSTR OEMSourceMediaLocation,
                             DWORD OEMSourceMediaType, DWORD CopyStyle, PSTR DestinationInfFileName,
                             DWORD DestinationInfFileNameSize, PDWORD RequiredSize,
                             PSTR* DestinationInfFileNameComponent) {
    PlatformCall call;
    return simSetupCopyOEMInfA(SourceInfFileName, OEMSourceMediaLocation, OEMSourceMediaType,
                               CopyStyle, DestinationInfFileName, DestinationInfFileNameSize,
                               RequiredSize, DestinationInfFileNameComponent);
}
HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile) {
    PlatformCall call;
    return simCreateFileA(lpFileName, dwDesiredAccess, dwShareMode, lpSecurityAttributes,
                          dwCreationDisposition, dwFlagsAndAttributes, hTemplateFile);
}
BOOL WINAPI CloseHandle(HANDLE hObject) {
    PlatformCall call;
    return simCloseHandle(hObject);
}
int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    PlatformCall call;
    return simMessageBoxA(hWnd, lpText, lpCaption, uType);
}

}  // extern "C"
