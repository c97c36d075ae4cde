// What expect checks: a register, or one field of it (a NAME.FIELD of the
// register map), against an expected value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "context.h"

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

}  // namespace dravo
