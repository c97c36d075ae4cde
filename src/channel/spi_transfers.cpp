// 32-bit SPI writes and SPI register reads.
#include "BrelDravo.h"
#include "channel/vendor_request.h"

extern "C" {

int Dravo_Write_SPI_DWORD(unsigned int dword) {
    uint8_t inBuf[4];
    return sendVendorRequest(VR_SPI_WRITE_DWORD, static_cast<uint16_t>(dword),
                             static_cast<uint16_t>(dword >> 16), inBuf, 1)
               ? 0
               : 1;
}

int Dravo_Read_SPI_DWORD(int regNumber) {
    // Command word: the register number's low 12 bits above the read pattern 1110.
    const uint16_t command = static_cast<uint16_t>((static_cast<uint32_t>(regNumber) << 4) | 0xE);
    uint8_t inBuf[4];
    if (!sendVendorRequest(VR_SPI_READ_DWORD, command, 0, inBuf, 4)) return 1;
    // A register reading 1 is indistinguishable from the failure result.
    return static_cast<int>(readBackDword(inBuf));
}

}  // extern "C"
