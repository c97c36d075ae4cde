/*
 * Reads register map files into a RegisterMap and answers lookups by name or by address and width.
 * parse() takes a text in memory and load() a file, and both pass numbered lines one at a time to
 * a Reader, which throws MapError at the first line that breaks a rule. Once all lines are in,
 * finish() makes the check that needs the whole map and hands the registers over, and index() then
 * builds the lookup tables. find() and at() depend on those tables, so index() has to follow the
 * filling of registers_.
 */
#include "map/register_map.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <map>
#include <utility>

#include "BrelDravo.h"
#include "formats/input_limits.h"
#include "formats/line_reader.h"
#include "base/output.h"

namespace dravo {

using formats::LineReader;

namespace {

// The upper bounds fit the types the parsed values are cast to below: 0xFFFF a 16-bit address,
// 0xFF the 8-bit device and hardware addresses.
const Field kMapAddress{"address", 0, 0xFFFF, true};
const Field kBitNumber{"bit", 0, 15, false};
const Field kChipDevice{"DEV", 0, 0xFF, true};
const Field kChipHw{"HW", 0, 0xFF, true};

// The words of a map line; '#' starts a comment.
std::vector<std::string> wordsOf(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : line) {
        // A comment may start inside a word: "CTRL#main" yields "CTRL". A carriage return counts
        // as a space below, so lines ending in CR LF read the same as others.
        if (c == '#') break;
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!word.empty()) words.push_back(std::move(word));
            // A moved-from string has no specified content, so it must be cleared before the next
            // word is built in it.
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

// Collects the registers, fields and chip of one map. Lines must come in file order, as a field
// refers to a register above it, and finish() comes once at the end because it moves the results
// out. After an exception the Reader is of no further use.
class Reader {
public:
    explicit Reader(std::string source) : source_(std::move(source)) {}

    void line(const std::string& text, unsigned number) {
        // Set before any check, because fail() puts this number in its message.
        number_ = number;
        if (text.find('\0') != std::string::npos)
            fail(std::string("the line ") + formats::kNulByte);
        const std::vector<std::string> words = wordsOf(text);
        if (words.empty()) return;
        // A dot in the first word can only mean REGISTER.FIELD, as neither chip nor register names
        // may contain one.
        if (words[0].find('.') != std::string::npos)
            field(words);
        else if (isChipLine(words))
            chip(words);
        else
            reg(words);
    }

    RegisterMap::Parts finish() {
        if (parts_.empty()) throw MapError(source_ + ": no register in the map");
        // Checked only at the end, since the chip line may stand before or after the register that
        // shares its name.
        if (chip_) {
            // CHIP.REG and REG.FIELD would read alike.
            if (const auto same = lines_.find(chip_->name); same != lines_.end()) {
                // number_ still holds the last line read; the error belongs to the chip line.
                number_ = chip_->line;
                fail("the chip's name " + chip_->name +
                     " is also the name of the register on line " + std::to_string(same->second));
            }
        }
        return {std::move(parts_), std::move(chip_)};
    }

private:
    [[noreturn]] void fail(const std::string& reason) const {
        throw MapError(source_ + ":" + std::to_string(number_) + ": " + reason);
    }

    // "chip NAME DEV [HW]"; "chip 0x10 byte" is a register named chip.
    static bool isChipLine(const std::vector<std::string>& words) {
        // The looser looksLikeName() is used on purpose: "chip my-dev 0x50" counts as a chip line
        // and gets the message about a bad chip name, not one about a bad register address. The
        // word "chip" alone goes on to reg(), which reports the missing address.
        return words[0] == "chip" && words.size() > 1 && looksLikeName(words[1]);
    }

    void chip(const std::vector<std::string>& words) {
        if (chip_) fail("the map already names its chip on line " + std::to_string(chip_->line));
        const std::string& name = words[1];
        if (!isMapName(name))
            fail("'" + name +
                 "' is not a chip name (a letter or _ first, then letters, digits or _)");
        if (words.size() < 3) fail("missing the device address of chip " + name);
        if (words.size() > 4)
            fail("unexpected '" + words[4] + "' after the hardware address of " + name);
        // The hardware address stays at the library's default unless a fourth word gives one.
        MapChip c{name, 0, BRELDRAVO_DEFAULT_HW_ADDRESS, number_};
        try {
            c.device = static_cast<std::uint8_t>(parseNumber(kChipDevice, words[2]));
            if (words.size() == 4) c.hw = static_cast<std::uint8_t>(parseNumber(kChipHw, words[3]));
        } catch (const UsageError& error) {
            fail(std::string(error.what()) + " for chip " + name);
        }
        chip_ = c;
    }

