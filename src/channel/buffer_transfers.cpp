// The firmware's word buffer, and the two moves between it and the I2C target.
#include "BrelDravo.h"
#include "channel/i2c_address.h"
#include "channel/vendor_request.h"

namespace {

// Keeps only the low byte of indexHigh: 0x170 with 1 gives 0x7001.
uint16_t moveIndex(int indexHigh, unsigned char indexLow) {
    return static_cast<uint16_t>(((static_cast<uint32_t>(indexHigh) & 0xFF) << 8) | indexLow);
}

}  // namespace

extern "C" {

int Dravo_Write_Word_ToBuffer(unsigned short bufIndex, unsigned short word) {
    uint8_t inBuf[4];
    return sendVendorRequest(VR_BUFFER_WRITE_WORD, word, bufIndex, inBuf, 1) ? 0 : 1;
}

int Dravo_Read_Word_FromBuffer(int bufIndex, int count, unsigned short* words) {
    // A count of zero or less sends nothing and succeeds, even with a null pointer.
    if (count > 0 && words == nullptr) return 1;
    uint8_t inBuf[8];
    for (int i = 0; i < count; ++i) {
        // Adding as unsigned avoids signed overflow, and the cast wraps the index: 0xFFFF plus 1
        // gives 0.
        const uint16_t index =
            static_cast<uint16_t>(static_cast<uint32_t>(bufIndex) + static_cast<uint32_t>(i));
        // A failure ends the loop, leaving the words read so far in the caller's array.
        if (!sendVendorRequest(VR_BUFFER_READ_WORD, 0, index, inBuf, 2)) return 1;
        words[i] = readBackWord(inBuf);
    }
    return 0;
}

int Dravo_Write_I2C_FromBuffer(int indexHigh, unsigned char indexLow) {
    uint8_t inBuf[4];
    // The packed index follows the address word in the request; the byte read back isn't looked
    // at.
    return sendVendorRequest(VR_I2C_WRITE_FROM_BUFFER, i2cAddressWord(),
                             moveIndex(indexHigh, indexLow), inBuf, 1)
               ? 0
               : 1;
}

int Dravo_Read_I2C_ToBuffer(int indexHigh, unsigned char indexLow) {
    uint8_t inBuf[4];
    return sendVendorRequest(VR_I2C_READ_TO_BUFFER, i2cAddressWord(),
                             moveIndex(indexHigh, indexLow), inBuf, 1)
               ? 0
               : 1;
}

}  // extern "C"
