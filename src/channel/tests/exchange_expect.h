// Expected vendor-request exchanges, checked against what the simulated
// driver recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/protocol.h"
#include "sim/simulator.h"

// The target the suites address: the board's default chip.
constexpr uint16_t kTarget = 0xA003;

struct ExpectedExchange {
    uint8_t bytes[6];    // the VendorRequest as it travels
    DWORD outputLength;  // the read-back length asked for
};

inline std::string hexBytes(const uint8_t* bytes, size_t n) {
    std::string text;
    char byte[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(byte, sizeof byte, i ? " %02X" : "%02X", bytes[i]);
        text += byte;
    }
    return text;
}

// Every exchange recorded since the last reset, in order, against the
// expected list; also what every vendor request has in common: the one
// control code, input length 6, an output buffer even for length 0, a byte
// count, no overlapped structure.
inline void expectExchanges(const std::vector<ExpectedExchange>& expected) {
    const std::vector<sim::ExchangeRecord>& got = sim::exchanges();
    ASSERT_EQ(got.size(), expected.size()) << "number of exchanges";
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("exchange " + std::to_string(i + 1));
        EXPECT_EQ(hexBytes(got[i].input, 6), hexBytes(expected[i].bytes, 6));
        EXPECT_EQ(got[i].outputLength, expected[i].outputLength);
        EXPECT_EQ(got[i].code, protocol::IOCTL_VENDOR_REQUEST);
        EXPECT_EQ(got[i].inputLength, 6u);
        EXPECT_TRUE(got[i].outputBufferPassed);
        EXPECT_TRUE(got[i].bytesReturnedPassed);
        EXPECT_FALSE(got[i].overlappedPassed);
    }
}
