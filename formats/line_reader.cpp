/*
 * Reads a stream into lines under size limits, refusing NUL bytes and UTF-16 byte order marks on
 * the way. readFileLines opens a path, pulls lines with next() and hands each one to a callback
 * until the input ends, reading fails, a line is refused or the callback returns false. The line
 * number and byte total live in the reader, so one reader serves one stream from its start.
 */
#include "formats/line_reader.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include "formats/input_limits.h"

namespace formats {

LineReader::LineReader(std::FILE* file, std::string name, bool wholeLimit)
    : file_(file), name_(std::move(name)), wholeLimit_(wholeLimit) {}

LineReader::Status LineReader::refuse(const char* why) {
    reason_ = why;
    problem_ = name_ + " line " + std::to_string(number_) + " " + why;
    return kRefused;
}

LineReader::Status LineReader::next(std::string& line) {
    line.clear();
    ++number_;
    errno = 0;
    int c;
    while ((c = std::fgetc(file_)) != EOF) {
        ++total_;
        if (wholeLimit_ && total_ > kMaxFileBytes) return refuse(kFileTooLarge);
        if (c == '\n') break;
        if (c == '\0') {
            // In little-endian UTF-16 "a" is the bytes 61 00, so a NUL right after one printable
            // byte at the start of the input gets the wording that names the encoding.
            const bool utf16 = number_ == 1 && line.size() == 1 &&
                               std::isprint(static_cast<unsigned char>(line[0])) != 0;
            return refuse(utf16 ? kUtf16Text : kNulByte);
        }
        line += static_cast<char>(c);
        if (number_ == 1 && total_ == 2 && (line == "\xFF\xFE" || line == "\xFE\xFF"))
            return refuse(kUtf16ByteOrderMark);
        if (number_ == 1 && total_ == 3 && line == "\xEF\xBB\xBF") line.clear();  // UTF-8 BOM
        if (line.size() > kMaxLineBytes) return refuse(kLineTooLong);
    }
    if (std::ferror(file_)) {
        problem_ = std::strerror(errno != 0 ? errno : EIO);
        return kFailed;
    }
    if (c == EOF && line.empty()) {
        // No line began, so the count steps back: at the end it is the number of the last line, 0
        // for an empty file.
        --number_;
        return kEnd;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return kLine;
}

std::string readFileLines(const std::string& path,
                          const std::function<bool(const std::string&, unsigned)>& take,
                          unsigned* lastLine) {
    *lastLine = 0;
    const OwnedFile file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::string(": cannot read it: ") + std::strerror(errno);
    LineReader lines(file.get(), path, true);
    std::string text;
    LineReader::Status status;
    while ((status = lines.next(text)) == LineReader::kLine) {
        *lastLine = lines.lineNumber();
        // A stop by the callback also returns an empty string, so the caller has to keep its own
        // reason, as readRegisterImage does.
        if (!take(text, lines.lineNumber())) return "";
    }
    *lastLine = lines.lineNumber();
    const std::string where = ", line " + std::to_string(lines.lineNumber());
    if (status == LineReader::kRefused) return where + ": the line " + lines.reason();
    if (status == LineReader::kFailed) return where + ": cannot read it: " + lines.problem();
    return "";
}

}  // namespace formats
