// The register maps of an invocation or session. A map bound to a chip (by
// its "chip" line, 'map FILE DEV [HW]' or --map FILE@DEV) names the
// registers of that I2C target only; at most one unbound map names those of
// whatever target has no map of its own, as a single map always did.
//
// A name of a bound map addresses its chip; a name several maps hold is
// written CHIP.REG (CHIP.REG.FIELD), the chip's name first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "BrelDravo.h"
#include "map/register_map.h"

namespace dravo {

// An I2C target: its hardware and device addresses.
struct ChipAddress {
    std::uint8_t hw = BRELDRAVO_DEFAULT_HW_ADDRESS;
    std::uint8_t device = BRELDRAVO_DEFAULT_DEVICE_ADDRESS;

    std::uint16_t word() const { return static_cast<std::uint16_t>(hw << 8 | device); }
    bool operator==(const ChipAddress& other) const {
        return hw == other.hw && device == other.device;
    }
    bool operator!=(const ChipAddress& other) const { return !(*this == other); }
};

// A map bound to a chip.
struct ChipMap {
    std::string name;  // its chip line's NAME, else its file's stem
    ChipAddress address;
    MapSlot map;
};

// The register (or field) a name of a line stands for.
struct NamedRegister {
    MapSlot map;
    MapLookup found;
    std::optional<ChipMap> chip;  // a bound map's chip, which the line addresses
    std::string name;             // as its map names it ("CTRL.EN", no chip's name)
};

class ChipMaps {
public:
    // Adds the map, bound to bind, else to its chip line's chip, else as
    // the unbound map; it replaces the map of the same chip (or the unbound
    // one). Returns the chip it is bound to. Throws MapError for a bind that
    // contradicts the chip line, a chip name another chip's map has, or a
    // bound map whose file's stem is no name and which has no chip line.
    std::optional<ChipMap> add(MapSlot map, std::optional<ChipAddress> bind);

    bool empty() const { return chips_.empty() && !unbound_; }
    const std::vector<ChipMap>& chips() const { return chips_; }
    const MapSlot& unbound() const { return unbound_; }
    const ChipMap* chipAt(ChipAddress address) const;
    const ChipMap* chipNamed(const std::string& name) const;
    // The map whose names and access hold on the target: its own, else the
    // unbound one; empty if neither.
    MapSlot forTarget(ChipAddress target) const;

    // What a name means on a line that addresses target (ownTarget: with
    // its own -a or --hw, which then picks among maps that share the name).
    // Throws UsageError for a name no map has, one several have, or one of
    // another chip than the line's own -a or --hw address.
    NamedRegister find(const std::string& name, ChipAddress target, bool ownTarget) const;

    // The names Tab offers: every REG and REG.FIELD, and CHIP.REG and
    // CHIP.REG.FIELD of the bound maps.
    std::vector<std::string> names() const;

private:
    std::vector<ChipMap> chips_;  // in the order they were first loaded
    MapSlot unbound_;
};

// "I2C target 0xa003"
std::string targetText(ChipAddress address);

// What a line's checks know: the maps, and the target the line addresses.
// Before the line, the target is the one chosen before it (a script's
// earlier 'address' lines count, as they run before it); parseCommand puts
// the line's own -a and --hw in, and a bound map's name its chip.
struct LineScope {
    ChipMaps* maps = nullptr;
    std::optional<std::uint8_t> hw;  // nullopt: the library's default
    std::uint8_t device = BRELDRAVO_DEFAULT_DEVICE_ADDRESS;
    bool ownTarget = false;  // chosen by the command's own -a or --hw

    ChipAddress target() const { return {hw.value_or(BRELDRAVO_DEFAULT_HW_ADDRESS), device}; }
    // The map of the target, or of device behind the target's hardware
    // address (an i2c-tools chip address).
    MapSlot map() const { return maps ? maps->forTarget(target()) : nullptr; }
    MapSlot mapOfDevice(std::uint8_t chip) const {
        return maps ? maps->forTarget({target().hw, chip}) : nullptr;
    }
};

}  // namespace dravo
