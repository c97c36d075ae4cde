// Turns input bytes into the platform the calls meet: the board class's
// interfaces (paths of any length, absent ones, unreadable detail records,
// odd detail sizes, CreateFileA failures, enumeration errors), endless
// enumeration errors, SetupDiGetClassDevsA failing, failing and short
// exchanges, and the I2C targets on the board. Sets the simulator up with it
// and keeps the mirror in PlatformPlan.
#pragma once

#include "byte_reader.h"
#include "model.h"

// The whole plan, read at the start of an input.
void decodePlan(ByteReader& r, PlatformPlan& plan);

// A new set of interfaces and scan faults, as a step in the middle of a run.
void decodeInterfaces(ByteReader& r, PlatformPlan& plan);

// Exchange number `nth` (since reset, 1-based) fails.
void planExchangeFailure(PlatformPlan& plan, unsigned nth);

// One exchange fault near `next`, the number of the next exchange.
void decodeExchangeFault(ByteReader& r, PlatformPlan& plan, unsigned next);

// Adds or removes I2C targets on the board.
void decodeBoardTargets(ByteReader& r);

// A platform error code: end-of-list, small, any 32-bit, top bit set.
DWORD decodeErrorCode(ByteReader& r);
