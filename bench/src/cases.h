// The measured cases, shared by the timed benchmarks and the instruction
// counts: each transfer export against a baseline that makes the same
// exchanges by calling DeviceIoControl itself, and the open with interfaces
// ahead of the one that opens.
#pragma once

#include <cstddef>

#include "platform.h"

enum class Transfer { ReadI2C, WriteI2C, ReadI2CWord, ReadWordFromBuffer };

constexpr Transfer kTransfers[] = {Transfer::ReadI2C, Transfer::WriteI2C, Transfer::ReadI2CWord,
                                   Transfer::ReadWordFromBuffer};
constexpr int kItemCounts[] = {1, 64, 4096};
constexpr unsigned kInterfacesBefore[] = {1, 10, 100, 1000};

const char* exportName(Transfer transfer);

// A fresh simulator with recording off and the default board open; returns
// the board's handle for the baseline.
HANDLE openQuietBoard();
void closeBoard();

// One call of the export with `items` items; false if it failed.
bool runLibrary(Transfer transfer, int items);
// The export's exchanges, made directly on `board`; false if one failed.
bool runBaseline(Transfer transfer, int items, HANDLE board);

// A fresh simulator with recording off and `before` present interfaces
// whose CreateFileA fails ahead of the board.
void prepareOpen(unsigned before);
// One Dravo_OpenUsbDevice (closing the board the last one opened); false if
// it failed.
bool runOpen();
