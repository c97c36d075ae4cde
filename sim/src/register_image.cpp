// Register images: register tables as `dravo dump` or i2cdump print them,
// read back as the contents of simulated I2C targets (format in simulator.h).
#include "register_image.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "trace.h"

namespace sim {

namespace {

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

unsigned hexDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c))
               ? static_cast<unsigned>(c - '0')
               : static_cast<unsigned>(std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
}

enum class Cell { Value, Blank, NotRead, Bad };

// One cell of `width` characters at `pos`: a hex number, blank (outside the
// dumped range), all X (a register whose read failed) or all - (one not
// read, such as a write-only register).
Cell readCell(const std::string& line, size_t pos, size_t width, uint32_t* value) {
    bool blank = true, failed = true, unread = true, hex = true;
    uint32_t v = 0;
    for (size_t i = pos; i < pos + width; ++i) {
        const char c = i < line.size() ? line[i] : ' ';
        blank = blank && c == ' ';
        failed = failed && c == 'X';
        unread = unread && c == '-';
        hex = hex && isHex(c);
        if (hex) v = v * 16 + hexDigit(c);
    }
    if (blank) return Cell::Blank;
    if (failed || unread) return Cell::NotRead;
    if (!hex) return Cell::Bad;
    *value = v;
    return Cell::Value;
}

// The hex digits a row starts with before its colon: 4 in `dravo dump`'s
// rows ("0010:"), 2 in i2cdump's ("10:"); 0 for a line that is no row.
size_t rowLabelDigits(const std::string& line) {
    size_t digits = 0;
    while (digits < line.size() && isHex(line[digits])) ++digits;
    if ((digits != 2 && digits != 4) || digits >= line.size() || line[digits] != ':') return 0;
    return digits;
}

// What the rows that follow hold.
enum class Rows { Bytes, Words, Spi };

struct PendingWrite {
    uint16_t target;  // of I2C rows
    Rows kind;
    uint16_t reg;
    uint32_t value;
};

struct RowShape {
    size_t width;     // hex digits a cell
    unsigned perRow;  // cells a row
    unsigned lastRegister;
};

RowShape shapeOf(Rows kind) {
    switch (kind) {
    case Rows::Words: return {4, 8, 0xFFFF};
    case Rows::Spi: return {8, 8, 0xFFF};
    case Rows::Bytes: break;
    }
    return {2, 16, 0xFFFF};
}

struct ImageReader {
    uint16_t target = 0xA003;
    Rows kind = Rows::Bytes;
    std::vector<PendingWrite> writes;
    std::string error;  // the first problem, with its line; empty while none

    void complain(unsigned lineNumber, const char* what) {
        if (!error.empty()) return;
        error = ", line " + std::to_string(lineNumber) + ": " + what;
    }

    void header(const std::string& line, unsigned lineNumber) {
        const char* rest = line.c_str() + std::strlen("I2C target ");
        char* end = nullptr;
        const unsigned long word = std::strtoul(rest, &end, 16);
        if (end == rest || word > 0xFFFF) return complain(lineNumber, "unreadable target address");
        target = static_cast<uint16_t>(word);
        if (kind == Rows::Spi) kind = Rows::Bytes;
        if (line.find("word registers") != std::string::npos) kind = Rows::Words;
        if (line.find("byte registers") != std::string::npos) kind = Rows::Bytes;
    }

    // "0010: 11 22 ..." or "10: 11 22 ..." (16 byte cells of 3 characters,
    // then the ASCII column), "0010: 1234 ..." or "10: 1234 ..." (8 word
    // cells of 5), "0010: 12345678 ..." (8 SPI cells of 9).
    void row(const std::string& line, size_t labelDigits, unsigned lineNumber) {
        unsigned base = 0;
        for (size_t i = 0; i < labelDigits; ++i) base = base * 16 + hexDigit(line[i]);
        const RowShape shape = shapeOf(kind);
        for (unsigned c = 0; c < shape.perRow; ++c) {
            const size_t pos = labelDigits + 1 + c * (shape.width + 1);
            if (pos >= line.size()) break;
            if (line[pos] != ' ') return complain(lineNumber, "cells out of place");
            uint32_t value = 0;
            switch (readCell(line, pos + 1, shape.width, &value)) {
            case Cell::Blank:
            case Cell::NotRead: continue;  // the register stays as it is
            case Cell::Bad: return complain(lineNumber, "a cell is not a hex number");
            case Cell::Value: break;
            }
            if (base + c > shape.lastRegister)
                return complain(lineNumber, kind == Rows::Spi ? "an SPI register past 0xfff"
                                                              : "a register past 0xffff");
            writes.push_back({target, kind, static_cast<uint16_t>(base + c), value});
        }
    }