    // Reads "NAME ADDRESS byte|word [ro|wo|rw]", with rw if the access is left out. Nothing is
    // recorded until every check has passed.
    void reg(const std::vector<std::string>& words) {
        const std::string& name = words[0];
        if (!isMapName(name))
            fail("'" + name +
                 "' is not a register name (a letter or _ first, then letters, digits or _)");
        if (words.size() < 2) fail("missing the address of " + name);
        if (words.size() < 3) fail("missing the width of " + name + " (byte or word)");
        if (words.size() > 4) fail("unexpected '" + words[4] + "' after the access of " + name);
        MapRegister r{name, 0, false, Access::kReadWrite, {}};
        try {
            r.address = static_cast<std::uint16_t>(parseNumber(kMapAddress, words[1]));
        } catch (const UsageError& error) {
            fail(std::string(error.what()) + " for " + name);
        }
        if (words[2] == "word")
            r.word = true;
        else if (words[2] != "byte")
            fail("width '" + words[2] + "' of " + name + " is not byte or word");
        if (words.size() == 4) {
            if (words[3] == "ro")
                r.access = Access::kReadOnly;
            else if (words[3] == "wo")
                r.access = Access::kWriteOnly;
            else if (words[3] != "rw")
                fail("access '" + words[3] + "' of " + name + " is not ro, wo or rw");
        }
        if (const auto seen = lines_.find(name); seen != lines_.end())
            fail("register " + name + " is already named on line " + std::to_string(seen->second));
        // Width is part of the place, so a byte register and a word register may both have address
        // 0x10, but two byte registers may not.
        const std::pair<bool, std::uint16_t> place{r.word, r.address};
        if (const auto seen = places_.find(place); seen != places_.end())
            fail(name + " names " + (r.word ? "word" : "byte") + " register " + hex(r.address, 4) +
                 ", already named " + seen->second.first + " on line " +
                 std::to_string(seen->second.second));
        lines_[name] = number_;
        places_[place] = {name, number_};
        // Taken before the push_back, so the size is the index the new register gets. An index
        // stays right when parts_ grows, where a pointer could dangle.
        partOf_[name] = parts_.size();
        parts_.push_back(std::move(r));
    }

    void field(const std::vector<std::string>& words) {
        const std::string& full = words[0];
        // Splits at the first dot, so "A.B.C" leaves "B.C" as the field name, which isMapName()
        // then refuses.
        const size_t dot = full.find('.');
        const std::string regName = full.substr(0, dot);
        const std::string fieldName = full.substr(dot + 1);
        if (!isMapName(regName) || !isMapName(fieldName))
            fail("'" + full +
                 "' is not a field name (REGISTER.FIELD, each a letter or _ first, then letters, "
                 "digits or _)");
        if (words.size() < 2) fail("missing the bits of " + full + " (BIT or HIGH:LOW)");
        if (words.size() > 2) fail("unexpected '" + words[2] + "' after the bits of " + full);
        const auto part = partOf_.find(regName);
        // This pointer holds only while parts_ does not grow, which it does not within this
        // method.
        MapRegister* owner = part == partOf_.end() ? nullptr : &parts_[part->second];
        if (owner == nullptr)
            fail("field " + full + ": no register " + regName + " above this line");

        MapField f{fieldName, 0, 0};
        const std::string& bits = words[1];
        const size_t colon = bits.find(':');
        try {
            // "7:4" gives high 7 and low 4. Without a colon the substr covers the whole word, so
            // "3" gives high and low 3.
            f.high = static_cast<unsigned>(parseNumber(kBitNumber, bits.substr(0, colon)));
            f.low = colon == std::string::npos
                        ? f.high
                        : static_cast<unsigned>(parseNumber(kBitNumber, bits.substr(colon + 1)));
        } catch (const UsageError& error) {
            fail("bits '" + bits + "' of " + full + ": " + error.what());
        }
        if (f.high < f.low)
            fail("bits " + bits + " of " + full + ": the high bit comes first (" +
                 std::to_string(f.low) + ":" + std::to_string(f.high) + ")");
        // Checking high is enough: low is not above it by now.
        const unsigned top = owner->word ? 15 : 7;
        if (f.high > top)
            fail("bits " + bits + " of " + full + " lie outside the " +
                 (owner->word ? "word" : "byte") + " register " + regName + " (bits " +
                 std::to_string(top) + ":0)");
        for (const MapField& other : owner->fields) {
            if (other.name == fieldName)
                fail("field " + full + " is already named on line " +
                     std::to_string(fieldLines_[full]));
            // Fields of a register may not share a bit: with EN on 4:0, a MODE on 7:4 is refused
            // because of bit 4.
            if ((other.mask() & f.mask()) != 0)
                fail(full + " (" + f.bitsText() + ") overlaps " + regName + "." + other.name +
                     " (" + other.bitsText() + ")");
        }
        fieldLines_[full] = number_;
        owner->fields.push_back(f);
    }

