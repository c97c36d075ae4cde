/*
 * Checks numeric register access against the loaded map: guardRegisters() refuses a command
 * outright, while unreadRegisters() lists what a table has to skip.
 */
#include "map/map_guard.h"

#include <algorithm>

#include "base/output.h"

namespace dravo {

void guardRegisters(const MapSlot& map, std::uint64_t first, std::uint64_t count, bool wide,
                    Use use, bool force) {
    if (!map || force) return;
    // The one access that rules this use out; read-write registers and those the map does not name
    // pass.
    const Access barred = use == Use::kWrite ? Access::kReadOnly : Access::kWriteOnly;
    // The counter is 64 bits wide so that it can go past 0xFFFF; a 16-bit one would wrap to 0 and
    // never end the loop.
    for (std::uint64_t reg = first; reg < first + count && reg <= 0xFFFF; ++reg) {
        const MapRegister* mapped = map->at(static_cast<std::uint16_t>(reg), wide);
        if (mapped == nullptr || mapped->access != barred) continue;
        throw UsageError(
            std::string(wide ? "word" : "byte") + " register " + hex(reg, 4) + " (" + mapped->name +
            ") is " + accessText(barred) + " in the map " + map->source() + ": it cannot be " +
            (use == Use::kWrite ? "set; -f sets it anyway" : "read; -f reads it anyway"));
    }
}

std::vector<std::uint16_t> unreadRegisters(const MapSlot& map, std::uint64_t first,
                                           std::uint64_t last, bool wide, bool force) {
    std::vector<std::uint16_t> unread;
    if (!map || force) return unread;
    for (const MapRegister& reg : map->registers())
        if (reg.access == Access::kWriteOnly && reg.word == wide && reg.address >= first &&
            reg.address <= last)
            unread.push_back(reg.address);
    // The map keeps its registers in file order, not by address.
    std::sort(unread.begin(), unread.end());
    return unread;
}

}  // namespace dravo
