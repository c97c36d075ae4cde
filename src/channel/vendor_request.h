// The vendor request: the 6-byte record, the one device-control code that
// carries it, the request codes, and the single exchange every transfer is
// made of.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform.h"
#include "surface/module_state.h"

#pragma pack(push, 1)
struct VendorRequest {
    uint8_t request;
    uint8_t reserved;  // no meaning; always 0
    uint16_t value;    // little-endian, as x86 stores it
    uint16_t index;
};
#pragma pack(pop)
static_assert(sizeof(VendorRequest) == 6, "VendorRequest travels as 6 bytes");

constexpr DWORD IOCTL_VENDOR_REQUEST =
    CTL_CODE(FILE_DEVICE_UNKNOWN, 3, METHOD_BUFFERED, FILE_ANY_ACCESS);
static_assert(IOCTL_VENDOR_REQUEST == 0x0022000C, "vendor request control code");

// Request codes, with the number of bytes each asks back.
enum : uint8_t {
    VR_I2C_READ_BYTE = 0x92,          // 1, the byte read
    VR_I2C_WRITE_BYTE = 0x93,         // 1, discarded
    VR_SET_I2C_HW_ADDRESS = 0x95,     // 1, discarded
    VR_PORT_READ = 0x96,              // 1, the byte read
    VR_PORT_WRITE = 0x97,             // 1, discarded
    VR_I2C_READ_WORD = 0x98,          // 2, the word read
    VR_I2C_WRITE_WORD = 0x99,         // 0
    VR_I2C_WORD_SETUP = 0x9A,         // 0 from a word write, 1 (discarded) from a word read
    VR_BUFFER_WRITE_WORD = 0xBE,      // 1, discarded
    VR_BUFFER_READ_WORD = 0xBF,       // 2, the word read
    VR_I2C_READ_TO_BUFFER = 0xC0,     // 1, discarded
    VR_I2C_WRITE_FROM_BUFFER = 0xC1,  // 1, discarded
    VR_SPI_WRITE_DWORD = 0xD5,        // 1, discarded
    VR_SPI_READ_DWORD = 0xD6,         // 4, the 32-bit value read
};

// One synchronous exchange on hDevice. inBuf receives readBackLength bytes,
// zeroed first so bytes the driver does not deliver read as 0. True when the
// device-control call answered nonzero; nothing else is consulted.
// Inline, so each transfer's constant read-back length makes the clearing a
// plain store and the exchange costs no call beyond DeviceIoControl itself.
inline bool sendVendorRequest(uint8_t request, uint16_t value, uint16_t index, uint8_t* inBuf,
                              DWORD readBackLength) {
    VendorRequest vendorReq = {request, 0, value, index};
    DWORD nBytesRead = 0;  // passed because the platform asks for it; never read
    std::memset(inBuf, 0, readBackLength);
    return DeviceIoControl(hDevice, IOCTL_VENDOR_REQUEST, &vendorReq, sizeof vendorReq, inBuf,
                           readBackLength, &nBytesRead, nullptr) != 0;
}

// Little-endian reads from a read-back buffer.
inline uint16_t readBackWord(const uint8_t* inBuf) {
    return static_cast<uint16_t>(inBuf[0] | (inBuf[1] << 8));
}
inline uint32_t readBackDword(const uint8_t* inBuf) {
    return static_cast<uint32_t>(inBuf[0]) | (static_cast<uint32_t>(inBuf[1]) << 8) |
           (static_cast<uint32_t>(inBuf[2]) << 16) | (static_cast<uint32_t>(inBuf[3]) << 24);
}
