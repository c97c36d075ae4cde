// The board's vendor-request protocol as the test side knows it: the
// device-control code, the record's length, the request codes and the bytes
// each one asks back. Used by the simulated board and its trace, the fuzz
// oracle and the benchmarks. Written apart from the library's own headers on
// purpose: these are the library's judges, and a constant shared with it
// would hide a wrong constant there.
#pragma once

#include <cstdint>

namespace protocol {

// The device-control code that carries a vendor request, and the length of
// its input, the request record.
constexpr uint32_t IOCTL_VENDOR_REQUEST = 0x0022000C;
constexpr uint32_t kRecordLength = 6;

constexpr uint8_t VR_I2C_READ_BYTE = 0x92;
constexpr uint8_t VR_I2C_WRITE_BYTE = 0x93;
constexpr uint8_t VR_SET_I2C_HW_ADDRESS = 0x95;
constexpr uint8_t VR_PORT_READ = 0x96;
constexpr uint8_t VR_PORT_WRITE = 0x97;
constexpr uint8_t VR_I2C_READ_WORD = 0x98;
constexpr uint8_t VR_I2C_WRITE_WORD = 0x99;
constexpr uint8_t VR_I2C_WORD_SETUP = 0x9A;
constexpr uint8_t VR_BUFFER_WRITE_WORD = 0xBE;
constexpr uint8_t VR_BUFFER_READ_WORD = 0xBF;
constexpr uint8_t VR_I2C_READ_TO_BUFFER = 0xC0;
constexpr uint8_t VR_I2C_WRITE_FROM_BUFFER = 0xC1;
constexpr uint8_t VR_SPI_WRITE_DWORD = 0xD5;
constexpr uint8_t VR_SPI_READ_DWORD = 0xD6;

struct RequestCode {
    uint8_t code;
    const char* name;
    uint32_t readBack;  // bytes asked back, and the most the board returns
};

// Every code the library sends. VR_I2C_WORD_SETUP asks one byte back when the
// word read sends it; the word write asks none (kWordSetupReadBackOfWrite).
constexpr RequestCode kRequestCodes[] = {
    {VR_I2C_READ_BYTE, "VR_I2C_READ_BYTE", 1},
    {VR_I2C_WRITE_BYTE, "VR_I2C_WRITE_BYTE", 1},
    {VR_SET_I2C_HW_ADDRESS, "VR_SET_I2C_HW_ADDRESS", 1},
    {VR_PORT_READ, "VR_PORT_READ", 1},
    {VR_PORT_WRITE, "VR_PORT_WRITE", 1},
    {VR_I2C_READ_WORD, "VR_I2C_READ_WORD", 2},
    {VR_I2C_WRITE_WORD, "VR_I2C_WRITE_WORD", 0},
    {VR_I2C_WORD_SETUP, "VR_I2C_WORD_SETUP", 1},
    {VR_BUFFER_WRITE_WORD, "VR_BUFFER_WRITE_WORD", 1},
    {VR_BUFFER_READ_WORD, "VR_BUFFER_READ_WORD", 2},
    {VR_I2C_READ_TO_BUFFER, "VR_I2C_READ_TO_BUFFER", 1},
    {VR_I2C_WRITE_FROM_BUFFER, "VR_I2C_WRITE_FROM_BUFFER", 1},
    {VR_SPI_WRITE_DWORD, "VR_SPI_WRITE_DWORD", 1},
    {VR_SPI_READ_DWORD, "VR_SPI_READ_DWORD", 4},
};
constexpr uint32_t kWordSetupReadBackOfWrite = 0;

// The entry of code, or nullptr for a code the library never sends.
constexpr const RequestCode* findRequestCode(uint8_t code) {
    for (const RequestCode& entry : kRequestCodes)
        if (entry.code == code) return &entry;
    return nullptr;
}

// The read-back length of a code the library sends (for VR_I2C_WORD_SETUP,
// that of the word read).
constexpr uint32_t readBackLength(uint8_t code) {
    const RequestCode* entry = findRequestCode(code);
    return entry ? entry->readBack : 0;
}

}  // namespace protocol
