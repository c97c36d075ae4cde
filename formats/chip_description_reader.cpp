/*
 * Turns the text of a chip description into a ChipDescription, or into one message saying where
 * and why it was refused. readFileLines hands over the lines; DescriptionReader splits each into
 * words with a Statement, picks the grammar from the first word and appends the result to the
 * target selected last, so a `target` line must come before the statements about it. Parsing
 * helpers report a bad word by throwing Refusal, which readChipDescription catches and turns into
 * a string with the line number. Conflicts between statements are looked for once the whole file
 * has been taken, and the description is handed out only if nothing failed.
 */
#include <cstdio>
#include <cstring>
#include <sstream>

#include "formats/chip_description.h"
#include "formats/line_reader.h"

namespace formats {

namespace {

constexpr std::uint64_t kHour = 3600ull * 1000 * 1000 * 1000;

// A whole number, decimal or 0x hex, up to `largest`.
bool parseNumber(const std::string& text, std::uint64_t largest, std::uint64_t* value) {
    // A bare "0x" is too short to count as hex, so it is read as decimal and refused at the 'x'.
    // Signs and spaces are refused too, since the loop takes nothing but digits.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const size_t first = hex ? 2 : 0;
    if (text.size() == first) return false;
    std::uint64_t v = 0;
    for (size_t i = first; i < text.size(); ++i) {
        const char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        v = v * (hex ? 16 : 10) + digit;
        if (v > largest) return false;
    }
    *value = v;
    // *value is written on this path alone; after a false return the caller's variable still holds
    // what it held before.
    return true;
}

// Thrown by the parsing helpers and caught in readChipDescription. It carries no line number,
// which is added at the catch, and it does not derive from std::exception, so a handler for that
// type would let it through.
struct Refusal {
    std::string what;
};

// The words of one statement, taken in order; each take names what it
// wanted when the word is missing or wrong.
class Statement {
public:
    explicit Statement(const std::string& text) {
        // Without a '#', find gives npos and substr keeps the whole text. The comment is cut
        // before the split into words, so "0x10#note" still yields the word 0x10.
        std::istringstream words(text.substr(0, text.find('#')));
        for (std::string word; words >> word;) words_.push_back(word);
    }
    bool empty() const { return words_.empty(); }
    bool done() const { return next_ == words_.size(); }
    // Needs a word to be left: call done() first, as the callers here do, because the index is not
    // checked.
    const std::string& peek() const { return words_[next_]; }
    // For optional words: when the next word is another one, or there is none, nothing is consumed
    // and the caller can try something else.
    bool takeIf(const char* word) {
        if (done() || peek() != word) return false;
        ++next_;
        return true;
    }
    std::string word(const char* wanted) {
        if (done()) throw Refusal{std::string("expected ") + wanted + " at the end of the line"};
        return words_[next_++];
    }
    void expect(const char* word) {
        if (done()) throw Refusal{std::string("expected '") + word + "' at the end of the line"};
        if (peek() != word)
            throw Refusal{std::string("expected '") + word + "', found '" + peek() + "'"};
        ++next_;
    }
    // `after` is the keyword before the number and serves the messages; a missing word and a word
    // that is no number up to `largest` are both refused with it.
    std::uint64_t number(const char* after, std::uint64_t largest) {
        const std::string text = word((std::string("a number after '") + after + "'").c_str());
        std::uint64_t value = 0;
        if (!parseNumber(text, largest, &value))
            throw Refusal{"'" + text + "' after '" + after + "' is not a number of 0 to " +
                          std::to_string(largest)};
        return value;
    }
    void finish() {
        if (!done()) throw Refusal{"unexpected '" + peek() + "' after the statement"};
    }

private:
    std::vector<std::string> words_;
    size_t next_ = 0;
};

// Adding the lowest set bit carries through an unbroken run and leaves none of its bits set. 0x1C
// + 0x04 = 0x20 shares no bit with 0x1C, so it passes; 0x14 + 0x04 = 0x18 still shares 0x10, so it
// fails. With 32 bits, the carry out of a 0xFFFF mask is not lost.
bool contiguous(std::uint32_t mask) {
    const std::uint32_t low = mask & (~mask + 1);
    return ((mask + low) & mask) == 0;
}

// Reads [word] REG [bits MASK], the keyword itself being taken already. "0x10 bits 0x30" gives reg
// 0x10, mask 0x30 and shift 4, so the field's values run from 0 to 3.
ChipField field(Statement& s, const std::string& keyword) {
    ChipField f;
    f.word = s.takeIf("word");
    f.reg = static_cast<std::uint16_t>(s.number(keyword.c_str(), 0xFFFF));
    // The full width of the register is both the mask when `bits` is absent and the upper bound
    // for the one given: a byte register refuses 0x100, a `word` register takes it.
    f.mask = f.word ? 0xFFFF : 0xFF;
    if (s.takeIf("bits")) {
        const std::uint64_t mask = s.number("bits", f.mask);
        // An empty mask has no lowest bit: the shift loop below would run to 16 and the field
        // could hold nothing but 0.
        if (mask == 0) throw Refusal{"'bits' wants a mask with at least one bit set"};
        f.mask = static_cast<std::uint16_t>(mask);
    }
    while (f.shift < 16 && !(f.mask >> f.shift & 1)) ++f.shift;
    return f;
}

// A field whose value is a number, so its bits must be side by side.
ChipField valueField(Statement& s, const std::string& keyword) {
    const ChipField f = field(s, keyword);
    if (!contiguous(f.mask)) throw Refusal{"'" + keyword + "' wants bits side by side"};
    return f;
}

// The bound comes from the field, so `f` must be complete before its values are read: with mask
// 0x30, 3 is taken and 4 refused.
std::uint32_t fieldValue(Statement& s, const char* after, const ChipField& f) {
    return static_cast<std::uint32_t>(s.number(after, f.largest()));
}

ChipDelay delayOf(Statement& s, const char* after) {
    const std::string text = s.word((std::string("a delay after '") + after + "'").c_str());
    ChipDelay delay;
    std::uint64_t count = 0;
    // The number is tried first, and counts only if the unit word follows. "3 exchanges" gives
    // amount 3 with byTime false; "5ms" is no plain number and goes on to the duration parser; a
    // lone "5" fails both and is refused. A lone "0" is a duration of zero.
    if (parseNumber(text, 0xFFFFFFFF, &count) && (s.takeIf("exchanges") || s.takeIf("exchange"))) {
        delay.amount = count;
        return delay;
    }
    if (!parseSimDuration(text, &delay.amount))
        throw Refusal{"'" + text + "' after '" + after +
                      "' is neither N exchanges nor a duration (5ms, 250us, 1s)"};
    delay.byTime = true;
    return delay;
}

// Works like delayOf, with reads in place of exchanges, but refuses zero in both forms: a value
// cannot take a step once per 0 reads or 0 ns.
ChipPace paceOf(Statement& s) {
    s.expect("every");
    const std::string text = s.word("a pace after 'every'");
    ChipPace pace;
    std::uint64_t count = 0;
    if (parseNumber(text, 0xFFFFFFFF, &count) && (s.takeIf("reads") || s.takeIf("read"))) {
        if (count == 0) throw Refusal{"'every' wants at least 1 read"};
        pace.every = count;
        return pace;
    }
    if (!parseSimDuration(text, &pace.every) || pace.every == 0)
        throw Refusal{"'" + text +
                      "' after 'every' is neither N reads nor a duration above 0 (100ms)"};
    pace.byTime = true;
    return pace;
}

// Collects values up to the word `stop`, which is left for the caller to take, or up to the end of
// the line. A missing `every` is therefore reported by paceOf, while a fifo may simply end without
// `then`.
std::vector<std::uint32_t> valueList(Statement& s, const ChipField& f, const char* stop) {
    std::vector<std::uint32_t> values;
    while (!s.done() && s.peek() != stop) {
        // Tested before the push, so a list of exactly kChipMaxValues is accepted and the next
        // value is refused before it is stored.
        if (values.size() == kChipMaxValues)
            throw Refusal{"more than " + std::to_string(kChipMaxValues) + " values in the list"};
        values.push_back(fieldValue(s, values.empty() ? "the register" : "a value", f));
    }
    if (values.empty()) throw Refusal{"the list holds no value"};
    return values;
}

// Expects rule.field to be filled already, as it bounds the value after `to`. In "settle 0x02 bits
// 0x08 to 1 after 3 exchanges when 0x01 is written" the field's largest value is 1, the delay is 3
// exchanges, and a write of any value to register 0x01 sets it off.
void settle(Statement& s, ChipRule& rule) {
    s.expect("to");
    rule.value = fieldValue(s, "to", rule.field);
    s.expect("after");
    rule.delay = delayOf(s, "after");
    s.expect("when");
    rule.when = field(s, "when");
    s.expect("is");
    // Tried before the number, which would refuse the word. whenValue then keeps its default, and
    // anyWrite tells that it has no meaning.
    if (s.takeIf("written")) {
        rule.anyWrite = true;
        return;
    }
    rule.whenValue = fieldValue(s, "is", rule.when);
}

// Reads the rest of a statement by the grammar of its kind. The field comes first in each case
// because the later numbers are bounded by it. Kinds that act on separate bits use field(), which
// allows gaps in the mask; kinds that hold a number use valueField(), which does not.
ChipRule rule(Statement& s, const std::string& keyword, ChipRuleKind kind) {
    ChipRule r;
    r.kind = kind;
    switch (kind) {
    case ChipRuleKind::kReadOnly:
        r.field = field(s, keyword);
        r.nack = s.takeIf("nack");
        break;
    case ChipRuleKind::kWriteOneClears:
    case ChipRuleKind::kClearOnRead:
    case ChipRuleKind::kSelfClearing: r.field = field(s, keyword); break;
    case ChipRuleKind::kWriteOnly:
        r.field = valueField(s, keyword);
        if (s.takeIf("reads")) r.value = fieldValue(s, "reads", r.field);
        break;
    case ChipRuleKind::kSettle:
        r.field = valueField(s, keyword);
        settle(s, r);
        break;
    case ChipRuleKind::kRamp:
        r.field = valueField(s, keyword);
        s.expect("from");
        r.from = fieldValue(s, "from", r.field);
        s.expect("to");
        r.to = fieldValue(s, "to", r.field);
        // Equal ends pass, which gives a ramp that stays at one value.
        if (r.to < r.from) throw Refusal{"a ramp goes up: 'to' below 'from'"};
        if (s.takeIf("step"))
            r.step = static_cast<std::int64_t>(s.number("step", r.field.largest()));
        if (r.step == 0) throw Refusal{"'step' wants at least 1"};
        r.pace = paceOf(s);
        break;
    case ChipRuleKind::kSine:
        r.field = valueField(s, keyword);
        s.expect("mid");
        r.mid = fieldValue(s, "mid", r.field);
        s.expect("amplitude");
        r.amplitude = fieldValue(s, "amplitude", r.field);
        s.expect("period");
        r.period = s.number("period", 0xFFFFFFFF);
        if (r.period < 2) throw Refusal{"'period' wants at least 2 steps"};
        r.pace = paceOf(s);
        break;
    case ChipRuleKind::kSquare:
        r.field = valueField(s, keyword);
        s.expect("low");
        r.low = fieldValue(s, "low", r.field);
        s.expect("high");
        r.high = fieldValue(s, "high", r.field);
        s.expect("period");
        r.period = s.number("period", 0xFFFFFFFF);
        if (r.period < 2) throw Refusal{"'period' wants at least 2 steps"};
        r.pace = paceOf(s);
        break;
    case ChipRuleKind::kNoise:
        r.field = valueField(s, keyword);
        s.expect("mid");
        r.mid = fieldValue(s, "mid", r.field);
        s.expect("spread");
        r.spread = fieldValue(s, "spread", r.field);
        s.expect("seed");
        r.seed = s.number("seed", ~std::uint64_t{0});
        r.pace = paceOf(s);
        break;
    case ChipRuleKind::kSamples:
        r.field = valueField(s, keyword);
        r.values = valueList(s, r.field, "every");
        r.pace = paceOf(s);
        break;
    case ChipRuleKind::kCounter:
        r.field = valueField(s, keyword);
        if (s.takeIf("step"))
            r.step = static_cast<std::int64_t>(s.number("step", r.field.largest()));
        break;
    case ChipRuleKind::kFifo:
        r.field = valueField(s, keyword);
        r.values = valueList(s, r.field, "then");
        if (s.takeIf("then")) r.value = fieldValue(s, "then", r.field);
        break;
    }
    // Shared by all the kinds: a leftover word, such as "nak" written for "nack", is refused here
    // instead of being dropped.
    s.finish();
    return r;
}

struct Keyword {
    const char* word;
    ChipRuleKind kind;
};
// `target` and `eeprom` are missing here because they make no ChipRule; line() handles them before
// it searches this table. A new kind needs an entry here, a case in rule(), its word in the list
// line() prints, and a decision in givesValue().
constexpr Keyword kKeywords[] = {
    {"read-only", ChipRuleKind::kReadOnly},
    {"write-only", ChipRuleKind::kWriteOnly},
    {"write-1-clears", ChipRuleKind::kWriteOneClears},
    {"clear-on-read", ChipRuleKind::kClearOnRead},
    {"self-clearing", ChipRuleKind::kSelfClearing},
    {"settle", ChipRuleKind::kSettle},
    {"ramp", ChipRuleKind::kRamp},
    {"sine", ChipRuleKind::kSine},
    {"square", ChipRuleKind::kSquare},
    {"noise", ChipRuleKind::kNoise},
    {"samples", ChipRuleKind::kSamples},
    {"counter", ChipRuleKind::kCounter},
    {"fifo", ChipRuleKind::kFifo},
};

// True for the kinds that decide what a read of their bits returns, two of which would contradict
// each other in check(). The exceptions are listed, so a newly added kind counts as giving a value
// until it is named here. Settle is excepted: several of them may act on the same bits, for
// instance after different writes.
bool givesValue(ChipRuleKind kind) {
    return kind != ChipRuleKind::kReadOnly && kind != ChipRuleKind::kWriteOneClears &&
           kind != ChipRuleKind::kClearOnRead && kind != ChipRuleKind::kSelfClearing &&
           kind != ChipRuleKind::kSettle;
}

class DescriptionReader {
public:
    ChipDescription description;
    // Runs over all targets together, as kChipMaxRules does; `target` and `eeprom` lines are not
    // counted.
    std::size_t rules = 0;

