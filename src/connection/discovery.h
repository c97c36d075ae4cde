// Finding and opening the first present interface of a device class.
#pragma once

#include <cstddef>

#include "platform.h"

// The scan: enumerates the present interfaces of classGuid in member-index
// order and returns the handle of the first that opens, or
// INVALID_HANDLE_VALUE. Each device path tried is copied into outNameBuf
// (outNameSize bytes, always NUL-terminated, shortened if need be).
HANDLE OpenFirstUsbDevice(const GUID* classGuid, char* outNameBuf, size_t outNameSize);

// The attempt on one enumerated interface: reads its device path, copies it
// into outNameBuf, prints the attempt and opens the path.
HANDLE OpenUsbDeviceInterface(HDEVINFO deviceInfoSet, PSP_DEVICE_INTERFACE_DATA deviceInfoData,
                              char* outNameBuf, size_t outNameSize);