    void line(const std::string& text, unsigned lineNumber) {
        const size_t first = text.find_first_not_of(' ');
        if (text.compare(0, 11, "I2C target ") == 0) return header(text, lineNumber);
        if (text.compare(0, 13, "SPI registers") == 0) {
            kind = Rows::Spi;
            return;
        }
        if (first != std::string::npos && text.compare(first, 3, "0,8") == 0) kind = Rows::Words;
        if (first != std::string::npos && text.compare(first, 4, "0  1") == 0) kind = Rows::Bytes;
        if (const size_t digits = rowLabelDigits(text)) row(text, digits, lineNumber);
        // Anything else (connection lines, i2cdump's notes, comments) is not
        // part of the image.
    }
};

}  // namespace

ImageLoad loadRegisterImageInto(State& s, const std::string& path) {
    ImageLoad load;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        load.error = std::string(": cannot read it: ") + std::strerror(errno);
        return load;
    }
    // Read as the bytes arrive, each limit checked at the byte that breaks
    // it, so that no input (/dev/zero, an endless line) is held whole.
    ImageReader reader;
    std::string text;
    unsigned lineNumber = 1;  // of the line being read
    size_t total = 0;
    std::string limit;  // the limit broken, with its line; empty while none
    char chunk[65536];
    size_t got = 0;
    while (limit.empty() && reader.error.empty() &&
           (got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        for (size_t i = 0; i < got && limit.empty() && reader.error.empty(); ++i) {
            const char c = chunk[i];
            const auto broken = [&](const char* what) {
                limit = ", line " + std::to_string(lineNumber) + ": " + what;
            };
            if (++total > kImageMaxBytes)
                broken("the file is larger than 16 MiB (16777216 bytes)");
            else if (c == '\0')
                broken("a NUL byte (not a text file)");
            else if (c != '\n' && text.size() == kImageMaxLineBytes)
                broken("the line is longer than 1 MiB (1048576 bytes)");
            else if (c != '\n')
                text += c;
            else {
                if (!text.empty() && text.back() == '\r') text.pop_back();
                reader.line(text, lineNumber++);
                text.clear();
            }
        }
    }
    const bool readFailed = limit.empty() && reader.error.empty() && std::ferror(file) != 0;
    const int readErrno = errno;
    std::fclose(file);
    if (limit.empty() && reader.error.empty() && !readFailed && !text.empty()) {
        if (text.back() == '\r') text.pop_back();
        reader.line(text, lineNumber++);  // the last line, without its line end
    }
    const unsigned lines = lineNumber - 1;

    if (!limit.empty())
        load.error = limit;
    else if (readFailed)
        load.error = ", line " + std::to_string(lineNumber) +
                     ": cannot read it: " + std::strerror(readErrno);
    else if (!reader.error.empty())
        load.error = reader.error;
    else if (reader.writes.empty())
        load.error = ", line " + std::to_string(lines) +
                     " (the end): no register in it (rows as `dravo dump` or i2cdump print them)";
    if (!load.error.empty()) return load;

    for (const PendingWrite& w : reader.writes) {
        if (w.kind == Rows::Spi) {
            s.board.spi[w.reg] = w.value;
            continue;
        }
        auto& slot = s.board.targets[w.target];
        if (!slot) slot = std::make_unique<I2cTarget>();
        if (w.kind == Rows::Words)
            slot->words[w.reg] = static_cast<uint16_t>(w.value);
        else
            slot->bytes[w.reg] = static_cast<uint8_t>(w.value);
    }
    load.registers = static_cast<unsigned>(reader.writes.size());
    char note[600];
    std::snprintf(note, sizeof note, "register image %s: %u registers loaded", path.c_str(),
                  load.registers);
    traceNote(note);
    return load;
}

bool loadRegisterImage(const std::string& path) {
    const ImageLoad load = loadRegisterImageInto(state(), path);
    if (!load.error.empty()) {
        const std::string message = "register image " + path + load.error;
        std::fprintf(stderr, "BrelDravo simulator: %s\n", message.c_str());
        traceNote(message.c_str());
    }
    return load.error.empty();
}

}  // namespace sim
