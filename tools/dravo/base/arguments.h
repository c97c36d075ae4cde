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

// The words of one command after its name: options taken out, positionals
// left in order. A word starting with '-' that is not a negative number is
// an option, up to a "--" that ends the options; short flags may be bundled
// ("-wr"). Unknown options are usage errors.
class Words {
public:
    // inSession: messages show session lines rather than command lines.
    // maps: where a 'map FILE' command puts the map it loads (may be null).
    Words(std::string command, std::vector<std::string> words, bool inSession = false,
          std::shared_ptr<const RegisterMap>* maps = nullptr);

    // Takes every occurrence of the flag (short "-w" or long "--word").
    bool takeFlag(const char* shortName, const char* longName);
    // Takes an option with a value: "-m V", "-mV", "--mask V", "--mask=V";
    // the last one given counts.
    std::optional<std::string> takeOption(const char* shortName, const char* longName);
    // After all takeFlag and takeOption calls: any option left is unknown.
    void rejectOtherFlags() const;
    // The options not taken yet, in their order.
    std::vector<std::string> options() const;

    size_t count() const { return positionals().size(); }
    const std::string& at(size_t i) const;
    // Checks the positionals: the required ones by name, then at most
    // maxTotal in all.
    void expect(std::initializer_list<const char*> required, size_t maxTotal) const;

    std::shared_ptr<const RegisterMap>* maps() const { return maps_; }
    // The register map loaded now (empty if none).
    std::shared_ptr<const RegisterMap> map() const { return maps_ ? *maps_ : nullptr; }
    // The command is a session's line.
    bool inSession() const { return inSession_; }

private:
    // The words before the first "--" that are options.
    size_t optionsEnd() const;
    // Built once, again only after an option was taken out.
    const std::vector<std::string>& positionals() const;

    std::string command_;
    std::vector<std::string> words_;
    bool inSession_;
    std::shared_ptr<const RegisterMap>* maps_;
    mutable std::vector<std::string> positionals_;
    mutable bool positionalsValid_ = false;
};

// True for a word that is a negative number, not an option: "-1", "-0x10".
bool isNegativeNumber(const std::string& word);
// True for an option: a '-' and more, not a negative number.
bool isOption(const std::string& word);
// True for single-letter flags run together: "-wr".
bool isBundle(const std::string& word);

}  // namespace dravo
