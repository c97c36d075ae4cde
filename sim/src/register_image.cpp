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

#include "sim/simulator.h"
#include "trace.h"

namespace sim {

namespace {

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

unsigned hexDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c))
               ? static_cast<unsigned>(c - '0')
               : static_cast<unsigned>(std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
}

enum class Cell { Value, Blank, Failed, Bad };

// One cell of `width` characters at `pos`: a hex number, blank (outside the
// dumped range), or all X (a register whose read failed).
Cell readCell(const std::string& line, size_t pos, size_t width, unsigned* value) {
    bool blank = true, failed = true, hex = true;
    unsigned v = 0;
    for (size_t i = pos; i < pos + width; ++i) {
        const char c = i < line.size() ? line[i] : ' ';
        blank = blank && c == ' ';
        failed = failed && c == 'X';
        hex = hex && isHex(c);
        if (hex) v = v * 16 + hexDigit(c);
    }
    if (blank) return Cell::Blank;
    if (failed) return Cell::Failed;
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

struct PendingWrite {
    uint16_t target;
    bool word;
    uint16_t reg;
    uint16_t value;
};

struct ImageReader {
    uint16_t target = kDefaultTarget;
    bool words = false;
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
        if (line.find("word registers") != std::string::npos) words = true;
        if (line.find("byte registers") != std::string::npos) words = false;
    }

    // "0010: 11 22 ..." or "10: 11 22 ..." (16 byte cells of 3 characters,
    // then the ASCII column), "0010: 1234 ..." or "10: 1234 ..." (8 word
    // cells of 5).
    void row(const std::string& line, size_t labelDigits, unsigned lineNumber) {
        unsigned base = 0;
        for (size_t i = 0; i < labelDigits; ++i) base = base * 16 + hexDigit(line[i]);
        const size_t width = words ? 4 : 2;
        const unsigned perRow = words ? 8 : 16;
        for (unsigned c = 0; c < perRow; ++c) {
            const size_t pos = labelDigits + 1 + c * (width + 1);
            if (pos >= line.size()) break;
            if (line[pos] != ' ') return complain(lineNumber, "cells out of place");
            unsigned value = 0;
            switch (readCell(line, pos + 1, width, &value)) {
            case Cell::Blank:
            case Cell::Failed: continue;  // not read: the register stays as it is
            case Cell::Bad: return complain(lineNumber, "a cell is not a hex number");
            case Cell::Value: break;
            }
            if (base + c > 0xFFFF) return complain(lineNumber, "a register past 0xffff");
            writes.push_back(
                {target, words, static_cast<uint16_t>(base + c), static_cast<uint16_t>(value)});
        }
    }

    void line(const std::string& text, unsigned lineNumber) {
        const size_t first = text.find_first_not_of(' ');
        if (text.compare(0, 11, "I2C target ") == 0) return header(text, lineNumber);
        if (first != std::string::npos && text.compare(first, 3, "0,8") == 0) words = true;
        if (first != std::string::npos && text.compare(first, 4, "0  1") == 0) words = false;
        if (const size_t digits = rowLabelDigits(text)) row(text, digits, lineNumber);
        // Anything else (connection lines, i2cdump's notes, comments) is not
        // part of the image.
    }
};

}  // namespace

ImageLoad loadRegisterImageInto(State& s, const std::string& path) {
    ImageLoad load;
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        load.error = std::string(": cannot read it: ") + std::strerror(errno);
        return load;
    }
    ImageReader reader;
    std::string text;
    unsigned lineNumber = 0;
    int c = 0;
    while ((c = std::fgetc(file)) != EOF || !text.empty()) {
        if (c == '\n' || c == EOF) {
            if (!text.empty() && text.back() == '\r') text.pop_back();
            reader.line(text, ++lineNumber);
            text.clear();
            if (c == EOF) break;
        } else {
            text += static_cast<char>(c);
        }
    }
    const bool readFailed = std::ferror(file) != 0;
    const int readErrno = errno;
    std::fclose(file);

    if (readFailed)
        load.error = ", line " + std::to_string(lineNumber + 1) +
                     ": cannot read it: " + std::strerror(readErrno);
    else if (!reader.error.empty())
        load.error = reader.error;
    else if (reader.writes.empty())
        load.error = ", line " + std::to_string(lineNumber) +
                     " (the end): no register in it (rows as `dravo dump` or i2cdump print them)";
    if (!load.error.empty()) return load;

    for (const PendingWrite& w : reader.writes) {
        auto& slot = s.board.targets[w.target];
        if (!slot) slot = std::make_unique<I2cTarget>();
        if (w.word)
            slot->words[w.reg] = w.value;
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
