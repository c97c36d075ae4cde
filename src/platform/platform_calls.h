// The platform calls the simulator stands in for, listed once. Each entry:
//   CALL(name, stdcall argument bytes, DLL, result, (parameters), (arguments))
// The argument bytes are what 32-bit x86 decorates a __stdcall name with
// (__imp__Name@Bytes); the DLL is the system library that exports the call.
// DeviceIoControl, the call every board exchange makes, comes through
// EXCHANGE, so that a user may treat it apart; everyone else passes the same
// macro twice. The system's declarations come from platform.h; GetLastError
// and SetLastError are not listed: they stay the system's everywhere.
#pragma once

#define BRELDRAVO_PLATFORM_CALLS(CALL, EXCHANGE)                                                   \
    CALL(SetupDiGetClassDevsA, 16, SETUPAPI, HDEVINFO,                                             \
         (const GUID* ClassGuid, PCSTR Enumerator, HWND hwndParent, DWORD Flags),                  \
         (ClassGuid, Enumerator, hwndParent, Flags))                                               \
    CALL(SetupDiEnumDeviceInterfaces, 20, SETUPAPI, BOOL,                                          \
         (HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData, const GUID* InterfaceClassGuid, \
          DWORD MemberIndex, PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData),                       \
         (DeviceInfoSet, DeviceInfoData, InterfaceClassGuid, MemberIndex, DeviceInterfaceData))    \
    CALL(SetupDiGetDeviceInterfaceDetailA, 24, SETUPAPI, BOOL,                                     \
         (HDEVINFO DeviceInfoSet, PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData,                   \
          PSP_DEVICE_INTERFACE_DETAIL_DATA_A DeviceInterfaceDetailData,                            \
          DWORD DeviceInterfaceDetailDataSize, PDWORD RequiredSize,                                \
          PSP_DEVINFO_DATA DeviceInfoData),                                                        \
         (DeviceInfoSet, DeviceInterfaceData, DeviceInterfaceDetailData,                           \
          DeviceInterfaceDetailDataSize, RequiredSize, DeviceInfoData))                            \
    CALL(SetupDiDestroyDeviceInfoList, 4, SETUPAPI, BOOL, (HDEVINFO DeviceInfoSet),                \
         (DeviceInfoSet))                                                                          \
    CALL(SetupCopyOEMInfA, 32, SETUPAPI, BOOL,                                                     \
         (PCSTR SourceInfFileName, PCSTR OEMSourceMediaLocation, DWORD OEMSourceMediaType,         \
          DWORD CopyStyle, PSTR DestinationInfFileName, DWORD DestinationInfFileNameSize,          \
          PDWORD RequiredSize, PSTR * DestinationInfFileNameComponent),                            \
         (SourceInfFileName, OEMSourceMediaLocation, OEMSourceMediaType, CopyStyle,                \
          DestinationInfFileName, DestinationInfFileNameSize, RequiredSize,                        \
          DestinationInfFileNameComponent))                                                        \
    CALL(CreateFileA, 28, KERNEL32, HANDLE,                                                        \
         (LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,                             \
          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,                 \
          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile),                                       \
         (lpFileName, dwDesiredAccess, dwShareMode, lpSecurityAttributes, dwCreationDisposition,   \
          dwFlagsAndAttributes, hTemplateFile))                                                    \
    CALL(CloseHandle, 4, KERNEL32, BOOL, (HANDLE hObject), (hObject))                              \
    EXCHANGE(DeviceIoControl, 32, KERNEL32, BOOL,                                                  \
             (HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuffer, DWORD nInBufferSize,       \
              LPVOID lpOutBuffer, DWORD nOutBufferSize, LPDWORD lpBytesReturned,                   \
              LPOVERLAPPED lpOverlapped),                                                          \
             (hDevice, dwIoControlCode, lpInBuffer, nInBufferSize, lpOutBuffer, nOutBufferSize,    \
              lpBytesReturned, lpOverlapped))                                                      \
    CALL(MessageBoxA, 16, USER32, int, (HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType),   \
         (hWnd, lpText, lpCaption, uType))