    // Takes one line; blank and comment-only lines change nothing. A Refusal may leave this object
    // half updated, so reading must stop at the first one, as readChipDescription does.
    void line(const std::string& text) {
        Statement s(text);
        if (s.empty()) return;
        const std::string keyword = s.word("a statement");
        if (keyword == "target") return target(s);
        if (keyword == "eeprom") return eeprom(s);
        for (const Keyword& k : kKeywords) {
            if (keyword != k.word) continue;
            ChipTarget& t = current(keyword);
            if (++rules > kChipMaxRules)
                throw Refusal{"more than " + std::to_string(kChipMaxRules) + " statements"};
            // The reference from current() stays valid here, because rule() adds no target and so
            // cannot make the vector move.
            t.rules.push_back(rule(s, keyword, k.kind));
            t.rules.back().line = lineNumber;
            return;
        }
        throw Refusal{"unknown statement '" + keyword +
                      "' (target, read-only, write-only, write-1-clears, clear-on-read, "
                      "self-clearing, settle, ramp, sine, square, noise, samples, counter, "
                      "fifo, eeprom)"};
    }

    // What cannot be told before the whole target is read: registers past
    // an EEPROM's end, two statements giving one register's bits.
    std::string check() const {
        // Waits for the end of the file because an `eeprom` line may follow the rules it limits,
        // and a `target` line may return to an earlier target with more rules. The first conflict
        // found is returned, at the line of the later statement; "" means none.
        for (const ChipTarget& t : description.targets) {
            for (size_t i = 0; i < t.rules.size(); ++i) {
                const ChipRule& r = t.rules[i];
                for (const ChipField* f : {&r.field, &r.when}) {
                    // `when` is filled in by settle alone; for other kinds it holds defaults that
                    // the file did not write.
                    const bool named = f == &r.field || r.kind == ChipRuleKind::kSettle;
                    if (named && t.eeprom.present && !f->word && f->reg >= t.eeprom.size)
                        return at(r.line, "register " + hex(f->reg) + " is past the EEPROM's " +
                                              std::to_string(t.eeprom.size) + " bytes");
                }
                if (!givesValue(r.kind)) continue;
                for (size_t j = 0; j < i; ++j) {
                    const ChipRule& o = t.rules[j];
                    // Byte register 0x10 and word register 0x10 are different registers, so the
                    // spaces are compared too. Within one register, statements on masks 0x0F and
                    // 0xF0 can live together; 0x0F and 0x18 share bit 0x08 and are refused.
                    if (givesValue(o.kind) && o.field.word == r.field.word &&
                        o.field.reg == r.field.reg && (o.field.mask & r.field.mask))
                        return at(r.line, "register " + hex(r.field.reg) +
                                              " already takes those bits from line " +
                                              std::to_string(o.line));
                }
            }
        }
        return "";
    }

