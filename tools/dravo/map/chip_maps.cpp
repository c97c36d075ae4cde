/*
 * Keeps the loaded register maps, each bound to one I2C target, plus at most one unbound map, and
 * resolves the names on a command line against them. add() decides where a map belongs and keeps
 * both addresses and chip names unique among the bound maps; the lookups rely on that to have a
 * single answer. find() tries CHIP.REG first, then a bare name in every map in play, and turns
 * zero or several matches into an error that says what to write instead. The target passed in
 * decides whether the unbound map takes part at all.
 */
#include "map/chip_maps.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "base/output.h"

namespace dravo {

namespace {

// "SENSOR (I2C target 0xa003)"
std::string chipText(const ChipMap& chip) {
    return chip.name + " (" + targetText(chip.address) + ")";
}

// "a, b and c" (or "a, b or c").
std::string listed(const std::vector<std::string>& items, const char* last = " and ") {
    // Three items give "a, b and c", two give "a and b". The test for the first item comes before
    // that for the last, so a single item gets no separator.
    std::string text;
    for (size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? last : ", ") + items[i];
    return text;
}

// The message for a name no map in play has.
std::string notFound(const std::string& name, const std::vector<MapSlot>& searched) {
    // If a searched map has the register but not the field, the message names the missing field.
    // The first such map wins, so the order of searched matters.
    const size_t dot = name.find('.');
    std::vector<std::string> sources;
    for (const MapSlot& map : searched) {
        sources.push_back(map->source());
        if (dot != std::string::npos && map->find(name.substr(0, dot)).reg != nullptr)
            return "register " + name.substr(0, dot) + " has no field " + name.substr(dot + 1) +
                   " in the map " + map->source();
    }
    // A name such as FF consists of hex digits only and may be meant as a number, hence the hint
    // to write 0xFF.
    const bool hexDigits = std::all_of(name.begin(), name.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
    });
    return "no register " + name + " in the map" + (sources.size() > 1 ? "s " : " ") +
           listed(sources) + (hexDigits ? " (a number is decimal, or hex with 0x)" : "");
}

}  // namespace

std::string targetText(ChipAddress address) { return "I2C target " + hex(address.word(), 4); }

// All checks that throw come before the first change, so a refused map leaves the loaded ones as
// they were. Adding a map can replace or move entries of chips_, so pointers from chipAt() and
// chipNamed() must not be kept across a call.
std::optional<ChipMap> ChipMaps::add(MapSlot map, std::optional<ChipAddress> bind) {
    const std::optional<MapChip>& line = map->chip();
    if (line && bind && (line->device != bind->device || line->hw != bind->hw))
        throw MapError("the map " + map->source() + " is for chip " + line->name + " at " +
                       targetText({line->hw, line->device}) + " (its line " +
                       std::to_string(line->line) + "), not " + targetText(*bind) +
                       "; load it without DEV, or change its chip line");
    // After the check above, an explicit bind and a chip line agree, so the line's address is
    // needed only when no bind was given.
    if (line && !bind) bind = ChipAddress{line->hw, line->device};
    if (!bind) {
        unbound_ = std::move(map);
        return std::nullopt;
    }
    // Without a chip line, "maps/sensor.map" becomes chip "sensor".
    ChipMap chip{line ? line->name : std::filesystem::path(map->source()).stem().string(), *bind,
                 map};
    // Only a file's stem can fail here, as the map's parser has already checked the name of a chip
    // line. A stem with a dot, such as "my.chip", could not be split off again in CHIP.REG.
    if (!isMapName(chip.name))
        throw MapError("the map " + map->source() + " names no chip, and its file's name '" +
                       chip.name +
                       "' cannot stand for one in CHIP.REG; give it a line 'chip NAME " +
                       hex(bind->device, 2) + "'");
    // The same name at the same address is allowed: that is a map being loaded again, which
    // replaces the old one below.
    for (const ChipMap& other : chips_)
        if (other.name == chip.name && other.address != chip.address)
            throw MapError("the map " + map->source() + " names chip " + chip.name +
                           ", which is already the name of " + chipText(other) + " (the map " +
                           other.map->source() +
                           "); give one of them a chip line with another name");
    // Matching by address, not by name, keeps one map per target even if the new map calls the
    // chip something else. The entry is replaced in place, so the order of first loading stays.
    const auto same = std::find_if(chips_.begin(), chips_.end(), [&](const ChipMap& other) {
        return other.address == chip.address;
    });
    if (same != chips_.end())
        *same = chip;
    else
        chips_.push_back(chip);
    return chip;
}

const ChipMap* ChipMaps::chipAt(ChipAddress address) const {
    for (const ChipMap& chip : chips_)
        if (chip.address == address) return &chip;
    return nullptr;
}

const ChipMap* ChipMaps::chipNamed(const std::string& name) const {
    for (const ChipMap& chip : chips_)
        if (chip.name == name) return &chip;
    return nullptr;
}

