/*
 * Packs one request into the 6-byte record and exchanges it synchronously over the shared hDevice,
 * clearing the reply buffer first and returning whether DeviceIoControl answered nonzero.
 */
#include "vendor_request.h"

#include <cstring>

#include "surface/module_state.h"

bool sendVendorRequest(uint8_t request, uint16_t value, uint16_t index, uint8_t* inBuf,
                       DWORD readBackLength) {
    VendorRequest vendorReq = {request, 0, value, index};
    DWORD nBytesRead = 0;  // passed because the platform asks for it; never read
    std::memset(inBuf, 0, readBackLength);
    return DeviceIoControl(hDevice, IOCTL_VENDOR_REQUEST, &vendorReq, sizeof vendorReq, inBuf,
                           readBackLength, &nBytesRead, nullptr) != 0;
}
