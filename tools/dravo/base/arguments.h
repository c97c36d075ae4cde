// Command-line words: numbers in decimal or 0x hex, range checks, options.
// Every check happens before anything is sent to the board; a failed one
// throws UsageError.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace dravo {

class RegisterMap;
struct LineScope;
class ScriptFiles;

// A mistake in how a command was written: exit code 2, nothing sent.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What an argument may hold: its name in the synopsis and its bounds.
struct Field {
    const char* name;
    std::uint64_t min;
    std::uint64_t max;
    bool hex;  // shown as 0x.. in messages
};

// The argument as a number within field's bounds.
std::uint64_t parseNumber(const Field& field, const std::string& text);

// "0x00ff" / "255" as a field of this kind shows it.
std::string showBound(const Field& field, std::uint64_t value);

// What a word holds, for Tab completion and for register names: a number
// or text, a register (a name of the register map may stand for it), a file,
// a folder, or a command's name.
enum class Holds { kValue, kRegister, kFile, kFolder, kCommand };

// The names of an option that Tab offers (both, one of them, or none: an
// option kept for another tool's habit or refused with a message of its own).
enum class Offered { kBothNames, kShortName, kLongName, kNoName };

// An option as a command's description lists it: "-m, --mask MASK".
struct OptionSpec {
    const char* shortName = nullptr;  // "-m"
    const char* longName = nullptr;   // "--mask"
    const char* value = nullptr;      // the value's name, "MASK"; nullptr for a flag
    Holds holds = Holds::kValue;      // what the value holds
    Offered offered = Offered::kBothNames;
    bool documented = true;  // the command's help (and the man page) name it
    bool writes = false;     // the value is a file the command writes (dump --image)

    constexpr bool takesValue() const { return value != nullptr; }
    bool hasName(const std::string& name) const {
        return (shortName && name == shortName) || (longName && name == longName);
    }
    // The names Tab offers, the short one first: at the prompt and in the
    // bash completion ('dravo grammar').
    std::vector<std::string> offeredNames() const {
        const bool both = offered == Offered::kBothNames;
        std::vector<std::string> names;
        if (shortName && (both || offered == Offered::kShortName)) names.push_back(shortName);
        if (longName && (both || offered == Offered::kLongName)) names.push_back(longName);
        return names;
    }
    // A copy that Tab offers by these names only.
    constexpr OptionSpec offering(Offered names) const {
        OptionSpec copy = *this;
        copy.offered = names;
        return copy;
    }
    // A copy that the command's help need not name (accepted and ignored).
    constexpr OptionSpec undocumented() const {
        OptionSpec copy = *this;
        copy.documented = false;
        return copy;
    }
    // A copy whose value is a file the command writes.
    constexpr OptionSpec writing() const {
        OptionSpec copy = *this;
        copy.writes = true;
        return copy;
    }
};

constexpr OptionSpec flagOption(const char* shortName, const char* longName) {
    return {shortName, longName};
}
constexpr OptionSpec valueOption(const char* shortName, const char* longName, const char* value,
                                 Holds holds = Holds::kValue) {
    return {shortName, longName, value, holds};
}

// A positional argument as a command's description lists it: "REG".
struct ArgumentSpec {
    const char* name;
    Holds holds = Holds::kValue;
};

// A command's words read against its options, once, as Words takes them:
// an option's value is the rest of its word ("-m0x30", "--mask=0x30") or
// the next word; short flags bundle ("-wr"), a value option's letter may end
// a bundle ("-rm 0x30"); "--" ends the options; a word starting with '-'
// that is not a negative number is an option. Linear in the words.
class ArgumentScan {
public:
    ArgumentScan(const std::vector<OptionSpec>& options, const std::vector<std::string>& words);

