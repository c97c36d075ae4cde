// The Windows services the library calls, from the system's own headers.
#pragma once

#include <windows.h>
#include <setupapi.h>
#include <winioctl.h>

#include "../platform_calls.h"
