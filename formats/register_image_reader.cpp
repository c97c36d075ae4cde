/*
 * Turns a saved register dump back into a register image. Heading lines set the current target and
 * the row kind, and the rows after them are cut at fixed columns by that state, so a heading has
 * to come before the rows it describes; rows ahead of any heading are read as bytes. line() sorts
 * the lines, row() cuts out the cells and take() stores them. Lines of other shapes are passed
 * over, while the first complaint ends the reading and leaves no image.
 */
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formats/line_reader.h"
#include "formats/register_image.h"
#include "formats/row_layout.h"

namespace formats {

namespace {

bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// c has to be a hex digit, which the callers check first. Both letter cases work: 'b' and 'B' give
// 11.
unsigned hexValue(char c) {
    return std::isdigit(static_cast<unsigned char>(c))
               ? static_cast<unsigned>(c - '0')
               : static_cast<unsigned>(std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
}

enum class Cell { kValue, kBlank, kNotRead, kBad };

// One cell of `width` characters at `pos`: a hex number, blank, all X or
// all -.
Cell readCell(const std::string& line, size_t pos, size_t width, std::uint32_t* value) {
    // All four guesses start true and a character can only rule them out, so "X-" or "1X" leaves
    // none and is bad. Past the end of the line a blank is assumed: a cell cut off after "1" reads
    // as "1 " and is bad too, instead of passing as the value 1.
    bool blank = true, failed = true, unread = true, hex = true;
    std::uint32_t v = 0;
    for (size_t i = pos; i < pos + width; ++i) {
        const char c = i < line.size() ? line[i] : ' ';
        blank = blank && c == ' ';
        failed = failed && c == 'X';
        unread = unread && c == '-';
        hex = hex && isHexDigit(c);
        if (hex) v = v * 16 + hexValue(c);
    }
    if (blank) return Cell::kBlank;
    if (failed || unread) return Cell::kNotRead;
    if (!hex) return Cell::kBad;
    *value = v;
    return Cell::kValue;
}

// The hex digits a row starts with before its colon: 4 in `dravo dump`'s
// rows ("0010:"), 2 in i2cdump's ("10:"), more in a row past the last
// register ("10000:"); 0 for a line that is no row.
size_t rowLabelDigits(const std::string& line) {
    size_t digits = 0;
    while (digits < line.size() && isHexDigit(line[digits])) ++digits;
    // Labels of five or more digits are passed on so that row() can refuse them; returning 0 would
    // skip such a row without a word.
    if (digits < 2 || digits == 3 || digits >= line.size() || line[digits] != ':') return 0;
    return digits;
}

class ImageReader {
public:
    RegisterImage image;
    std::string error;  // the first problem, with its line; empty while none

    void line(const std::string& text, unsigned lineNumber) {
        lineNumber_ = lineNumber;
        const size_t first = text.find_first_not_of(' ');
        if (text.compare(0, 11, "I2C target ") == 0) return header(text);
        if (text.compare(0, 13, "SPI registers") == 0) {
            kind_ = RowKind::kSpi;
            return;
        }
        // An i2cdump table has no "I2C target" line, so its column heading is what tells the
        // width: "0,8" stands over word cells, "0  1" over byte cells.
        if (first != std::string::npos && text.compare(first, 3, "0,8") == 0)
            kind_ = RowKind::kWords;
        if (first != std::string::npos && text.compare(first, 4, "0  1") == 0)
            kind_ = RowKind::kBytes;
        if (const size_t digits = rowLabelDigits(text)) row(text, digits);
    }

private:
    void complain(const char* what) {
        if (error.empty()) error = ", line " + std::to_string(lineNumber_) + ": " + what;
    }

    void complainPastLast() {
        complain(kind_ == RowKind::kSpi ? "an SPI register past 0xfff" : "a register past 0xffff");
    }

    void header(const std::string& line) {
        const char* rest = line.c_str() + std::strlen("I2C target ");
        char* end = nullptr;
        const unsigned long word = std::strtoul(rest, &end, 16);
        if (end == rest || word > 0xFFFF) return complain("unreadable target address");
        target_ = static_cast<std::uint16_t>(word);
        // The index belongs to the previous target; left set, the new target's cells would go into
        // that entry.
        targetIndex_.reset();
        // An I2C heading ends an SPI section. If it names no width, bytes are assumed after SPI,
        // while after I2C rows the width in force stays.
        if (kind_ == RowKind::kSpi) kind_ = RowKind::kBytes;
        if (line.find("word registers") != std::string::npos) kind_ = RowKind::kWords;
        if (line.find("byte registers") != std::string::npos) kind_ = RowKind::kBytes;
    }

    void row(const std::string& line, size_t labelDigits) {
        if (labelDigits > 4) return complainPastLast();
        unsigned base = 0;
        for (size_t i = 0; i < labelDigits; ++i) base = base * 16 + hexValue(line[i]);
        const RowLayout layout = rowLayout(kind_);
        for (unsigned c = 0; c < layout.cellsPerRow; ++c) {
            // A blank leads each cell: in the byte row "0010: 1f 2a" the blanks are at 5 and 8,
            // the digits at 6 and 9. Word cells step by 5, SPI cells by 9. The loop ends after
            // cellsPerRow cells, so the ASCII column is not taken for more of them.
            const size_t pos = labelDigits + 1 + c * (layout.cellDigits + 1);
            if (pos >= line.size()) break;
            if (line[pos] != ' ') return complain("cells out of place");
            std::uint32_t value = 0;
            const Cell cell = readCell(line, pos + 1, layout.cellDigits, &value);
            // A blank cell still takes up its place, so the registers after it keep their numbers.
            if (cell == Cell::kBlank) continue;
            if (cell == Cell::kBad) return complain("a cell is not a hex number");
            const unsigned reg = base + c;
            if (reg > layout.lastRegister) {
                // A row can run past the last register: the SPI row "0ffc:" has 0x1000 as its
                // fifth cell. An unread cell there is skipped, a value is refused.
                if (cell == Cell::kNotRead) continue;
                return complainPastLast();
            }
            if (!take(reg, cell == Cell::kValue, value))
                return complain("more than 256 I2C targets");
        }
    }

    // False when the register's target would be one too many.
    bool take(unsigned reg, bool hasValue, std::uint32_t value) {
        // Only values count, so a dump with nothing but unread cells ends with 0 and
        // readRegisterImage refuses it as holding no register.
        if (hasValue) ++image.cells;
        if (kind_ == RowKind::kSpi) {
            if (hasValue)
                image.spi.give(reg, value);
            else
                image.spi.markNotRead(reg);
            return true;
        }
        ImageTarget* target = currentTarget();
        if (target == nullptr) return false;
        if (kind_ == RowKind::kWords) {
            if (hasValue)
                target->words.give(reg, static_cast<std::uint16_t>(value));
            else
                target->words.markNotRead(reg);
        } else {
            if (hasValue)
                target->bytes.give(reg, static_cast<std::uint8_t>(value));
            else
                target->bytes.markNotRead(reg);
        }
        return true;
    }

    // The entry of the target named last, made at its first cell; null when
    // that would be one too many.
    ImageTarget* currentTarget() {
        if (!targetIndex_) {
            // A target headed a second time goes on in its first entry. Rows without an "I2C
            // target" heading leave target_ empty and share one entry with no address.
            for (size_t i = 0; i < image.targets.size() && !targetIndex_; ++i)
                if (image.targets[i].addressWord == target_) targetIndex_ = i;
        }
        if (!targetIndex_) {
            if (image.targets.size() == kImageMaxTargets) return nullptr;
            targetIndex_ = image.targets.size();
            image.targets.emplace_back();
            image.targets.back().addressWord = target_;
        }
        // The pointer holds only until the next emplace_back, which may move the entries; take()
        // uses it at once.
        return &image.targets[*targetIndex_];
    }

    unsigned lineNumber_ = 0;
    RowKind kind_ = RowKind::kBytes;
    std::optional<std::uint16_t> target_;
    std::optional<size_t> targetIndex_;  // in image.targets, once target_ has one
};

}  // namespace

ImageReading readRegisterImage(const std::string& path) {
    ImageReading reading;
    ImageReader reader;
    unsigned lines = 0;
    const std::string unread = readFileLines(
        path,
        [&reader](const std::string& text, unsigned number) {
            reader.line(text, number);
            return reader.error.empty();
        },
        &lines);
    // The reader's complaint is tested first because readFileLines returns an empty string when
    // the callback stops it.
    if (!reader.error.empty())
        reading.error = reader.error;
    else if (!unread.empty())
        reading.error = unread;
    else if (reader.image.cells == 0)
        reading.error =
            ", line " + std::to_string(lines) +
            " (the end): no register in it (rows as `dravo dump` or i2cdump print them)";
    else
        reading.image = std::move(reader.image);
    return reading;
}

}  // namespace formats
