#include "base/arguments.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

bool isOption(const std::string& word) {
    return word.size() > 1 && word[0] == '-' && !isNegativeNumber(word);
}

bool isBundle(const std::string& word) {
    return word.size() > 2 && word[0] == '-' && word[1] != '-' &&
           std::all_of(word.begin() + 1, word.end(),
                       [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
}

ArgumentScan::ArgumentScan(const std::vector<OptionSpec>& options,
                           const std::vector<std::string>& words)
    : options_(options) {
    bool ended = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (!ended && word == "--") {
            ended = true;
        } else if (ended || !isOption(word)) {
            positionals_.push_back(i);
        } else if (word[1] != '-') {
            readShort(words, i);
        } else {
            const size_t eq = word.find('=');
            const size_t option = find(word.substr(0, eq));
            if (option < options_.size() && eq == std::string::npos) {
                if (options_[option].takesValue())
                    readValue(option, words, i);
                else
                    uses_.push_back({option, std::nullopt});
            } else if (option < options_.size() && options_[option].takesValue()) {
                uses_.push_back({option, word.substr(eq + 1), ValuePlace{i, eq + 1}});
            } else {
                unknown_.push_back(word);
            }
        }
    }
}

size_t ArgumentScan::find(const std::string& name) const {
    for (size_t i = 0; i < options_.size(); ++i)
        if (options_[i].hasName(name)) return i;
    return options_.size();
}

size_t ArgumentScan::findShort(char letter) const { return find(std::string{'-', letter}); }

// "-w", "-m 0x30", "-m0x30", "-wr", "-rm 0x30": the flags of a bundle are
// taken out first (as the parsers take flags before values); what is left
// is a value's option or unknown.
void ArgumentScan::readShort(const std::vector<std::string>& words, size_t& i) {
    std::string rest = words[i];
    if (isBundle(rest)) {
        std::string left = "-";
        for (size_t at = 1; at < rest.size(); ++at) {
            const size_t option = findShort(rest[at]);
            if (option < options_.size() && !options_[option].takesValue())
                uses_.push_back({option, std::nullopt});
            else
                left += rest[at];
        }
        if (left == "-") return;
        rest = left;
    }
    const size_t option = findShort(rest[1]);
    if (option < options_.size() && rest.size() == 2) {
        if (options_[option].takesValue())
            readValue(option, words, i);
        else
            uses_.push_back({option, std::nullopt});
    } else if (option < options_.size() && options_[option].takesValue()) {
        std::optional<ValuePlace> place;
        if (rest == words[i]) place = ValuePlace{i, 2};
        uses_.push_back({option, rest.substr(2), place});
    } else {
        unknown_.push_back(rest);
    }
}

void ArgumentScan::readValue(size_t option, const std::vector<std::string>& words, size_t& i) {
    if (i + 1 >= words.size() || words[i + 1] == "--") {
        missing_ = &options_[option];
        if (i + 1 >= words.size()) pending_ = missing_;
        uses_.push_back({option, std::nullopt});
        return;
    }
    ++i;
    uses_.push_back({option, words[i], ValuePlace{i, 0}});
}

bool ArgumentScan::givesAt(size_t index) const {
    return std::any_of(uses_.begin(), uses_.end(),
                       [index](const Use& use) { return use.option == index; });
}

std::vector<ArgumentScan::ValuePlace> ArgumentScan::valuePlacesAt(size_t index) const {
    std::vector<ValuePlace> places;
    for (const Use& use : uses_)
        if (use.option == index && use.place) places.push_back(*use.place);
    return places;
}

std::optional<std::string> ArgumentScan::valueAt(size_t index) const {
    std::optional<std::string> value;
    for (const Use& use : uses_)
        if (use.option == index) value = use.value;
    return value;
}

Words::Words(std::string command, std::vector<std::string> words,
             const std::vector<OptionSpec>& options, bool inSession, LineScope* scope,
             std::shared_ptr<const RegisterMap> map, const ScriptFiles* script)
    : command_(std::move(command)),
      words_(std::move(words)),
      options_(options),
      scan_(options_, words_),
      taken_(options_.size(), false),
      inSession_(inSession),
      scope_(scope),
      map_(std::move(map)),
      script_(script) {}

size_t Words::take(const char* shortName, const char* longName, bool value) {
    // The names given (one may be repeated: "--timeout", "--timeout") are
    // the option's names.
    const auto among = [](const char* name, const char* a, const char* b) {
        return name == nullptr || (a && std::strcmp(name, a) == 0) ||
               (b && std::strcmp(name, b) == 0);
    };
    for (size_t i = 0; i < options_.size(); ++i) {
        const OptionSpec& option = options_[i];
        if (among(shortName, option.shortName, option.longName) &&
            among(longName, option.shortName, option.longName) &&
            among(option.shortName, shortName, longName) &&
            among(option.longName, shortName, longName) && option.takesValue() == value) {
            taken_[i] = true;
            return i;
        }
    }
    std::fprintf(stderr,
                 "dravo %s: the parser takes %s%s%s%s, which the command's description lacks\n",
                 command_.c_str(), shortName ? shortName : "", shortName && longName ? ", " : "",
                 longName ? longName : "", value ? " with a value" : "");
    std::abort();
}

bool Words::takeFlag(const char* shortName, const char* longName) {
    return scan_.givesAt(take(shortName, longName, false));
}

std::optional<std::string> Words::takeOption(const char* shortName, const char* longName) {
    const size_t option = take(shortName, longName, true);
    if (scan_.missingValue() == &options_[option])
        throw UsageError(std::string("missing the value of ") + (shortName ? shortName : longName));
    return scan_.valueAt(option);
}

void Words::rejectOtherFlags() const {
    for (size_t i = 0; i < options_.size(); ++i) {
        if (taken_[i]) continue;
        const OptionSpec& option = options_[i];
        std::fprintf(stderr,
                     "dravo %s: the parser leaves %s, which the command's description lists\n",
                     command_.c_str(), option.longName ? option.longName : option.shortName);
        std::abort();
    }
    if (!scan_.unknown().empty()) throw UnknownOption(scan_.unknown().front());
}

void Words::expect(std::initializer_list<const char*> required, size_t maxTotal) const {
    if (count() < required.size())
        throw UsageError(std::string("missing ") + required.begin()[count()]);
    if (count() > maxTotal) throw UsageError("unexpected argument '" + at(maxTotal) + "'");
}

}  // namespace dravo
