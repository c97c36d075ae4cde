#include "commands/register_image_reader.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/arguments.h"

namespace dravo {

namespace {

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

unsigned hexDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c))
               ? static_cast<unsigned>(c - '0')
               : static_cast<unsigned>(std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
}

enum class CellText { kValue, kNone, kBad };

// One cell of `width` characters at `pos`: hex, or no value (blank, all X,
// all -).
CellText readCell(const std::string& line, size_t pos, size_t width, std::uint32_t* value) {
    bool blank = true, failed = true, unread = true, hex = true;
    std::uint32_t v = 0;
    for (size_t i = pos; i < pos + width; ++i) {
        const char c = i < line.size() ? line[i] : ' ';
        blank = blank && c == ' ';
        failed = failed && c == 'X';
        unread = unread && c == '-';
        hex = hex && isHex(c);
        if (hex) v = v * 16 + hexDigit(c);
    }
    if (blank || failed || unread) return CellText::kNone;
    if (!hex) return CellText::kBad;
    *value = v;
    return CellText::kValue;
}

// The hex digits before a row's colon: 4 ("0010:") or 2 ("10:"); 0 for a
// line that is no row.
size_t rowLabelDigits(const std::string& line) {
    size_t digits = 0;
    while (digits < line.size() && isHex(line[digits])) ++digits;
    if ((digits != 2 && digits != 4) || digits >= line.size() || line[digits] != ':') return 0;
    return digits;
}

class Reader {
public:
    explicit Reader(std::string path) : path_(std::move(path)) {}

    void line(const std::string& text, unsigned lineNumber) {
        lineNumber_ = lineNumber;
        const size_t first = text.find_first_not_of(' ');
        if (text.compare(0, 11, "I2C target ") == 0) return header(text);
        if (text.compare(0, 13, "SPI registers") == 0) {
            kind_ = ImageCell::Kind::kSpi;
            return;
        }
        if (first != std::string::npos && text.compare(first, 3, "0,8") == 0)
            kind_ = ImageCell::Kind::kWord;
        if (first != std::string::npos && text.compare(first, 4, "0  1") == 0)
            kind_ = ImageCell::Kind::kByte;
        if (const size_t digits = rowLabelDigits(text)) row(text, digits);
    }

    void at(unsigned lineNumber) { lineNumber_ = lineNumber; }
    [[noreturn]] void refuse(const std::string& what) const {
        throw UsageError("register image " + path_ + ", line " + std::to_string(lineNumber_) +
                         ": " + what);
    }

    std::vector<ImageCell> cells;

private:
    void header(const std::string& line) {
        const char* rest = line.c_str() + std::strlen("I2C target ");
        char* end = nullptr;
        const unsigned long word = std::strtoul(rest, &end, 16);
        if (end == rest || word > 0xFFFF) refuse("unreadable target address");
        target_ = static_cast<std::uint16_t>(word);
        if (line.find("word registers") != std::string::npos) kind_ = ImageCell::Kind::kWord;
        if (line.find("byte registers") != std::string::npos) kind_ = ImageCell::Kind::kByte;
    }

    void row(const std::string& line, size_t labelDigits) {
        unsigned base = 0;
        for (size_t i = 0; i < labelDigits; ++i) base = base * 16 + hexDigit(line[i]);
        const size_t width = kind_ == ImageCell::Kind::kByte   ? 2
                             : kind_ == ImageCell::Kind::kWord ? 4
                                                               : 8;
        const unsigned perRow = kind_ == ImageCell::Kind::kByte ? 16 : 8;
        for (unsigned c = 0; c < perRow; ++c) {
            const size_t pos = labelDigits + 1 + c * (width + 1);
            if (pos >= line.size()) break;
            if (line[pos] != ' ') refuse("cells out of place");
            std::uint32_t value = 0;
            const CellText cell = readCell(line, pos + 1, width, &value);
            if (cell == CellText::kNone) continue;
            if (cell == CellText::kBad) refuse("a cell is not a hex number");
            if (base + c > 0xFFFF) refuse("a register past 0xffff");
            cells.push_back({kind_, target_, static_cast<std::uint16_t>(base + c), value});
        }
    }

    std::string path_;
    unsigned lineNumber_ = 0;
    ImageCell::Kind kind_ = ImageCell::Kind::kByte;
    std::optional<std::uint16_t> target_;
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::vector<ImageCell> readRegisterImage(const std::string& path) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file)
        throw UsageError("register image " + path + ": cannot read it: " + std::strerror(errno));
    Reader reader(path);
    std::string text;
    unsigned lineNumber = 1;
    std::size_t total = 0;
    for (int c = 0; (c = std::fgetc(file.get())) != EOF;) {
        reader.at(lineNumber);
        if (++total > kImageFileLimit)
            reader.refuse("the image is larger than 16 MiB (16,777,216 bytes)");
        if (c == '\0') reader.refuse("a NUL byte (not a text file)");
        if (c != '\n') {
            if (text.size() >= kImageLineLimit)
                reader.refuse("a line longer than 1 MiB (1,048,576 bytes)");
            text += static_cast<char>(c);
            continue;
        }
        if (!text.empty() && text.back() == '\r') text.pop_back();
        reader.line(text, lineNumber++);
        text.clear();
    }
    reader.at(lineNumber);
    if (std::ferror(file.get()))
        reader.refuse(std::string("cannot read it: ") + std::strerror(errno));
    if (!text.empty()) reader.line(text, lineNumber);
    if (text.empty() && lineNumber > 1) reader.at(lineNumber - 1);  // the last line
    if (reader.cells.empty())
        reader.refuse("no register in it (rows as `dravo dump` or i2cdump print them)");
    return reader.cells;
}

}  // namespace dravo
