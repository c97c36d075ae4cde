// Opening and closing the library's single board connection.
#include <cstdio>

#include "BrelDravo.h"
#include "connection/board_interface.h"
#include "connection/discovery.h"
#include "surface/module_state.h"

extern "C" {

int Dravo_OpenUsbDevice(void) {
    // A board already open is closed first, so its handle does not leak.
    if (hDevice != INVALID_HANDLE_VALUE) {
        CloseHandle(hDevice);
        hDevice = INVALID_HANDLE_VALUE;
    }

    HANDLE handle =
        OpenFirstUsbDevice(&BOARD_INTERFACE_GUID, completeDeviceName, sizeof completeDeviceName);
    if (handle == INVALID_HANDLE_VALUE) {
        // Whatever code the scan's last platform calls left; no line end.
        const int lastError = static_cast<int>(GetLastError());
        std::printf("Failed to open (%s) = %d", completeDeviceName, lastError);
    } else {
        std::printf("DeviceName = (%s)\n", completeDeviceName);
    }
    // Stdout may be a pipe to a lab script; the lines must not wait for exit.
    std::fflush(stdout);

    hDevice = handle;
    if (handle == INVALID_HANDLE_VALUE) return 1;
    i2cHwAddress = BRELDRAVO_DEFAULT_HW_ADDRESS;
    return 0;
}

int Dravo_CloseUsbDevice(void) {
    if (hDevice == INVALID_HANDLE_VALUE) return 1;
    CloseHandle(hDevice);
    hDevice = INVALID_HANDLE_VALUE;
    return 0;
}

}  // extern "C"
