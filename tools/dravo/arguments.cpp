/*
 * Turns command-line words into checked numbers, flags and positional arguments, and reports bad
 * input by throwing UsageError. Words sorts its input once, on construction; a command then takes
 * the flags it knows, rejects whatever is left and checks the positional count. Numbers are parsed
 * separately, against the limits and name held in a Field, so that messages can quote both.
 */
#include "arguments.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace dravo {

namespace {

bool isDigits(const std::string& text, size_t from, bool hex) {
    // Empty text, or nothing after the prefix, is not a number; all_of alone would accept it.
    if (from >= text.size()) return false;
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), [hex](char c) {
        const auto u = static_cast<unsigned char>(c);
        return hex ? std::isxdigit(u) != 0 : std::isdigit(u) != 0;
    });
}

std::string rangeText(const Field& field) {
    return showBound(field, field.min) + " to " + showBound(field, field.max);
}

[[noreturn]] void outOfRange(const Field& field, const std::string& text) {
    throw UsageError(std::string(field.name) + " out of range: " + text + " (must be " +
                     rangeText(field) + ")");
}

bool isNegativeNumber(const std::string& word) {
    return word.size() > 1 && word[0] == '-' &&
           std::isdigit(static_cast<unsigned char>(word[1])) != 0;
}

}  // namespace

std::string showBound(const Field& field, std::uint64_t value) {
    char text[32];
    // Zero is shown as plain 0 even for a hex field.
    if (field.hex && value != 0)
        std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    else
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
    return text;
}

std::uint64_t parseNumber(const Field& field, const std::string& text) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const size_t first = hex ? 2 : 0;
    // Negative input is reported as out of range rather than as not a number. Offset 3 skips the
    // "-0x" of a word such as -0x10.
    if (isNegativeNumber(text) && (isDigits(text, 1, false) || (text.size() > 3 && isDigits(text, 3, true))))
        outOfRange(field, text);
    if (!isDigits(text, first, hex))
        throw UsageError(std::string(field.name) + " is not a number: '" + text +
                         "' (decimal, or hex with 0x)");
    const unsigned base = hex ? 16 : 10;
    std::uint64_t value = 0;
    for (size_t i = first; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const unsigned digit = std::isdigit(c) ? c - '0' : static_cast<unsigned>(std::tolower(c) - 'a' + 10);
        // Tests before multiplying, so value never wraps. For 18446744073709551616 the last digit
        // is 6 and the limit 1844674407370955160; value is one above it, so the text is rejected.
        if (value > (UINT64_MAX - digit) / base) outOfRange(field, text);
        value = value * base + digit;
    }
    if (value < field.min || value > field.max) outOfRange(field, text);
    return value;
}

Words::Words(std::string command, std::vector<std::string> words, std::shared_ptr<const RegisterMap>* maps)
    : command_(std::move(command)), maps_(maps) {
    bool optionsEnded = false;
    for (std::string& word : words) {
        // Only the first "--" is dropped; later words are positional, even with a leading dash. A
        // lone "-" and negative numbers such as -5 are positional too.
        if (!optionsEnded && word == "--")
            optionsEnded = true;
        else if (!optionsEnded && word.size() > 1 && word[0] == '-' && !isNegativeNumber(word))
            flags_.push_back(std::move(word));
        else
            positionals_.push_back(std::move(word));
    }
}

bool Words::takeFlag(const char* shortName, const char* longName) {
    const auto matches = [&](const std::string& flag) {
        return (shortName && flag == shortName) || (longName && flag == longName);
    };
    // Removes every copy, so a repeated flag counts once and none is left for rejectOtherFlags,
    // which must run after the last takeFlag.
    const auto end = std::remove_if(flags_.begin(), flags_.end(), matches);
    const bool found = end != flags_.end();
    flags_.erase(end, flags_.end());
    return found;
}

void Words::rejectOtherFlags() const {
    if (flags_.empty()) return;
    const std::string& flag = flags_.front();
    // Also matches the form with a value, such as --address=0x50.
    for (const char* global : {"--json", "-q", "--quiet", "-a", "--address", "--hw"})
        if (flag == global || flag.rfind(std::string(global) + "=", 0) == 0)
            throw UsageError("option " + flag + " goes before the command: dravo " + flag + " " +
                             command_ + " ...");
    throw UsageError("unknown option " + flag);
}

void Words::expect(std::initializer_list<const char*> required, size_t maxTotal) const {
    // The count given is the index of the first missing name: with one of two given, the second is
    // named.
    if (positionals_.size() < required.size())
        throw UsageError(std::string("missing ") + required.begin()[positionals_.size()]);
    if (positionals_.size() > maxTotal)
        throw UsageError("unexpected argument '" + positionals_[maxTotal] + "'");
}

}  // namespace dravo
