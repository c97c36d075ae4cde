// Chip descriptions: how the simulated board's I2C targets behave on top of
// their registers (BRELDRAVO_SIM_CHIPS). The format, with examples, is
// described in sim/README.md; in short, one statement a line, `#` to the
// end of a line a comment:
//
//   target 0xa003                       the target the lines below describe
//   read-only FIELD [nack]              a write keeps those bits (nack: fails)
//   write-only REG [reads VALUE]        a read gives VALUE
//   write-1-clears FIELD | clear-on-read FIELD | self-clearing FIELD
//   settle FIELD to V after N exchanges|DURATION when FIELD2 is V2|REG2 is written
//   ramp FIELD from A to B [step S] every PACE
//   sine FIELD mid M amplitude A period P every PACE
//   square FIELD low L high H period P every PACE
//   noise FIELD mid M spread S seed N every PACE
//   samples FIELD V1 V2 ... every PACE
//   counter FIELD [step S]
//   fifo FIELD V1 V2 ... [then V]
//   eeprom size N page P write-cycle DURATION|N exchanges
//
// FIELD is REG [bits MASK], REG a byte register (0x10) or `word 0x10`;
// values are the field's own, placed at the mask's lowest bit. PACE is
// `N reads` (or `1 read`) or a DURATION (a whole number and ns, us, ms or s).
//
// The file is read with the limits of input_limits.h; a malformed statement
// is refused with its line, and nothing of a refused file is used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace formats {

// Bounds on what a description may ask for, so its memory stays small.
constexpr std::size_t kChipMaxTargets = 256;
constexpr std::size_t kChipMaxRules = 65536;   // statements, all targets together
constexpr std::size_t kChipMaxValues = 65536;  // values in one list

// The bits of one register a statement acts on.
struct ChipField {
    bool word = false;  // the target's 16-bit register space
    std::uint16_t reg = 0;
    std::uint16_t mask = 0xFF;
    unsigned shift = 0;  // of the mask's lowest bit

    std::uint16_t place(std::uint32_t fieldValue) const {
        return static_cast<std::uint16_t>((fieldValue << shift) & mask);
    }
    std::uint32_t take(std::uint16_t registerValue) const {
        return (registerValue & mask) >> shift;
    }
    std::uint32_t largest() const { return mask >> shift; }
};

// A step of a moving value: once per `every` reads of its register, or per
// `every` nanoseconds of the simulator's clock.
struct ChipPace {
    bool byTime = false;
    std::uint64_t every = 1;
};

// A wait: a number of exchanges with the target, or nanoseconds.
struct ChipDelay {
    bool byTime = false;
    std::uint64_t amount = 0;
};

enum class ChipRuleKind {
    kReadOnly,
    kWriteOnly,
    kWriteOneClears,
    kClearOnRead,
    kSelfClearing,
    kSettle,
    kRamp,
    kSine,
    kSquare,
    kNoise,
    kSamples,
    kCounter,
    kFifo,
};

struct ChipRule {
    ChipRuleKind kind = ChipRuleKind::kReadOnly;
    ChipField field;
    unsigned line = 0;  // in the file, for messages

    bool nack = false;        // read-only: the write is not acknowledged
    std::uint32_t value = 0;  // write-only: what reads give; settle: the new value; fifo: `then`

    // settle: after a write to `when`'s register whose value has `whenValue`
    // in `when` (any write with anyWrite), `field` takes `value` after `delay`.
    ChipDelay delay;
    ChipField when;
    bool anyWrite = false;
    std::uint32_t whenValue = 0;

    // Moving values and counters: the numbers of the statement as written.
    ChipPace pace;
    std::int64_t from = 0, to = 0, step = 1;  // ramp; counter's step
    std::int64_t mid = 0, amplitude = 0, spread = 0, low = 0, high = 0;
    std::uint64_t period = 1, seed = 0;
    std::vector<std::uint32_t> values;  // samples, fifo
};

struct ChipEeprom {
    bool present = false;
    std::uint32_t size = 0;  // byte registers 0..size-1
    std::uint32_t page = 1;
    ChipDelay writeCycle;
    unsigned line = 0;
};

struct ChipTarget {
    std::uint16_t addressWord = 0;
    std::vector<ChipRule> rules;  // in the order of the file
    ChipEeprom eeprom;
};

struct ChipDescription {
    std::vector<ChipTarget> targets;  // in the order of their first `target` line
};

struct ChipReading {
    ChipDescription description;  // empty when refused
    // Empty when read; otherwise what follows the file's name in a message
    // (", line 4: 'bits' wants a mask of 0x1 to 0xff").
    std::string error;
};

ChipReading readChipDescription(const std::string& path);

// A duration as the simulator's settings and descriptions write it: a whole
// number and ns, us, ms or s ("5ms"), or 0. False when malformed or past an
// hour.
bool parseSimDuration(const std::string& text, std::uint64_t* nanoseconds);

}  // namespace formats
