// Register runs done one library call per register. A library run stops at
// its first failed request without saying which item failed; one call per
// register sends the same exchanges for bytes and tells exactly which
// register failed, so nothing read is lost and no register is read twice
// (reading clears some registers). A word call sends the word setup first,
// so one call per word costs one setup request per word.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BrelDravo.hpp"

namespace dravo {

struct RegisterRun {
    // values[i] is register first + i: its value, or nullopt where the read
    // failed. Shorter than asked when stopped early.
    std::vector<std::optional<std::uint16_t>> values;
    std::vector<std::uint16_t> failed;  // the registers whose call failed
    bool interrupted = false;           // Ctrl-C stopped the run
};

enum class AtFailure { kStop, kGoOn };

// Reads count registers from first on (16-bit ones if wide).
RegisterRun readRegisters(breldravo::Connection& board, std::uint16_t first, std::size_t count,
                          bool wide, AtFailure atFailure);
// One register; nullopt if the call failed.
std::optional<std::uint16_t> readRegister(breldravo::Connection& board, std::uint16_t reg,
                                          bool wide);
bool writeRegister(breldravo::Connection& board, std::uint16_t reg, bool wide, std::uint16_t value);
// The first byte write of a command. The board sends a byte write to the
// device its last read or word setup named, since a byte write carries no
// address; so the target (hw, device) is named first by a word setup that
// writes no register, then the byte is written. Through breldravo::Target at
// the hardware address the library has after an open; the same two calls
// for another hardware address. False if either failed: nothing written.
bool writeFirstByte(breldravo::Connection& board, std::uint8_t hw, std::uint8_t device,
                    std::uint16_t reg, std::uint8_t value);

// One call of readRegister or writeRegister and its result, for a host
// that shows every library call (dravo gui's trace).
struct RegisterCall {
    bool write;
    bool wide;
    std::uint16_t reg;
    std::uint16_t value;  // written, or read when ok
    bool ok;
};
// Told of each such call from now on; an empty function stops it.
void observeRegisterCalls(std::function<void(const RegisterCall&)> observer);

// "0x0010, 0x0012 to 0x0014": the registers, runs of neighbours joined.
std::string registerRanges(const std::vector<std::uint16_t>& registers);

}  // namespace dravo
