#include "base/line_reader.h"

#include <cctype>
#include <cerrno>
#include <cstring>

namespace dravo {

LineReader::LineReader(std::FILE* file, std::string name, bool wholeLimit)
    : file_(file), name_(std::move(name)), wholeLimit_(wholeLimit) {}

LineReader::Status LineReader::refuse(const std::string& why) {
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
        if (wholeLimit_ && total_ > kMaxFileBytes)
            return refuse("takes the file past 16 MiB (16777216 bytes), the most a file may hold");
        if (c == '\n') break;
        if (c == '\0') {
            // ASCII text in UTF-16 (little-endian) has a NUL after each letter.
            const bool utf16 = number_ == 1 && line.size() == 1 &&
                               std::isprint(static_cast<unsigned char>(line[0])) != 0;
            return refuse(utf16 ? "holds a NUL byte: the file is UTF-16 text; save it as UTF-8"
                                : "holds a NUL byte");
        }
        line += static_cast<char>(c);
        if (number_ == 1 && total_ == 2 && (line == "\xFF\xFE" || line == "\xFE\xFF"))
            return refuse("starts with a UTF-16 byte order mark: save the file as UTF-8");
        if (number_ == 1 && total_ == 3 && line == "\xEF\xBB\xBF") line.clear();  // UTF-8 BOM
        if (line.size() > kMaxLineBytes)
            return refuse("is longer than 1 MiB (1048576 bytes), the most a line may hold");
    }
    if (std::ferror(file_)) {
        problem_ = std::strerror(errno != 0 ? errno : EIO);
        return kFailed;
    }
    if (c == EOF && line.empty()) {
        --number_;
        return kEnd;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return kLine;
}

}  // namespace dravo
