// i2ctransfer's messages as typed ("w1@0x50 0x64 r8"), and the register
// request of the board they come to. The board has no raw I2C transfer: it
// serves the messages that are a register access, and a line of any other
// shape is a usage error saying why.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dravo {

struct I2cMessage {
    bool read;
    unsigned address;                // the target's address, 0 to 0x3ff
    std::size_t length;              // bytes read or written
    std::vector<std::uint8_t> data;  // a write's bytes (length of them)
    std::string desc;                // as typed, for messages: "w1@0x50"
};

// DESC [DATA]... words: each DESC is {r|w}LENGTH[@address] (LENGTH 0 to
// 65535; the first message names its address, the others keep the one
// before unless they name their own); a write's DATA are its LENGTH bytes,
// the last one given may end in = (repeated to the end of the message),
// + (increasing) or - (decreasing), wrapping at a byte. Throws UsageError.
std::vector<I2cMessage> parseI2cMessages(const std::vector<std::string>& words);

// What the board does for the messages: registers first on of the target
// chip read (count of them) or written (values).
struct RegisterTransfer {
    std::uint8_t chip;
    bool read;
    std::uint16_t first;
    std::size_t count;                 // registers read or written
    std::vector<std::uint8_t> values;  // a write's
};

// The messages as a register request: a write of one address byte (or two,
// high byte first: a 16-bit register address) followed by a read from the
// same target is a read of byte registers; a write alone is its first byte,
// the register address, and the data for the registers from there on.
// Anything else throws UsageError naming why the board cannot send it.
RegisterTransfer registerTransfer(const std::vector<I2cMessage>& messages);

}  // namespace dravo
