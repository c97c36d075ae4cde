// The simulator's implementations of the platform calls, under names of
// their own and with the platform's calling convention. Natively they stand
// behind the platform's names (native_exports.cpp); on Windows a test host
// points a loaded library's imports at them.
#pragma once

#include "platform.h"

extern "C" {

HDEVINFO WINAPI simSetupDiGetClassDevsA(const GUID* ClassGuid, PCSTR Enumerator, HWND hwndParent,
                                        DWORD Flags);
BOOL WINAPI simSetupDiEnumDeviceInterfaces(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                           const GUID* InterfaceClassGuid, DWORD MemberIndex,
                                           PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData);
BOOL WINAPI simSetupDiGetDeviceInterfaceDetailA(
    HDEVINFO DeviceInfoSet, PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData,
    PSP_DEVICE_INTERFACE_DETAIL_DATA_A DeviceInterfaceDetailData,
    DWORD DeviceInterfaceDetailDataSize, PDWORD RequiredSize, PSP_DEVINFO_DATA DeviceInfoData);
BOOL WINAPI simSetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet);
BOOL WINAPI simSetupCopyOEMInfA(PCSTR SourceInfFileName, PCSTR OEMSourceMediaLocation,
                                DWORD OEMSourceMediaType, DWORD CopyStyle,
                                PSTR DestinationInfFileName, DWORD DestinationInfFileNameSize,
                                PDWORD RequiredSize, PSTR* DestinationInfFileNameComponent);
HANDLE WINAPI simCreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                             LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                             DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                             HANDLE hTemplateFile);
BOOL WINAPI simCloseHandle(HANDLE hObject);
BOOL WINAPI simDeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuffer,
                               DWORD nInBufferSize, LPVOID lpOutBuffer, DWORD nOutBufferSize,
                               LPDWORD lpBytesReturned, LPOVERLAPPED lpOverlapped);
int WINAPI simMessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);

}  // extern "C"