    // Set by the caller before line(); it is stored in the rules and the EEPROM so that later
    // messages can point back to them.
    unsigned lineNumber = 0;

private:
    static std::string hex(unsigned value) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%x", value);
        return text;
    }
    // Opens with a comma because the result follows the file's name in the message, the form
    // ChipReading::error uses.
    static std::string at(unsigned line, const std::string& what) {
        return ", line " + std::to_string(line) + ": " + what;
    }

    // A word seen before selects its existing target again instead of adding a second one, so a
    // target's statements may be spread over the file.
    void target(Statement& s) {
        const auto word = static_cast<std::uint16_t>(s.number("target", 0xFFFF));
        s.finish();
        for (size_t i = 0; i < description.targets.size(); ++i)
            if (description.targets[i].addressWord == word) {
                current_ = i;
                return;
            }
        if (description.targets.size() == kChipMaxTargets)
            throw Refusal{"more than " + std::to_string(kChipMaxTargets) + " targets"};
        description.targets.emplace_back();
        description.targets.back().addressWord = word;
        current_ = description.targets.size() - 1;
    }

    void eeprom(Statement& s) {
        ChipTarget& t = current("eeprom");
        if (t.eeprom.present)
            throw Refusal{"the target is an EEPROM already (line " + std::to_string(t.eeprom.line) +
                          ")"};
        // Filled in locally and stored once the whole statement has been accepted, so the target
        // does not show a half-read EEPROM.
        ChipEeprom e;
        e.present = true;
        e.line = lineNumber;
        s.expect("size");
        // 0x10000 bytes is the most that 16-bit register numbers can reach, 0 to 0xFFFF.
        e.size = static_cast<std::uint32_t>(s.number("size", 0x10000));
        if (e.size == 0) throw Refusal{"'size' wants at least 1 byte"};
        s.expect("page");
        e.page = static_cast<std::uint32_t>(s.number("page", 256));
        // The zero test must come first, as it keeps the remainder from dividing by zero. Size 256
        // with page 16 passes; size 100 with page 16 leaves 4 and is refused.
        if (e.page == 0 || e.size % e.page != 0)
            throw Refusal{"'page' wants a page of 1 to 256 bytes that divides the size"};
        s.expect("write-cycle");
        e.writeCycle = delayOf(s, "write-cycle");
        s.finish();
        t.eeprom = e;
    }