MapSlot ChipMaps::forTarget(ChipAddress target) const {
    const ChipMap* own = chipAt(target);
    return own ? own->map : unbound_;
}

// The chip in the result tells the caller which target the line must address; without ownTarget it
// may differ from the target passed in. With ownTarget such a difference is an error, so a name
// cannot silently override the line's own -a or --hw.
NamedRegister ChipMaps::find(const std::string& name, ChipAddress target, bool ownTarget) const {
    const auto mismatch = [&](const ChipMap& chip, const std::string& shown) {
        return UsageError(shown + " is a register of chip " + chipText(chip) +
                          ", but the line addresses " + targetText(target) +
                          " with its own -a or --hw; leave them out, or give a name of that "
                          "target's map");
    };
    // CHIP.REG and CHIP.REG.FIELD.
    const size_t dot = name.find('.');
    // If the part before the dot is no chip's name, the whole is treated as a bare REG.FIELD
    // further down.
    const ChipMap* qualified = dot == std::string::npos ? nullptr : chipNamed(name.substr(0, dot));
    if (qualified != nullptr) {
        const std::string rest = name.substr(dot + 1);
        const MapLookup found = qualified->map->find(rest);
        if (found.reg == nullptr) throw UsageError(notFound(rest, {qualified->map}));
        if (ownTarget && qualified->address != target) throw mismatch(*qualified, name);
        return {qualified->map, found, *qualified, rest};
    }

    // A bare name: the maps that hold it. The unbound map is in play only
    // where the target has no map of its own.
    std::vector<NamedRegister> candidates;
    for (const ChipMap& chip : chips_) {
        const MapLookup found = chip.map->find(name);
        if (found.reg != nullptr) candidates.push_back({chip.map, found, chip, name});
    }
    // On a target with its own map, the unbound map's names would describe some other chip's
    // registers.
    const bool unboundInPlay = unbound_ && chipAt(target) == nullptr;
    if (unboundInPlay) {
        const MapLookup found = unbound_->find(name);
        if (found.reg != nullptr) candidates.push_back({unbound_, found, std::nullopt, name});
    }
    // At most one candidate can match: addresses are unique among the bound maps, and the unbound
    // map is a candidate only if none is bound to the target. If none matches, the name stays
    // ambiguous and is refused below.
    if (ownTarget && candidates.size() > 1)
        for (const NamedRegister& candidate : candidates)
            if (!candidate.chip || candidate.chip->address == target) return candidate;
    if (candidates.size() == 1) {
        const NamedRegister& only = candidates.front();
        if (ownTarget && only.chip && only.chip->address != target)
            throw mismatch(*only.chip, name);
        return only;
    }
    if (candidates.size() > 1) {
        std::vector<std::string> ways;
        bool unboundToo = false;
        for (const NamedRegister& candidate : candidates) {
            if (candidate.chip)
                ways.push_back(candidate.chip->name + "." + name);
            else
                unboundToo = true;
        }
        // For chips A and B this reads "write A.CTRL or B.CTRL". The unbound map has no chip name
        // to put in front, so its register is reached through the target's address instead.
        std::string message = name + " is a name in several maps: write " + listed(ways, " or ");
        if (unboundToo)
            message +=
                ", or start the line with its target's -a DEV for the map " + unbound_->source();
        throw UsageError(message);
    }

    // The target's own map goes first, so that notFound() reports a missing field from it before
    // it looks at other chips' maps.
    std::vector<MapSlot> searched;
    if (const ChipMap* own = chipAt(target)) searched.push_back(own->map);
    for (const ChipMap& chip : chips_)
        if (chip.address != target) searched.push_back(chip.map);
    if (unboundInPlay) searched.push_back(unbound_);
    std::string message = notFound(name, searched);
    if (unbound_ && !unboundInPlay && unbound_->find(name).reg != nullptr)
        message += "; the map " + unbound_->source() + " names it, but " + targetText(target) +
                   " has a map of its own";
    throw UsageError(message);
}

// Bare names are offered even if several maps share them, though find() may then ask for the
// CHIP.REG form.
std::vector<std::string> ChipMaps::names() const {
    std::vector<std::string> names;
    const auto add = [&names](const RegisterMap& map, const std::string& prefix) {
        for (const MapRegister& reg : map.registers()) {
            names.push_back(prefix + reg.name);
            for (const MapField& field : reg.fields)
                names.push_back(prefix + reg.name + "." + field.name);
        }
    };
    if (unbound_) add(*unbound_, "");
    for (const ChipMap& chip : chips_) add(*chip.map, "");
    for (const ChipMap& chip : chips_) add(*chip.map, chip.name + ".");
    // Each once, in the order found.
    std::vector<std::string> unique;
    for (std::string& name : names)
        if (std::find(unique.begin(), unique.end(), name) == unique.end())
            unique.push_back(std::move(name));
    return unique;
}

}  // namespace dravo
