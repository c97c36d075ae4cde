// The state the exports share for the life of the process. Unguarded: calls
// into the library must not overlap.
#pragma once

#include <cstdint>

#include "platform.h"

// Handle of the open board interface; INVALID_HANDLE_VALUE when none is open.
extern HANDLE hDevice;
// Hardware address of the I2C target: 0 at load, 0xA0 after each successful open.
extern uint32_t i2cHwAddress;
// Device address of the I2C target.
extern uint8_t i2cDeviceAddress;

constexpr size_t kCompleteDeviceNameSize = 280;
// Device path last read by an open (NUL-terminated, possibly shortened).
extern char completeDeviceName[kCompleteDeviceNameSize];
