// What parsing a map's text says: its MapError's message, or "(accepted)".
#pragma once

#include <string>

#include "map/register_map.h"

inline std::string mapRefusal(const std::string& text) {
    try {
        dravo::RegisterMap::parse(text, "regs.map");
    } catch (const dravo::MapError& error) {
        return error.what();
    }
    return "(accepted)";
}
