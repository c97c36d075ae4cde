// Loading a register image (formats/register_image.h) into the board.
#pragma once

#include <string>

#include "state.h"

namespace sim {

struct ImageLoad {
    unsigned registers = 0;  // cells read
    // Empty when the image loaded; otherwise what follows the file's name in
    // a message (formats::ImageReading's error). Nothing of an image with an
    // error is loaded.
    std::string error;
};

ImageLoad loadRegisterImageInto(State& s, const std::string& path);

}  // namespace sim
