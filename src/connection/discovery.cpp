/*
 * Walks the present interfaces of a device class and returns a handle to the first one that can be
 * opened. The scan owns the device set, and its visitor tries one interface at a time: size the
 * detail record, fill it, note its path, open it. INVALID_HANDLE_VALUE from one attempt means go
 * on to the next; from the whole scan it means that none opened. The caller owns the returned
 * handle.
 */
#include "connection/discovery.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "connection/member_scan.h"

namespace {

// Bounded copy: a path longer than the buffer is shortened, never overrun.
void copyDeviceName(char* outNameBuf, size_t outNameSize, const char* devicePath) {
    std::snprintf(outNameBuf, outNameSize, "%s", devicePath);
}

}  // namespace

HANDLE OpenUsbDeviceInterface(HDEVINFO deviceInfoSet, PSP_DEVICE_INTERFACE_DATA deviceInfoData,
                              char* outNameBuf, size_t outNameSize) {
    DWORD requiredLength = 0;
    // Asks for the size alone, so the call is expected to fail and its result is not looked at. If
    // no size is reported, requiredLength stays 0 and the check below skips the interface.
    SetupDiGetDeviceInterfaceDetailA(deviceInfoSet, deviceInfoData, nullptr, 0, &requiredLength,
                                     nullptr);

    // The record must hold at least its cbSize and a path terminator.
    if (requiredLength < offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath) + 1)
        return INVALID_HANDLE_VALUE;
    auto* detail = static_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_A>(std::malloc(requiredLength));
    if (detail == nullptr) return INVALID_HANDLE_VALUE;
    // The size of the fixed structure, not of the allocation: the filling call rejects any other
    // value.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);

    if (!SetupDiGetDeviceInterfaceDetailA(deviceInfoSet, deviceInfoData, detail, requiredLength,
                                          &requiredLength, nullptr)) {
        std::free(detail);
        return INVALID_HANDLE_VALUE;
    }

    copyDeviceName(outNameBuf, outNameSize, detail->DevicePath);
    std::printf("Attempting to open %s\n", outNameBuf);

    // The full path from the record, even when outNameBuf holds a shortened copy.
    HANDLE handle =
        CreateFileA(detail->DevicePath, GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) std::printf("FAILED to open %s\n", outNameBuf);

    std::free(detail);
    return handle;
}

HANDLE OpenFirstUsbDevice(const GUID* classGuid, char* outNameBuf, size_t outNameSize) {
    HANDLE result = INVALID_HANDLE_VALUE;

    HDEVINFO deviceInfoSet =
        SetupDiGetClassDevsA(classGuid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (deviceInfoSet == INVALID_HANDLE_VALUE) return result;

    DWORD endIndex = 0;
    scanMemberInterfaces(
        deviceInfoSet, classGuid,
        [&](PSP_DEVICE_INTERFACE_DATA deviceInfoData) {
            // A failed attempt leaves result invalid, which lets the scan go on to the next index.
            result = OpenUsbDeviceInterface(deviceInfoSet, deviceInfoData, outNameBuf, outNameSize);
            return result != INVALID_HANDLE_VALUE;
        },
        &endIndex);

    SetupDiDestroyDeviceInfoList(deviceInfoSet);
    return result;
}
