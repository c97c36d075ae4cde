// Counts heap allocations in the benchmark process: malloc, calloc, realloc
// and operator new all go through the counting malloc of this binary.
// Allocations made inside a platform call (the simulator) are counted apart,
// so the library's own share can be told.
#pragma once

#include <cstdint>

struct AllocationCount {
    uint64_t total;
    uint64_t inPlatform;  // made while a platform call was running
    uint64_t library() const { return total - inPlatform; }
};

AllocationCount allocationCount();

// Marks a platform call in progress (see platform_meter.cpp).
void enterPlatform();
void leavePlatform();