    // The reference lasts until target() adds another one, since the vector may then move its
    // elements; that is also why the selection is kept as an index.
    ChipTarget& current(const std::string& keyword) {
        if (current_ == kNone)
            throw Refusal{"'" + keyword + "' before any 'target' line names its target"};
        return description.targets[current_];
    }

    static constexpr size_t kNone = ~size_t{0};
    size_t current_ = kNone;
};

}  // namespace

bool parseSimDuration(const std::string& text, std::uint64_t* nanoseconds) {
    if (text == "0") {
        *nanoseconds = 0;
        return true;
    }
    struct Unit {
        const char* suffix;
        std::uint64_t nanoseconds;
    };
    // Longest suffixes first: "ms" before "s".
    for (const Unit unit : {Unit{"ns", 1}, Unit{"us", 1000}, Unit{"ms", 1000 * 1000},
                            Unit{"s", 1000 * 1000 * 1000}}) {
        const size_t length = std::strlen(unit.suffix);
        // The length test demands at least one character before the suffix. "5us" ends in "s" too,
        // so the unit of seconds has to be tried last.
        if (text.size() <= length || text.compare(text.size() - length, length, unit.suffix) != 0)
            continue;
        std::uint64_t count = 0;
        const std::string digits = text.substr(0, text.size() - length);
        // parseNumber would accept hex, so "0x5ms" is stopped here, before it is called.
        if (digits.find_first_not_of("0123456789") != std::string::npos) return false;
        // Dividing the limit by the unit bounds the count, so the product below cannot overflow.
        if (!parseNumber(digits, kHour / unit.nanoseconds, &count)) return false;
        *nanoseconds = count * unit.nanoseconds;
        return true;
    }
    return false;
}

ChipReading readChipDescription(const std::string& path) {
    ChipReading reading;
    DescriptionReader reader;
    unsigned lines = 0;
    const std::string unread = readFileLines(
        path,
        [&](const std::string& text, unsigned number) {
            reader.lineNumber = number;
            // The exception is turned into a message inside the callback, so it does not unwind
            // through readFileLines; returning false ends the reading.
            try {
                reader.line(text);
                return true;
            } catch (const Refusal& refusal) {
                reading.error = ", line " + std::to_string(number) + ": " + refusal.what;
                return false;
            }
        },
        &lines);
    // The first reason wins. When the callback stopped the reading, readFileLines returns "" and
    // the refusal is already in place; otherwise this takes over a failure to open or read the
    // file. The later checks run only on a file read to its end.
    if (reading.error.empty()) reading.error = unread;
    if (reading.error.empty() && reader.description.targets.empty())
        reading.error = ", line " + std::to_string(lines) + " (the end): no 'target' line in it";
    if (reading.error.empty()) reading.error = reader.check();
    // Moved out as the last step, so after an error the caller gets an empty description.
    if (reading.error.empty()) reading.description = std::move(reader.description);
    return reading;
}

}  // namespace formats