    // Where each positional argument is among the words.
    const std::vector<size_t>& positionals() const { return positionals_; }
    // Whether the option options[index] was given; its last value.
    bool givesAt(size_t index) const;
    std::optional<std::string> valueAt(size_t index) const;
    // The same by one of the option's names.
    bool gives(const char* name) const { return givesAt(find(name)); }
    std::optional<std::string> valueOf(const char* name) const { return valueAt(find(name)); }
    // Where the values given to options[index] are: each one the end of a
    // word, from a position on ("--image=FILE" from 8, "-iFILE" from 2,
    // FILE from 0). A value inside a bundle of letters has none.
    struct ValuePlace {
        size_t word;
        size_t from;
    };
    std::vector<ValuePlace> valuePlacesAt(size_t index) const;
    // An option with a value given without it (nullptr if none).
    const OptionSpec* missingValue() const { return missing_; }
    // The option of the last word, when its value is the next word, yet to
    // come (nullptr if none): what is typed next at a prompt is its value.
    const OptionSpec* pending() const { return pending_; }
    // The words (or what is left of a bundle) no option of the list reads.
    const std::vector<std::string>& unknown() const { return unknown_; }

private:
    struct Use {
        size_t option;
        std::optional<std::string> value;
        std::optional<ValuePlace> place = std::nullopt;  // where the value is among the words
    };
    // The option with this name; options.size() if none.
    size_t find(const std::string& name) const;
    size_t findShort(char letter) const;
    void readShort(const std::vector<std::string>& words, size_t& i);
    void readValue(size_t option, const std::vector<std::string>& words, size_t& i);

    const std::vector<OptionSpec>& options_;
    std::vector<size_t> positionals_;
    std::vector<Use> uses_;
    std::vector<std::string> unknown_;
    const OptionSpec* missing_ = nullptr;
    const OptionSpec* pending_ = nullptr;
};

// An option word that the command's description lacks ("--json" after
// "get"); for a global option the command line's parser says where it goes.
class UnknownOption : public UsageError {
public:
    explicit UnknownOption(const std::string& option)
        : UsageError("unknown option " + option), option(option) {}
    std::string option;
};

// The words of one command after its name: options taken out, positionals
// left in order, as its description's options read them (ArgumentScan).
// Options the description does not list are usage errors. A parser takes
// exactly the options its command lists: each take names one of them, and
// every one is taken before rejectOtherFlags (a parser that breaks either
// is a programming error, reported and aborted on).
class Words {
public:
    // options: the command's; they must outlive the Words.
    // inSession: messages show session lines rather than command lines.
    // scope: the maps and the target of the line (map/chip_maps.h), which
    // 'map' and 'address' lines change (may be null); map: the map of the
    // target the command addresses. script: the files of the script file
    // this line is checked in, before the script runs (null for a line that
    // runs as soon as it is parsed).
    Words(std::string command, std::vector<std::string> words,
          const std::vector<OptionSpec>& options, bool inSession = false,
          LineScope* scope = nullptr, std::shared_ptr<const RegisterMap> map = nullptr,
          const ScriptFiles* script = nullptr);

    // Whether the flag (short "-w" or long "--word") was given.
    bool takeFlag(const char* shortName, const char* longName);
    // The value of an option: "-m V", "-mV", "--mask V", "--mask=V"; the last
    // one given counts. Throws UsageError when its value is missing.
    std::optional<std::string> takeOption(const char* shortName, const char* longName);
    // After all takeFlag and takeOption calls: any option left is unknown
    // (UnknownOption).
    void rejectOtherFlags() const;
    // How many words were given, options and all.
    size_t size() const { return words_.size(); }

    size_t count() const { return scan_.positionals().size(); }
    const std::string& at(size_t i) const { return words_.at(scan_.positionals().at(i)); }
    // Checks the positionals: the required ones by name, then at most
    // maxTotal in all.
    void expect(std::initializer_list<const char*> required, size_t maxTotal) const;

    LineScope* scope() const { return scope_; }
    // The register map of the target the command addresses: its own, else
    // the unbound map (empty if none).
    const std::shared_ptr<const RegisterMap>& map() const { return map_; }
    // The command is a session's line.
    bool inSession() const { return inSession_; }
    // The line is a script file's, checked before the script runs: what the
    // script's lines before it write (null otherwise).
    const ScriptFiles* script() const { return script_; }

private:
    // The described option these names are; marks it taken.
    size_t take(const char* shortName, const char* longName, bool value);

    std::string command_;
    std::vector<std::string> words_;
    const std::vector<OptionSpec>& options_;
    ArgumentScan scan_;
    std::vector<bool> taken_;
    bool inSession_;
    LineScope* scope_;
    std::shared_ptr<const RegisterMap> map_;
    const ScriptFiles* script_;
};

// True for a word that is a negative number, not an option: "-1", "-0x10".
bool isNegativeNumber(const std::string& word);
// True for an option: a '-' and more, not a negative number.
bool isOption(const std::string& word);
// True for single-letter flags run together: "-wr".
bool isBundle(const std::string& word);

}  // namespace dravo
