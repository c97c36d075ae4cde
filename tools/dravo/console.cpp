// The console: whether standard input is a terminal, and catching what the
// process writes to stdout. The C runtime names these calls differently on
// Windows; the few names below are the only difference.
#include "console.h"

#ifdef _WIN32
#include <io.h>
#define DRAVO_ISATTY _isatty
#define DRAVO_DUP _dup
#define DRAVO_DUP2 _dup2
#define DRAVO_CLOSE _close
#define DRAVO_FILENO _fileno
#else
#include <unistd.h>
#define DRAVO_ISATTY isatty
#define DRAVO_DUP dup
#define DRAVO_DUP2 dup2
#define DRAVO_CLOSE close
#define DRAVO_FILENO fileno
#endif

namespace dravo {

bool standardInputIsTerminal() { return DRAVO_ISATTY(0) != 0; }

StdoutCapture::StdoutCapture() {
    std::fflush(stdout);
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return;
    const int saved = DRAVO_DUP(DRAVO_FILENO(stdout));
    if (saved < 0 || DRAVO_DUP2(DRAVO_FILENO(file), DRAVO_FILENO(stdout)) < 0) {
        if (saved >= 0) DRAVO_CLOSE(saved);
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
    std::fflush(stdout);
    DRAVO_DUP2(savedDescriptor_, DRAVO_FILENO(stdout));
    DRAVO_CLOSE(savedDescriptor_);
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
