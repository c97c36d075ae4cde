#include "module_state.h"

#include "BrelDravo.h"

// Load values only: no code runs at load to change them.
HANDLE hDevice = INVALID_HANDLE_VALUE;
uint32_t i2cHwAddress = 0;
uint8_t i2cDeviceAddress = BRELDRAVO_DEFAULT_DEVICE_ADDRESS;
char completeDeviceName[kCompleteDeviceNameSize] = {};
