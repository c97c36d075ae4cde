/*
 * Applies one target's chip description to its reads and writes, working on the register arrays
 * passed in. begin comes first for each exchange: it numbers the exchange, lands the settles that
 * are due and says whether the target answers. read and write then run the register's rules in
 * order over the stored bits and offer the result to the hook; write also starts the settles that
 * its value triggers. endWrite closes a write transfer and may open the EEPROM's write cycle,
 * which the next begin tests. A rule's index links description_.rules, states_, pending_ and both
 * lookup maps.
 */
#include "chip.h"

#include <cmath>

namespace sim {

using formats::ChipRule;
using formats::ChipRuleKind;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A well-mixed 64-bit value of (seed, step): noise that is the same for the
// same step, however the steps are reached.
std::uint64_t mix(std::uint64_t seed, std::uint64_t step) {
    // The + 1 keeps seed 0 at step 0 from entering as zero, which the shifts and multiplications
    // below would hand back as zero. The arithmetic wraps at 64 bits by design of unsigned types.
    std::uint64_t z = seed + (step + 1) * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Limits the value before the cast, since converting a negative or too large double to an unsigned
// integer is undefined. The cast drops any fraction, so the sine rounds before calling this.
std::uint32_t clampToField(double value, const formats::ChipField& field) {
    if (value <= 0) return 0;
    const double largest = field.largest();
    return value >= largest ? field.largest() : static_cast<std::uint32_t>(value);
}

std::uint16_t withField(std::uint16_t registerValue, const formats::ChipField& field,
                        std::uint32_t fieldValue) {
    return static_cast<std::uint16_t>((registerValue & ~field.mask) | field.place(fieldValue));
}

}  // namespace

// states_ is sized from description_ because the parameter has been moved from by then; this needs
// description_ to stay declared before states_ in the class.
Chip::Chip(formats::ChipTarget description)
    : description_(std::move(description)), states_(description_.rules.size()) {
    for (std::size_t i = 0; i < description_.rules.size(); ++i) {
        const ChipRule& rule = description_.rules[i];
        const std::uint32_t k = key(rule.field.word, rule.field.reg);
        hasRules_.set(k);
        rulesOf_[k].push_back(i);
        runsOnTime_ = runsOnTime_ || rule.pace.byTime || rule.delay.byTime;
        if (rule.kind == ChipRuleKind::kSettle) {
            // A settle is filed twice: under the register it changes and under the register whose
            // write starts it. The trigger must be marked in hasRules_ too, as write consults
            // triggersOf_ only for marked registers.
            const std::uint32_t trigger = key(rule.when.word, rule.when.reg);
            hasRules_.set(trigger);
            triggersOf_[trigger].push_back(i);
        }
    }
    const formats::ChipEeprom& eeprom = description_.eeprom;
    runsOnTime_ = runsOnTime_ || (eeprom.present && eeprom.writeCycle.byTime);
}

// A register marked only as a trigger has no entry in rulesOf_. The static empty list gives such a
// lookup something that outlives the call, and nothing is added to the map.
const std::vector<std::size_t>& Chip::rulesAt(std::uint32_t k) const {
    static const std::vector<std::size_t> none;
    const auto found = rulesOf_.find(k);
    return found == rulesOf_.end() ? none : found->second;
}

void Chip::setHook(BrelDravoSimHook hook, void* context) {
    hook_ = hook;
    hookContext_ = context;
}

// With a size of 256, register 0x0105 names byte 0x05. The size must not be zero when an EEPROM is
// present.
std::uint16_t Chip::byteAddress(std::uint16_t reg) const {
    return description_.eeprom.present ? static_cast<std::uint16_t>(reg % description_.eeprom.size)
                                       : reg;
}

// With 16-byte pages, first = 30 and k = 3 give pageStart 16 and (14 + 3) % 16 = 1, so the byte
// lands at 17, not at 33. Without an EEPROM the address runs on and wraps only at 16 bits.
std::uint16_t Chip::pageWriteAddress(std::uint16_t first, unsigned k) const {
    if (!description_.eeprom.present) return static_cast<std::uint16_t>(first + k);
    const std::uint32_t start = byteAddress(first);
    const std::uint32_t page = description_.eeprom.page;
    const std::uint32_t pageStart = start - start % page;
    return static_cast<std::uint16_t>(pageStart + (start - pageStart + k) % page);
}

void Chip::settle(I2cRegisters& registers, const ChipRule& rule) {
    if (rule.field.word)
        registers.words[rule.field.reg] =
            withField(registers.words[rule.field.reg], rule.field, rule.value);
    else
        registers.bytes[rule.field.reg] = static_cast<std::uint8_t>(
            withField(registers.bytes[rule.field.reg], rule.field, rule.value));
}

bool Chip::begin(I2cRegisters& registers, std::uint64_t now) {
    const std::uint64_t exchange = ++exchanges_;
    for (std::size_t p = 0; p < pending_.size();) {
        const std::size_t i = pending_[p];
        const ChipRule& rule = description_.rules[i];
        const std::uint64_t clock = rule.delay.byTime ? now : exchange;
        // A rule is due once its clock reaches the mark. A delay of 2 exchanges started in
        // exchange 5 is due at 8: exchanges 6 and 7 still see the old field, and 8 sees the new
        // one.
        if (clock < states_[i].due) {
            ++p;
            continue;
        }
        settle(registers, rule);
        states_[i].pending = false;
        // The last entry fills the gap and p stays put, so the moved entry is examined next. The
        // order of pending_ is therefore not kept.
        pending_[p] = pending_.back();
        pending_.pop_back();
    }
    if (busy_) {
        const formats::ChipDelay& cycle = description_.eeprom.writeCycle;
        // Counted in exchanges the limit is inclusive: a cycle of 2 begun in exchange 5 refuses 6
        // and 7 and answers 8. Refused exchanges count, so polling brings the end nearer. By time,
        // the target answers as soon as now equals busyUntil_.
        busy_ = cycle.byTime ? now < busyUntil_ : exchange <= busyUntil_;
    }
    // Reset even while busy, so that a refused exchange followed by endWrite does not extend the
    // cycle.
    wroteInTransfer_ = false;
    return !busy_;
}

std::uint32_t Chip::movingValue(const ChipRule& rule, RuleState& state, std::uint64_t now) {
    // Paced by reads, the count before this read is used: with every = 3, the first three reads
    // share step 0. The pace must not be zero.
    const std::uint64_t step =
        rule.pace.byTime ? now / rule.pace.every : state.reads / rule.pace.every;
    ++state.reads;
    switch (rule.kind) {
    case ChipRuleKind::kRamp: {
        // From 10 to 20 by 4 this gives 10 / 4 + 1 = 3 values: 10, 14, 18, then 10 again. The end
        // is reached only when the step divides the range.
        const std::uint64_t values =
            static_cast<std::uint64_t>((rule.to - rule.from) / rule.step) + 1;
        return static_cast<std::uint32_t>(rule.from +
                                          static_cast<std::int64_t>(step % values) * rule.step);
    }
    case ChipRuleKind::kSine: {
        // Reducing step by the period first keeps the angle within one turn, so precision does not
        // fade as step grows. Period 4, mid 100 and amplitude 50 give 100, 150, 100, 50.
        const double angle =
            2.0 * kPi * static_cast<double>(step % rule.period) / static_cast<double>(rule.period);
        return clampToField(std::floor(rule.mid + rule.amplitude * std::sin(angle) + 0.5),
                            rule.field);
    }
    case ChipRuleKind::kSquare:
        // An odd period has the longer half high: with 5, steps 0 and 1 are low and steps 2 to 4
        // are high.
        return static_cast<std::uint32_t>(step % rule.period < rule.period / 2 ? rule.low
                                                                               : rule.high);
    case ChipRuleKind::kNoise: {
        // A spread of 3 gives a width of 7, and so offsets from -3 to 3.
        const auto width = static_cast<std::uint64_t>(2 * rule.spread + 1);
        const auto offset = static_cast<std::int64_t>(mix(rule.seed, step) % width) - rule.spread;
        return clampToField(static_cast<double>(rule.mid + offset), rule.field);
    }
    case ChipRuleKind::kSamples: return rule.values[step % rule.values.size()];
    default: return 0;
    }
}

int Chip::read(I2cRegisters& registers, bool word, std::uint16_t reg, std::uint64_t now) {
    std::uint16_t stored = word ? registers.words[reg] : registers.bytes[reg];
    // value is what the caller gets and stored is what stays in the register; the rules below
    // change one or both. A write-only field, for example, alters value alone and leaves the real
    // bits in place.
    std::uint16_t value = stored;
    const std::uint32_t k = key(word, reg);
    if (hasRules_.test(k)) {
        std::uint16_t cleared = 0;  // clear-on-read bits, cleared once the value is taken
        for (const std::size_t i : rulesAt(k)) {
            const ChipRule& rule = description_.rules[i];
            RuleState& state = states_[i];
            switch (rule.kind) {
            case ChipRuleKind::kWriteOnly: value = withField(value, rule.field, rule.value); break;
            case ChipRuleKind::kClearOnRead: cleared |= rule.field.mask; break;
            case ChipRuleKind::kCounter: {
                const std::uint32_t now_ = rule.field.take(stored);
                // The read gives the count before the step. In a field whose largest value is 15,
                // a count of 14 with step 3 returns 14 and stores 17 % 16 = 1.
                const std::uint32_t next =
                    static_cast<std::uint32_t>(now_ + rule.step) % (rule.field.largest() + 1);
                value = withField(value, rule.field, now_);
                stored = withField(stored, rule.field, next);
                break;
            }
            case ChipRuleKind::kFifo: {
                // Once the list is used up, next stays at its end and each further read gives
                // rule.value.
                const std::uint32_t given =
                    state.next < rule.values.size() ? rule.values[state.next++] : rule.value;
                value = withField(value, rule.field, given);
                stored = withField(stored, rule.field, given);
                break;
            }
            case ChipRuleKind::kRamp:
            case ChipRuleKind::kSine:
            case ChipRuleKind::kSquare:
            case ChipRuleKind::kNoise:
            case ChipRuleKind::kSamples: {
                const std::uint32_t moved = movingValue(rule, state, now);
                value = withField(value, rule.field, moved);
                stored = withField(stored, rule.field, moved);
                break;
            }
            default: break;
            }
        }
        stored = static_cast<std::uint16_t>(stored & ~cleared);
        if (word)
            registers.words[reg] = stored;
        else
            registers.bytes[reg] = static_cast<std::uint8_t>(stored);
    }
    // The register has been updated by now, so a refusal here does not bring back a consumed fifo
    // entry or a cleared bit. A replacement answer goes to the caller only, not into the register;
    // a negative answer other than the refusal leaves value alone.
    if (hook_) {
        const int answer = hook_(
            hookContext_, word ? BRELDRAVO_SIM_WORD_READ : BRELDRAVO_SIM_BYTE_READ, reg, value);
        if (answer == BRELDRAVO_SIM_HOOK_NACK) return -1;
        if (answer >= 0) value = static_cast<std::uint16_t>(answer & (word ? 0xFFFF : 0xFF));
    }
    return value;
}

bool Chip::write(I2cRegisters& registers, bool word, std::uint16_t reg, std::uint16_t written,
                 std::uint64_t now) {
    const std::uint16_t old = word ? registers.words[reg] : registers.bytes[reg];
    std::uint16_t stored = written;
    const std::uint32_t k = key(word, reg);
    const bool ruled = hasRules_.test(k);
    if (ruled) {
        for (const std::size_t i : rulesAt(k)) {
            const ChipRule& rule = description_.rules[i];
            const std::uint16_t mask = rule.field.mask;
            switch (rule.kind) {
            case ChipRuleKind::kReadOnly:
                if (rule.nack) return false;
                stored = static_cast<std::uint16_t>((stored & ~mask) | (old & mask));
                break;
            case ChipRuleKind::kWriteOneClears:
                // Old bits 1101 written with 0100 become 1001: a one clears its bit, and a zero
                // leaves it.
                stored = static_cast<std::uint16_t>((stored & ~mask) | (old & mask & ~written));
                break;
            case ChipRuleKind::kSelfClearing:
                stored = static_cast<std::uint16_t>(stored & ~mask);
                break;
            default: break;
            }
        }
    }
    // The hook sees the value after the rules and runs before the store, so its refusal leaves the
    // register and the settles untouched.
    if (hook_) {
        const int answer = hook_(
            hookContext_, word ? BRELDRAVO_SIM_WORD_WRITE : BRELDRAVO_SIM_BYTE_WRITE, reg, stored);
        if (answer == BRELDRAVO_SIM_HOOK_NACK) return false;
        if (answer >= 0) stored = static_cast<std::uint16_t>(answer & (word ? 0xFFFF : 0xFF));
    }
    if (word)
        registers.words[reg] = stored;
    else
        registers.bytes[reg] = static_cast<std::uint8_t>(stored);
    wroteInTransfer_ = true;
    // Triggers follow the store, so an immediate settle into the same register overrides the bits
    // just written.
    if (ruled) {
        const auto triggered = triggersOf_.find(k);
        if (triggered != triggersOf_.end()) {
            for (const std::size_t i : triggered->second) {
                const ChipRule& rule = description_.rules[i];
                // The test uses the value as sent, not stored: a self-clearing start bit is
                // already zero in stored but must still start its settle.
                if (!rule.anyWrite && rule.when.take(written) != rule.whenValue) continue;
                if (rule.delay.amount == 0) {
                    settle(registers, rule);
                    continue;
                }
                RuleState& state = states_[i];
                // A new command starts the wait again, as a chip restarts its
                // conversion: one wait a statement.
                state.due = rule.delay.byTime ? now + rule.delay.amount
                                              : exchanges_ + rule.delay.amount + 1;
                if (!state.pending) pending_.push_back(i);
                state.pending = true;
            }
        }
    }
    return true;
}

void Chip::endWrite(std::uint64_t now) {
    // A transfer in which no write was stored starts no cycle.
    if (!description_.eeprom.present || !wroteInTransfer_) return;
    const formats::ChipDelay& cycle = description_.eeprom.writeCycle;
    if (cycle.amount == 0) return;
    busy_ = true;
    busyUntil_ = cycle.byTime ? now + cycle.amount : exchanges_ + cycle.amount;
}

}  // namespace sim
