// Byte access to the board's ports.
#include "BrelDravo.h"
#include "channel/vendor_request.h"

extern "C" {

int Dravo_WritePort(unsigned short port, unsigned char value) {
    uint8_t inBuf[4];
    return sendVendorRequest(VR_PORT_WRITE, value, port, inBuf, 1) ? 0 : 1;
}

int Dravo_ReadPort(unsigned short port) {
    uint8_t inBuf[4];
    if (!sendVendorRequest(VR_PORT_READ, 0, port, inBuf, 1)) return -1;
    return inBuf[0];
}

}  // extern "C"
