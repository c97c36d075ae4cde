// Lines of a file or a stream, read with the limits of input_limits.h
// checked as the bytes arrive (never the whole input first). A UTF-8 byte
// order mark at the start is skipped; UTF-16 text is named as such.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace formats {

// A file a reader opened, closed when it goes.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<std::FILE, FileCloser>;

class LineReader {
public:
    enum Status { kLine, kEnd, kRefused, kFailed };

    // name: how messages call the input ("demo.dravo", "stdin"); wholeLimit:
    // whether the 16 MiB limit holds (a file; not an open-ended stream).
    LineReader(std::FILE* file, std::string name, bool wholeLimit);

    // The next line without its line end (and a '\r' before it).
    Status next(std::string& line);
    // The number of the line last read or refused, from 1; after kEnd, the
    // number of lines read.
    unsigned lineNumber() const { return number_; }
    // After kRefused: "demo.dravo line 3 is longer than 1 MiB (1048576
    // bytes), ..."; after kFailed: the system's reason ("Is a directory").
    const std::string& problem() const { return problem_; }
    // After kRefused: the refusal without the name and line, one of
    // input_limits.h ("holds a NUL byte").
    const std::string& reason() const { return reason_; }

private:
    Status refuse(const char* why);

    std::FILE* file_;
    std::string name_;
    bool wholeLimit_;
    unsigned number_ = 0;
    std::size_t total_ = 0;
    std::string problem_;
    std::string reason_;
};

// Reads the file at `path` line by line, as a LineReader with the 16 MiB
// limit, handing each line and its number to `take` until it returns false.
// Returns why the file was not read to its end, as what follows the file's
// name in a message (": cannot read it: No such file or directory", ", line
// 3: the line holds a NUL byte"); "" when it was, or when `take` stopped.
// *lastLine: the number of the last line handed over (at the end, how many).
std::string readFileLines(const std::string& path,
                          const std::function<bool(const std::string&, unsigned)>& take,
                          unsigned* lastLine);

}  // namespace formats
