// What the checker knows: the library's module state as the connection's
// state table and the I2C setter move it, and the platform as the fault plan
// set it up.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "sim/simulator.h"

struct ModuleModel {
    bool connected = false;
    HANDLE handle = INVALID_HANDLE_VALUE;  // the handle CreateFileA gave the open
    uint32_t i2cHwAddress = 0;             // load value
    uint8_t i2cDeviceAddress = 3;          // load value
    std::string completeDeviceName;        // empty at load
    int nBrelDravo = 0;

    // High byte the low byte of i2cHwAddress, low byte i2cDeviceAddress.
    uint16_t addressWord() const {
        return static_cast<uint16_t>((i2cHwAddress << 8) | i2cDeviceAddress);
    }
};

// The simulator's configuration, mirrored as the plan set it.
struct PlatformPlan {
    GUID boardClass;                             // the class this build scans
    std::vector<sim::InterfaceSpec> interfaces;  // of boardClass, in member order
    DWORD endlessEnumError = 0;
    DWORD getClassDevsError = 0;
    sim::InfPaths placedInfs;  // compared without case, as the simulator does
    DWORD copyOemInfError = 0;
    std::set<unsigned> failingExchanges;  // exchange numbers since reset, 1-based
    unsigned nextSerial = 0;              // keeps planned device paths unique
};

// The platform's record sizes behind the detail record: cbSize, then the path.
constexpr DWORD kDetailPathOffset = 4;
