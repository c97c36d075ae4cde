// Windows console: the C runtime's _isatty and descriptor redirection.
#include "console.h"

#include <io.h>

namespace dravo {

bool standardInputIsTerminal() { return _isatty(0) != 0; }

StdoutCapture::StdoutCapture() {
    std::fflush(stdout);
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return;
    const int saved = _dup(_fileno(stdout));
    // Once this _dup2 succeeds, descriptor writes to stdout reach the temporary file. On failure
    // the object keeps a null file_, which makes finish() return an empty string.
    if (saved < 0 || _dup2(_fileno(file), _fileno(stdout)) < 0) {
        if (saved >= 0) _close(saved);
        std::fclose(file);
        return;
    }
    file_ = file;
    savedDescriptor_ = saved;
}

StdoutCapture::~StdoutCapture() { finish(); }

std::string StdoutCapture::finish() {
    std::string text;
    if (file_ == nullptr) return text;
    // Flush while stdout still points at the file; after the _dup2 below, buffered text would go
    // to the real stdout and be missing from the result.
    std::fflush(stdout);
    _dup2(savedDescriptor_, _fileno(stdout));
    _close(savedDescriptor_);
    std::rewind(file_);
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file_)) > 0) text.append(chunk, n);
    std::fclose(file_);
    file_ = nullptr;
    savedDescriptor_ = -1;
    return text;
}

}  // namespace dravo
