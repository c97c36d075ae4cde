// A target that behaves like a chip: what its chip description
// (formats/chip_description.h) makes of each exchange, and a host's hook.
// A target without either has no Chip, and its exchanges cost what they
// always did.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "formats/chip_description.h"
#include "sim/hook.h"

namespace sim {

struct I2cRegisters {
    std::array<std::uint8_t, 65536> bytes{};
    std::array<std::uint16_t, 65536> words{};
};

class Chip {
public:
    explicit Chip(formats::ChipTarget description);

    // Called before each exchange that addresses the target, with the
    // simulator's clock: settles what is due. False while the target
    // acknowledges nothing (an EEPROM's write cycle).
    bool begin(I2cRegisters& registers, std::uint64_t now);

    // The value a read gives, or -1 when the read is not acknowledged.
    int read(I2cRegisters& registers, bool word, std::uint16_t reg, std::uint64_t now);
    // False when the write is not acknowledged (nothing is stored then).
    bool write(I2cRegisters& registers, bool word, std::uint16_t reg, std::uint16_t value,
               std::uint64_t now);
    // The end of a write transfer (a byte, or a whole buffer move): an
    // EEPROM's write cycle starts.
    void endWrite(std::uint64_t now);

    // The byte register an EEPROM's address names (it wraps at the end), or
    // the register as given; for a buffer move's k-th byte, the address
    // wraps within the first byte's page, as an EEPROM's page write does.
    std::uint16_t byteAddress(std::uint16_t reg) const;
    std::uint16_t pageWriteAddress(std::uint16_t first, unsigned k) const;

    void setHook(BrelDravoSimHook hook, void* context);
    // Whether anything of it runs on the simulator's clock.
    bool runsOnTime() const { return runsOnTime_; }
    bool empty() const {
        return description_.rules.empty() && !description_.eeprom.present && !hook_;
    }

private:
    struct RuleState {
        std::uint64_t reads = 0;  // of its register, for paces by reads
        std::size_t next = 0;     // fifo position
        bool pending = false;     // settle: waiting
        std::uint64_t due = 0;    // settle: exchange number or time it lands
    };
    static std::uint32_t key(bool word, std::uint16_t reg) { return (word ? 0x10000u : 0u) | reg; }
    const std::vector<std::size_t>& rulesAt(std::uint32_t key) const;
    std::uint32_t movingValue(const formats::ChipRule& rule, RuleState& state, std::uint64_t now);
    void settle(I2cRegisters& registers, const formats::ChipRule& rule);

    formats::ChipTarget description_;
    std::vector<RuleState> states_;
    std::bitset<0x20000> hasRules_;  // by key(): a register with statements of its own
    std::unordered_map<std::uint32_t, std::vector<std::size_t>> rulesOf_;     // by key()
    std::unordered_map<std::uint32_t, std::vector<std::size_t>> triggersOf_;  // settles by `when`
    std::vector<std::size_t> pending_;  // settles waiting to land
    bool runsOnTime_ = false;
    std::uint64_t exchanges_ = 0;  // with this target
    bool busy_ = false;            // in an EEPROM's write cycle
    std::uint64_t busyUntil_ = 0;  // exchange number or time
    bool wroteInTransfer_ = false;
    BrelDravoSimHook hook_ = nullptr;
    void* hookContext_ = nullptr;
};

}  // namespace sim
