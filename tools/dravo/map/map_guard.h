// With a register map loaded, numeric registers keep the map's access too:
// a register the map marks read-only is not written, one it marks
// write-only is not read, unless the command is given -f.
#pragma once

#include <cstdint>
#include <vector>

#include "map/register_map.h"

namespace dravo {

enum class Use { kRead, kWrite };

// Throws UsageError for the first of count registers from first on (16-bit
// ones if wide) that the map keeps from this use; nothing when force or no
// map.
void guardRegisters(const MapSlot& map, std::uint64_t first, std::uint64_t count, bool wide,
                    Use use, bool force);

// The registers from first to last (16-bit ones if wide) that the map marks
// write-only, in order: the tables leave them unread. None when force or no
// map.
std::vector<std::uint16_t> unreadRegisters(const MapSlot& map, std::uint64_t first,
                                           std::uint64_t last, bool wide, bool force);

}  // namespace dravo
