// The exchanges each transfer export must make, from the request tables:
// request code, value, index and read-back length of every exchange in order.
#pragma once

#include <cstdint>
#include <functional>

#include "model.h"

struct Request {
    uint8_t code;
    uint16_t value;
    uint16_t index;
    DWORD readBack;
};

// count exchanges; at(j) is the j-th (0-based). setup exchanges come first
// and store nothing; exchange setup + i carries item i.
struct Prescription {
    uint64_t count = 0;
    uint64_t setup = 0;
    std::function<Request(uint64_t)> at;
};

// Items of a counted transfer: a count of 0 or less means none.
inline uint64_t itemsOf(int count) { return count > 0 ? static_cast<uint64_t>(count) : 0; }

Prescription prescribeSetI2CHWAddress(const ModuleModel& m);
Prescription prescribeWriteI2C(const ModuleModel& m, int regAddress, int count,
                               const uint8_t* data);
Prescription prescribeReadI2C(const ModuleModel& m, int regAddress, int count);
Prescription prescribeWriteI2CWord(const ModuleModel& m, int regAddress, int count,
                                   const uint16_t* words);
Prescription prescribeReadI2CWord(const ModuleModel& m, int regAddress, int count);
Prescription prescribeWritePort(uint16_t port, uint8_t value);
Prescription prescribeReadPort(uint16_t port);
Prescription prescribeWriteWordToBuffer(uint16_t bufIndex, uint16_t word);
Prescription prescribeReadWordFromBuffer(int bufIndex, int count);
Prescription prescribeBufferMove(uint8_t code, const ModuleModel& m, int indexHigh,
                                 uint8_t indexLow);
Prescription prescribeWriteSpi(uint32_t dword);
Prescription prescribeReadSpi(int regNumber);

// A null array with a positive count: refused, nothing sent.
Prescription prescribeNothing();
