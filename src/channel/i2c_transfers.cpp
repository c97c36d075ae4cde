// Byte and 16-bit word access to the registers of the I2C target, one vendor
// request per item.
#include "BrelDravo.h"
#include "channel/i2c_address.h"
#include "channel/vendor_request.h"
#include "surface/module_state.h"

namespace {

// Register of item i: wraps from 0xFFFF to 0x0000.
uint16_t registerIndex(int regAddress, int i) {
    // Adds as unsigned, so no sum overflows an int.
    return static_cast<uint16_t>(static_cast<uint32_t>(regAddress) + static_cast<uint32_t>(i));
}

// Sends the setup that precedes the words of a word transfer.
bool sendWordSetup(DWORD readBackLength) {
    uint8_t inBuf[8];
    return sendVendorRequest(VR_I2C_WORD_SETUP, i2cAddressWord(), 0, inBuf, readBackLength);
}

}  // namespace

extern "C" {

// Only stores the two parts, which later transfers read afresh for each request; nothing is sent,
// so it works without an open board.
int Dravo_SetI2CDeviceAddress(int hwAddress, unsigned char deviceAddress) {
    i2cHwAddress = static_cast<uint32_t>(hwAddress);
    i2cDeviceAddress = deviceAddress;
    return 0;
}

int Dravo_SetI2CHWAddress(void) {
    uint8_t inBuf[4];
    // Only the low 16 bits of the stored hardware address are sent.
    return sendVendorRequest(VR_SET_I2C_HW_ADDRESS, static_cast<uint16_t>(i2cHwAddress), 0, inBuf,
                             1)
               ? 0
               : 1;
}

// Each byte shares its word with the hardware address: 0xA0 and data 0x11 give 0xA011. On a
// failure the bytes already sent stay written.
int Dravo_WriteI2C(int regAddress, int count, const unsigned char* data) {
    if (count > 0 && data == nullptr) return 1;
    uint8_t inBuf[4];
    for (int i = 0; i < count; ++i) {
        // The device address does not travel in byte writes.
        const uint16_t dataWord = static_cast<uint16_t>((i2cHwAddress << 8) | data[i]);
        if (!sendVendorRequest(VR_I2C_WRITE_BYTE, dataWord, registerIndex(regAddress, i), inBuf, 1))
            return 1;
    }
    return 0;
}

int Dravo_ReadI2C(int regAddress, int count, unsigned char* data) {
    if (count > 0 && data == nullptr) return 1;
    uint8_t inBuf[4];
    for (int i = 0; i < count; ++i) {
        if (!sendVendorRequest(VR_I2C_READ_BYTE, i2cAddressWord(), registerIndex(regAddress, i),
                               inBuf, 1))
            return 1;
        // Stored only after the request succeeded, so the failing item and those after it keep the
        // caller's values.
        data[i] = inBuf[0];
    }
    return 0;
}

int Dravo_WriteI2CWord(int regAddress, int count, const unsigned short* words) {
    if (count > 0 && words == nullptr) return 1;
    // The setup goes out even for a count of zero, so its failure is then the result.
    if (!sendWordSetup(0)) return 1;
    uint8_t inBuf[8];
    for (int i = 0; i < count; ++i) {
        // Word writes ask for no bytes back, yet a buffer is still passed.
        if (!sendVendorRequest(VR_I2C_WRITE_WORD, words[i], registerIndex(regAddress, i), inBuf, 0))
            return 1;
    }
    return 0;
}

int Dravo_ReadI2CWord(int regAddress, int count, unsigned short* words) {
    if (count > 0 && words == nullptr) return 1;
    // One setup, reading back one byte here, covers all the words that follow.
    if (!sendWordSetup(1)) return 1;
    uint8_t inBuf[8];
    for (int i = 0; i < count; ++i) {
        if (!sendVendorRequest(VR_I2C_READ_WORD, i2cAddressWord(), registerIndex(regAddress, i),
                               inBuf, 2))
            return 1;
        words[i] = readBackWord(inBuf);
    }
    return 0;
}

}  // extern "C"
