// POSIX console: isatty and descriptor redirection.
#include "console.h"

#include <unistd.h>

namespace dravo {

bool standardInputIsTerminal() { return isatty(0) != 0; }

StdoutCapture::StdoutCapture() {
    // Text buffered before the capture has to leave now; flushed later, it would land in the
    // temporary file.
    std::fflush(stdout);
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return;
    const int saved = dup(fileno(stdout));
    if (saved < 0 || dup2(fileno(file), fileno(stdout)) < 0) {
        if (saved >= 0) close(saved);
        std::fclose(file);
        return;
    }
    file_ = file;
    savedDescriptor_ = saved;
}

StdoutCapture::~StdoutCapture() { finish(); }

std::string StdoutCapture::finish() {
    std::string text;
    // Lets the destructor call this again after an explicit finish() without restoring stdout
    // twice.
    if (file_ == nullptr) return text;
    std::fflush(stdout);
    dup2(savedDescriptor_, fileno(stdout));
    close(savedDescriptor_);
    // After dup2 both descriptors share one file offset, which the captured writes left at the
    // end.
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
