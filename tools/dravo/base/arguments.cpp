#include "base/arguments.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace dravo {

namespace {

bool isDigits(const std::string& text, size_t from, bool hex) {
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

}  // namespace

bool isNegativeNumber(const std::string& word) {
    return word.size() > 1 && word[0] == '-' &&
           std::isdigit(static_cast<unsigned char>(word[1])) != 0;
}

std::string showBound(const Field& field, std::uint64_t value) {
    char text[32];
    if (field.hex && value != 0)
        std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    else
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
    return text;
}

std::uint64_t parseNumber(const Field& field, const std::string& text) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const size_t first = hex ? 2 : 0;
    if (isNegativeNumber(text) &&
        (isDigits(text, 1, false) || (text.size() > 3 && isDigits(text, 3, true))))
        outOfRange(field, text);
    if (!isDigits(text, first, hex))
        throw UsageError(std::string(field.name) + " is not a number: '" + text +
                         "' (decimal, or hex with 0x)");
    const unsigned base = hex ? 16 : 10;
    std::uint64_t value = 0;
    for (size_t i = first; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const unsigned digit =
            std::isdigit(c) ? c - '0' : static_cast<unsigned>(std::tolower(c) - 'a' + 10);
        if (value > (UINT64_MAX - digit) / base) outOfRange(field, text);
        value = value * base + digit;
    }
    if (value < field.min || value > field.max) outOfRange(field, text);
    return value;
}

Words::Words(std::string command, std::vector<std::string> words, bool inSession,
             std::shared_ptr<const RegisterMap>* maps)
    : command_(std::move(command)), words_(std::move(words)), inSession_(inSession), maps_(maps) {}

bool isOption(const std::string& word) {
    return word.size() > 1 && word[0] == '-' && !isNegativeNumber(word);
}

bool isBundle(const std::string& word) {
    return word.size() > 2 && word[0] == '-' && word[1] != '-' &&
           std::all_of(word.begin() + 1, word.end(),
                       [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
}

size_t Words::optionsEnd() const {
    return static_cast<size_t>(std::find(words_.begin(), words_.end(), "--") - words_.begin());
}

const std::vector<std::string>& Words::positionals() const {
    if (positionalsValid_) return positionals_;
    positionals_.clear();
    const size_t end = optionsEnd();
    for (size_t i = 0; i < words_.size(); ++i)
        if (i > end || (i < end && !isOption(words_[i]))) positionals_.push_back(words_[i]);
    positionalsValid_ = true;
    return positionals_;
}

const std::string& Words::at(size_t i) const { return positionals().at(i); }

bool Words::takeFlag(const char* shortName, const char* longName) {
    bool found = false;
    size_t end = optionsEnd();
    for (size_t i = 0; i < end;) {
        std::string& word = words_[i];
        if ((shortName && word == shortName) || (longName && word == longName)) {
            words_.erase(words_.begin() + static_cast<std::ptrdiff_t>(i));
            --end;
            positionalsValid_ = false;
            found = true;
            continue;
        }
        if (shortName && isBundle(word)) {
            const size_t at = word.find(shortName[1], 1);
            if (at != std::string::npos) {
                word.erase(at, 1);
                positionalsValid_ = false;
                found = true;
                continue;  // the same flag may come twice in a bundle
            }
        }
        ++i;
    }
    return found;
}

std::optional<std::string> Words::takeOption(const char* shortName, const char* longName) {
    std::optional<std::string> value;
    const std::string longEq = std::string(longName) + "=";
    size_t end = optionsEnd();
    for (size_t i = 0; i < end;) {
        const std::string& word = words_[i];
        size_t taken = 1;
        if (word == shortName || word == longName) {
            if (i + 1 >= words_.size() || words_[i + 1] == "--")
                throw UsageError(std::string("missing the value of ") + shortName);
            value = words_[i + 1];
            taken = 2;
        } else if (!isOption(word)) {
            ++i;
            continue;
        } else if (word.compare(0, longEq.size(), longEq) == 0) {
            value = word.substr(longEq.size());
        } else if (word.size() > 2 && word.compare(0, 2, shortName) == 0) {
            value = word.substr(2);
        } else {
            ++i;
            continue;
        }
        words_.erase(words_.begin() + static_cast<std::ptrdiff_t>(i),
                     words_.begin() + static_cast<std::ptrdiff_t>(i + taken));
        end -= taken;
        positionalsValid_ = false;
    }
    return value;
}

std::vector<std::string> Words::options() const {
    std::vector<std::string> left;
    const size_t end = optionsEnd();
    for (size_t i = 0; i < end; ++i)
        if (isOption(words_[i])) left.push_back(words_[i]);
    return left;
}

void Words::rejectOtherFlags() const {
    const size_t end = optionsEnd();
    size_t i = 0;
    while (i < end && !isOption(words_[i])) ++i;
    if (i == end) return;
    const std::string& flag = words_[i];
    struct Global {
        const char* name;
        const char* value;  // its value's name, or nullptr
        bool perLine;       // may also start a session line
    };
    for (const Global global : {Global{"--json", nullptr, false}, Global{"-q", nullptr, false},
                                Global{"--quiet", nullptr, false}, Global{"-a", "DEV", true},
                                Global{"--address", "DEV", true}, Global{"--hw", "HW", true},
                                Global{"--map", "FILE", false}}) {
        if (flag != global.name && flag.rfind(std::string(global.name) + "=", 0) != 0) continue;
        const std::string option =
            std::string(global.name) + (global.value ? std::string(" ") + global.value : "");
        if (!inSession_)
            throw UsageError(std::string("option ") + global.name +
                             " goes before the command: dravo " + option + " " + command_ + " ...");
        if (global.perLine)
            throw UsageError(std::string("option ") + global.name +
                             " goes before the command: " + option + " " + command_ + " ...");
        throw UsageError(std::string("option ") + global.name +
                         " applies to the whole session: dravo " + option + " run ...");
    }
    throw UsageError("unknown option " + flag);
}

void Words::expect(std::initializer_list<const char*> required, size_t maxTotal) const {
    const std::vector<std::string>& given = positionals();
    if (given.size() < required.size())
        throw UsageError(std::string("missing ") + required.begin()[given.size()]);
    if (given.size() > maxTotal) throw UsageError("unexpected argument '" + given[maxTotal] + "'");
}

}  // namespace dravo
