// Reading a register image into the board (format in simulator.h).
#pragma once

#include <cstddef>
#include <string>

#include "state.h"

namespace sim {

// The limits of an image file, checked as its bytes are read.
constexpr size_t kImageMaxBytes = 16u << 20;     // 16 MiB
constexpr size_t kImageMaxLineBytes = 1u << 20;  // 1 MiB, the line end not counted

struct ImageLoad {
    unsigned registers = 0;  // cells read
    // Empty when the image loaded; otherwise what follows the file's name in
    // a message: where and what is wrong (", line 4: a cell is not a hex
    // number", ": cannot read it: No such file or directory"). Nothing of an
    // image with an error is loaded.
    std::string error;
};

ImageLoad loadRegisterImageInto(State& s, const std::string& path);

}  // namespace sim
