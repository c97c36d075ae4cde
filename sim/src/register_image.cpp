// Register images: the text dumps of `dravo dump` read back as the contents
// of simulated I2C targets (format in simulator.h).
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "state.h"
#include "trace.h"

namespace sim {

namespace {

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

bool hexField(const std::string& line, size_t pos, size_t width, unsigned* value) {
    if (pos + width > line.size()) return false;
    unsigned v = 0;
    for (size_t i = 0; i < width; ++i) {
        const char c = line[pos + i];
        if (!isHex(c)) return false;
        v = v * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                               ? c - '0'
                                               : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    }
    *value = v;
    return true;
}

bool blankField(const std::string& line, size_t pos, size_t width) {
    for (size_t i = pos; i < pos + width && i < line.size(); ++i)
        if (line[i] != ' ') return false;
    return true;
}

struct ImageReader {
    State& s;
    const char* path;
    uint16_t target = 0xA003;
    bool words = false;
    unsigned cells = 0;
    bool ok = true;

    void complain(unsigned lineNumber, const char* what) {
        char text[512];
        std::snprintf(text, sizeof text, "register image %s, line %u: %s", path, lineNumber, what);
        std::fprintf(stderr, "BrelDravo simulator: %s\n", text);
        traceNote(text);
        ok = false;
    }

    I2cTarget& targetContents() {
        auto& slot = s.board.targets[target];
        if (!slot) slot = std::make_unique<I2cTarget>();
        return *slot;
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

    // "0010: 11 22 ..." (16 byte cells of 3 characters) or "0010: 1234 ..."
    // (8 word cells of 5); a blank cell lies outside the dumped range.
    void row(const std::string& line, unsigned lineNumber) {
        unsigned base = 0;
        hexField(line, 0, 4, &base);
        const size_t width = words ? 4 : 2;
        const unsigned perRow = words ? 8 : 16;
        I2cTarget& contents = targetContents();
        for (unsigned c = 0; c < perRow; ++c) {
            const size_t pos = 5 + c * (width + 1);
            if (pos >= line.size()) break;
            if (line[pos] != ' ') return complain(lineNumber, "cells out of place");
            if (blankField(line, pos + 1, width)) continue;
            unsigned value = 0;
            if (!hexField(line, pos + 1, width, &value))
                return complain(lineNumber, "a cell is not a hex number");
            const uint16_t reg = static_cast<uint16_t>(base + c);
            if (words)
                contents.words[reg] = static_cast<uint16_t>(value);
            else
                contents.bytes[reg] = static_cast<uint8_t>(value);
            ++cells;
        }
    }

    void line(const std::string& text, unsigned lineNumber) {
        size_t first = text.find_first_not_of(' ');
        if (text.compare(0, 11, "I2C target ") == 0) return header(text, lineNumber);
        if (first != std::string::npos && text.compare(first, 3, "0,8") == 0) words = true;
        if (first != std::string::npos && text.compare(first, 4, "0  1") == 0) words = false;
        if (text.size() >= 5 && text[4] == ':' && isHex(text[0]) && isHex(text[1]) &&
            isHex(text[2]) && isHex(text[3]))
            row(text, lineNumber);
        // Anything else (connection lines, column headers, notes) is not part
        // of the image.
    }
};

}  // namespace

bool loadRegisterImageInto(State& s, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        std::fprintf(stderr, "BrelDravo simulator: cannot read the register image %s\n", path.c_str());
        traceNote(("cannot read the register image " + path).c_str());
        return false;
    }
    ImageReader reader{s, path.c_str()};
    std::string text;
    unsigned lineNumber = 0;
    for (int c; (c = std::fgetc(file)) != EOF || !text.empty();) {
        if (c == '\n' || c == EOF) {
            if (!text.empty() && text.back() == '\r') text.pop_back();
            reader.line(text, ++lineNumber);
            text.clear();
            if (c == EOF) break;
        } else {
            text += static_cast<char>(c);
        }
    }
    std::fclose(file);
    char note[512];
    std::snprintf(note, sizeof note, "register image %s: %u registers loaded", path.c_str(),
                  reader.cells);
    traceNote(note);
    return reader.ok;
}

bool loadRegisterImage(const std::string& path) { return loadRegisterImageInto(state(), path); }

}  // namespace sim
