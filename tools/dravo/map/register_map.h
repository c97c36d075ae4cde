// A register map: names for the I2C target's registers and their bit fields,
// read from a plain-text file (the format is in tools/dravo/README.md):
//
//   # name     address  width  access
//   CHIP_ID    0x00     byte   ro
//   CTRL       0x07     byte
//   CTRL.EN    0              # bit 0
//   CTRL.MODE  5:4            # bits 5 down to 4
//   chip SENSOR 0x03          # the chip it describes (optional)
//
// Everything is checked while the file is read: a bad line, a duplicate
// name or address, or a field that overlaps another is refused with the
// file, the line and the reason.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/arguments.h"

namespace dravo {

enum class Access { kReadWrite, kReadOnly, kWriteOnly };

struct MapField {
    std::string name;  // "MODE" of CTRL.MODE
    unsigned high;     // bit numbers, high >= low
    unsigned low;
    std::uint16_t mask() const {
        return static_cast<std::uint16_t>(((1u << (high - low + 1)) - 1) << low);
    }
    // The largest value the field holds.
    unsigned maxValue() const { return (1u << (high - low + 1)) - 1; }
    std::string bitsText() const;  // "bit 0", "bits 5:4"
};

struct MapRegister {
    std::string name;
    std::uint16_t address;
    bool word;  // a 16-bit word register; else a byte register
    Access access;
    std::vector<MapField> fields;  // in the order of the file
};

// The chip a map says it describes: "chip NAME DEV [HW]".
struct MapChip {
    std::string name;  // "SENSOR", a name as a register's
    std::uint8_t device;
    std::uint8_t hw;  // the library's default hardware address when not given
    unsigned line;    // where the map says so, for messages
};

// A name the user wrote: a register, or one of its fields.
struct MapLookup {
    const MapRegister* reg = nullptr;  // nullptr: no such name
    const MapField* field = nullptr;   // nullptr: the whole register
};

class RegisterMap {
public:
    struct Parts {
        std::vector<MapRegister> registers;
        std::optional<MapChip> chip;
    };

    // Reads and checks the file; throws MapError.
    static RegisterMap load(const std::string& path);
    // Checks the text of a map; source names it in messages.
    static RegisterMap parse(const std::string& text, const std::string& source);

    const std::string& source() const { return source_; }
    const std::vector<MapRegister>& registers() const { return registers_; }
    // The chip its "chip" line names, if it has one.
    const std::optional<MapChip>& chip() const { return chip_; }
    size_t fieldCount() const;
    // "CTRL" or "CTRL.MODE".
    MapLookup find(const std::string& name) const;
    // The register of the map at this address and width; nullptr if none.
    const MapRegister* at(std::uint16_t address, bool word) const;

private:
    void index();

    std::string source_;
    std::vector<MapRegister> registers_;
    std::optional<MapChip> chip_;
    // Lookups by name and by width and address, into registers_.
    std::unordered_map<std::string, size_t> byName_;
    std::unordered_map<std::uint32_t, size_t> byAddress_;
};

// A map that cannot be used: "regs.map:4: bits 9:8 lie outside ...". A usage
// error: exit 2, nothing sent.
class MapError : public UsageError {
public:
    using UsageError::UsageError;
};

// A loaded map, shared by the commands that use it; empty when none.
using MapSlot = std::shared_ptr<const RegisterMap>;

// "read-only", "write-only" or "read-write".
const char* accessText(Access access);

// True for a name as a map gives one: a letter or _ first, then letters,
// digits or _.
bool isMapName(const std::string& word);

// True for a word that can only be a register name (not a number, not an
// option): a letter or '_' first.
bool looksLikeName(const std::string& word);

}  // namespace dravo
