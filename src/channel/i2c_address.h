// The I2C address word: the low byte of i2cHwAddress above i2cDeviceAddress.
#pragma once

#include <cstdint>

#include "surface/module_state.h"

inline uint16_t i2cAddressWord() {
    return static_cast<uint16_t>((i2cHwAddress << 8) | i2cDeviceAddress);
}