    std::string source_;
    unsigned number_ = 0;
    std::vector<MapRegister> parts_;
    std::optional<MapChip> chip_;
    std::map<std::string, unsigned> lines_;
    std::map<std::string, size_t> partOf_;  // where each register is in parts_
    std::map<std::string, unsigned> fieldLines_;
    // Keyed by word flag and address; the value is the name and line that took the place, for the
    // error message.
    std::map<std::pair<bool, std::uint16_t>, std::pair<std::string, unsigned>> places_;
};

}  // namespace

std::string MapField::bitsText() const {
    if (high == low) return "bit " + std::to_string(low);
    return "bits " + std::to_string(high) + ":" + std::to_string(low);
}

const char* accessText(Access access) {
    switch (access) {
    case Access::kReadOnly: return "read-only";
    case Access::kWriteOnly: return "write-only";
    default: return "read-write";
    }
}

// As a dot is not allowed, CHIP.REG.FIELD can be split at its dots without doubt. The casts to
// unsigned char here and below are needed because the ctype functions are undefined for negative
// values.
bool isMapName(const std::string& word) {
    if (!looksLikeName(word)) return false;
    for (const char c : word)
        if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '_') return false;
    return true;
}

// Looks at the first character only, which is enough to tell a name from a number.
bool looksLikeName(const std::string& word) {
    return !word.empty() &&
           (std::isalpha(static_cast<unsigned char>(word[0])) != 0 || word[0] == '_');
}

// A newline at the end of the text adds no empty line after it, as start then equals the size and
// the loop stops. A text without registers makes finish() throw.
RegisterMap RegisterMap::parse(const std::string& text, const std::string& source) {
    Reader reader(source);
    unsigned number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        reader.line(text.substr(start, end - start), ++number);
        start = end + 1;
    }
    RegisterMap map;
    map.source_ = source;
    RegisterMap::Parts parts = reader.finish();
    map.registers_ = std::move(parts.registers);
    map.chip_ = std::move(parts.chip);
    map.index();
    return map;
}

RegisterMap RegisterMap::load(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        throw MapError("cannot read the register map " + path + ": " + std::strerror(errno));
    // Read line by line so a bad first line (of a device, say) ends the read.
    Reader reader(path);
    LineReader lines(file, path, true);
    std::string line;
    LineReader::Status status;
    // A line the Reader refuses throws out of this loop, and the file must be closed before the
    // error goes on to the caller.
    try {
        while ((status = lines.next(line)) == LineReader::kLine)
            reader.line(line, lines.lineNumber());
    } catch (...) {
        std::fclose(file);
        throw;
    }
    std::fclose(file);
    // The loop also ends when a line is refused or reading fails. Both are reported before
    // finish() runs, which would otherwise accept half a map or complain that it has no register.
    if (status == LineReader::kRefused)
        throw MapError(path + ":" + std::to_string(lines.lineNumber()) + ": the line " +
                       lines.reason());
    if (status == LineReader::kFailed)
        throw MapError("cannot read the register map " + path + ": " + lines.problem());
    RegisterMap map;
    map.source_ = path;
    RegisterMap::Parts parts = reader.finish();
    map.registers_ = std::move(parts.registers);
    map.chip_ = std::move(parts.chip);
    map.index();
    return map;
}

size_t RegisterMap::fieldCount() const {
    size_t n = 0;
    for (const MapRegister& r : registers_) n += r.fields.size();
    return n;
}

// Stores positions in registers_ instead of pointers, so the tables stay right when the map is
// copied or moved. The width goes above the 16 address bits: word register 0x10 has key 0x10010,
// byte register 0x10 has key 0x10.
void RegisterMap::index() {
    for (size_t i = 0; i < registers_.size(); ++i) {
        byName_.emplace(registers_[i].name, i);
        byAddress_.emplace(std::uint32_t{registers_[i].word} << 16 | registers_[i].address, i);
    }
}

// "CTRL" returns the register with a null field, "CTRL.EN" both. If the register exists but the
// field does not, the result is empty, the same as for an unknown register; a caller that wants to
// tell them apart looks up the register alone.
MapLookup RegisterMap::find(const std::string& name) const {
    const size_t dot = name.find('.');
    const auto found = byName_.find(name.substr(0, dot));
    if (found == byName_.end()) return {};
    const MapRegister& r = registers_[found->second];
    if (dot == std::string::npos) return {&r, nullptr};
    const std::string fieldName = name.substr(dot + 1);
    for (const MapField& f : r.fields)
        if (f.name == fieldName) return {&r, &f};
    return {};
}

// Matches the exact address and width: asking for byte register 0x11 does not find a word register
// at 0x10. The pointer leads into registers_, so it must not outlive the map.
const MapRegister* RegisterMap::at(std::uint16_t address, bool word) const {
    const auto found = byAddress_.find(std::uint32_t{word} << 16 | address);
    return found == byAddress_.end() ? nullptr : &registers_[found->second];
}

}  // namespace dravo
