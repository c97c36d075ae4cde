// The platform calls of BrelDravo.dll that the simulator answers in a test
// host: the device-setup calls, CreateFileA, CloseHandle, DeviceIoControl and
// MessageBoxA. Every other import (GetLastError, the C runtime) stays the
// system's.
#pragma once

#include <vector>

#include "import_redirect.h"

const std::vector<ImportRedirect>& simulatorImports();
