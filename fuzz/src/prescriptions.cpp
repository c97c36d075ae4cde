/*
 * Spells out the requests each transfer export must send, as a count and a function that yields
 * request i on demand, so even a huge count needs no list. Values from the model are copied when
 * the prescription is built, and later changes of the model do not reach it. Caller data is held
 * by pointer and must outlive the prescription. Word transfers put one setup request at position 0
 * and shift their items by one.
 */
#include "prescriptions.h"

#include "sim/protocol.h"

namespace {

using namespace protocol;

// Register or buffer position of item i: the low 16 bits of base + i.
uint16_t wrapped(int base, uint64_t i) {
    // Unsigned addition wraps where int would overflow: base -2 and item 3 give 1, base 0xFFFF and
    // item 1 give 0.
    return static_cast<uint16_t>(static_cast<uint32_t>(base) + static_cast<uint32_t>(i));
}

Prescription single(Request r) {
    Prescription p;
    p.count = 1;
    p.at = [r](uint64_t) { return r; };
    return p;
}

}  // namespace

Prescription prescribeNothing() {
    Prescription p;
    p.at = [](uint64_t) { return Request{}; };
    return p;
}

Prescription prescribeSetI2CHWAddress(const ModuleModel& m) {
    return single({VR_SET_I2C_HW_ADDRESS, static_cast<uint16_t>(m.i2cHwAddress), 0,
                   readBackLength(VR_SET_I2C_HW_ADDRESS)});
}

// The data byte takes the low half of the word, where other I2C requests hold the device address:
// hardware address 0xA0 and data 0x5C give 0xA05C.
Prescription prescribeWriteI2C(const ModuleModel& m, int regAddress, int count,
                               const uint8_t* data) {
    Prescription p;
    p.count = itemsOf(count);
    const uint32_t hw = m.i2cHwAddress;
    p.at = [=](uint64_t i) {
        return Request{VR_I2C_WRITE_BYTE, static_cast<uint16_t>((hw << 8) | data[i]),
                       wrapped(regAddress, i), readBackLength(VR_I2C_WRITE_BYTE)};
    };
    return p;
}

// The address word is the same for every item and only the register moves on. Hardware address
// 0xA0 with device 3 gives 0xA003.
Prescription prescribeReadI2C(const ModuleModel& m, int regAddress, int count) {
    Prescription p;
    p.count = itemsOf(count);
    const uint16_t word = m.addressWord();
    p.at = [=](uint64_t i) {
        return Request{VR_I2C_READ_BYTE, word, wrapped(regAddress, i),
                       readBackLength(VR_I2C_READ_BYTE)};
    };
    return p;
}

Prescription prescribeWriteI2CWord(const ModuleModel& m, int regAddress, int count,
                                   const uint16_t* words) {
    Prescription p;
    p.setup = 1;
    // The setup request counts too, so a transfer of 3 words has 4 requests.
    p.count = 1 + itemsOf(count);
    const uint16_t word = m.addressWord();
    p.at = [=](uint64_t j) {
        // Only the setup carries the address word. Request 3 then sends words[2] to regAddress +
        // 2. The setup's read-back length differs from that of a word read.
        if (j == 0) return Request{VR_I2C_WORD_SETUP, word, 0, kWordSetupReadBackOfWrite};
        return Request{VR_I2C_WRITE_WORD, words[j - 1], wrapped(regAddress, j - 1),
                       readBackLength(VR_I2C_WRITE_WORD)};
    };
    return p;
}

Prescription prescribeReadI2CWord(const ModuleModel& m, int regAddress, int count) {
    Prescription p;
    p.setup = 1;
    p.count = 1 + itemsOf(count);
    const uint16_t word = m.addressWord();
    // Unlike the word write, each item request repeats the address word, as there is no data to
    // send.
    p.at = [=](uint64_t j) {
        if (j == 0) return Request{VR_I2C_WORD_SETUP, word, 0, readBackLength(VR_I2C_WORD_SETUP)};
        return Request{VR_I2C_READ_WORD, word, wrapped(regAddress, j - 1),
                       readBackLength(VR_I2C_READ_WORD)};
    };
    return p;
}

Prescription prescribeWritePort(uint16_t port, uint8_t value) {
    return single({VR_PORT_WRITE, value, port, readBackLength(VR_PORT_WRITE)});
}

Prescription prescribeReadPort(uint16_t port) {
    return single({VR_PORT_READ, 0, port, readBackLength(VR_PORT_READ)});
}

Prescription prescribeWriteWordToBuffer(uint16_t bufIndex, uint16_t word) {
    return single({VR_BUFFER_WRITE_WORD, word, bufIndex, readBackLength(VR_BUFFER_WRITE_WORD)});
}

Prescription prescribeReadWordFromBuffer(int bufIndex, int count) {
    Prescription p;
    p.count = itemsOf(count);
    p.at = [=](uint64_t i) {
        return Request{VR_BUFFER_READ_WORD, 0, wrapped(bufIndex, i),
                       readBackLength(VR_BUFFER_READ_WORD)};
    };
    return p;
}

Prescription prescribeBufferMove(uint8_t code, const ModuleModel& m, int indexHigh,
                                 uint8_t indexLow) {
    // Only the low byte of indexHigh is used: 0x1FE with indexLow 0x10 gives 0xFE10.
    const uint16_t index =
        static_cast<uint16_t>(((static_cast<uint32_t>(indexHigh) & 0xFF) << 8) | indexLow);
    return single({code, m.addressWord(), index, readBackLength(code)});
}

// The low half goes first: 0x12345678 is sent as 0x5678, then 0x1234.
Prescription prescribeWriteSpi(uint32_t dword) {
    return single({VR_SPI_WRITE_DWORD, static_cast<uint16_t>(dword & 0xFFFF),
                   static_cast<uint16_t>(dword >> 16), readBackLength(VR_SPI_WRITE_DWORD)});
}

Prescription prescribeReadSpi(int regNumber) {
    // Bits 4-15 the low 12 bits of the register number, bits 0-3 the pattern 1110.
    const uint16_t command =
        static_cast<uint16_t>(((static_cast<uint32_t>(regNumber) & 0xFFF) << 4) | 0xE);
    // Register 0x1234 is cut to 0x234 and gives the command 0x234E.
    return single({VR_SPI_READ_DWORD, command, 0, readBackLength(VR_SPI_READ_DWORD)});
}
