// The device-interface class of the board's kernel driver, and the bound on
// enumeration errors shared by every scan of that class.
#pragma once

#include "BrelDravo.h"
#include "platform.h"

// Each build carries its own value; CMake builds the file of the configuration.
extern const GUID BOARD_INTERFACE_GUID;

// A scan gives up after this many member indexes in a row that fail with a
// code other than ERROR_NO_MORE_ITEMS: no list goes on failing for ever, and
// an unusable device-information set fails at every index.
constexpr DWORD kMaxFailingMemberIndexes = BRELDRAVO_MAX_FAILING_INDEXES;
