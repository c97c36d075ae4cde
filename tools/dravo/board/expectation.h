// What expect and wait check: a register, or one field of it (a NAME.FIELD
// of the register map), against an expected value.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "board/context.h"

namespace dravo {

struct Expectation {
    std::uint16_t reg;
    bool wide;
    std::uint16_t value;                // in place in the register
    std::optional<std::uint16_t> mask;  // the bits compared; all when none
    // A field of the map: messages give its value and name ("CTRL.MODE").
    struct Field {
        std::string name;
        std::string bits;  // "bits 5:4"
        unsigned low;
        int digits;
    };
    std::optional<Field> field;
};

// Reads the register once and compares; a mismatch is exit 1.
ExitCode runExpect(Context& ctx, const Expectation& e);

// What the messages name: "CTRL.MODE (bits 5:4 of byte register 0x0007)"
// for a field, else "byte register 0x0010".
std::string subjectOf(const Expectation& e);
// A value as the messages show it: a field's bits shifted down ("0x2"), or
// the whole register ("0x44").
std::string shownValue(const Expectation& e, std::uint16_t value);
// The report's field, field_value and field_expected, for a field.
void reportField(Report& report, const Expectation& e, std::uint16_t read);

// wait: polls until the register (or field) holds the value.
struct WaitPlan {
    Expectation target;
    std::chrono::milliseconds timeout;
    std::chrono::milliseconds interval;
    // Failed reads allowed before it gives up; none: any until the timeout.
    std::optional<std::uint64_t> failures;
};
// --timeout and --interval as typed (default 1s and 10ms); UsageError if
// either is not a duration in range.
void setWaitDurations(WaitPlan& plan, const std::optional<std::string>& timeout,
                      const std::optional<std::string>& interval);
// --failures as typed (none: no bound); UsageError if it is not a count.
void setWaitFailures(WaitPlan& plan, const std::optional<std::string>& failures);
ExitCode runWait(Context& ctx, const WaitPlan& plan);

}  // namespace dravo
