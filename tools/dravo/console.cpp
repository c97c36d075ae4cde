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

// The DLL and the tool share the C runtime, so pointing descriptor 1
// elsewhere redirects the library's printf too.
StdoutCapture::StdoutCapture() {
    std::fflush(stdout);
    std::fflush(stderr);
    savedDescriptor_ = DRAVO_DUP(DRAVO_FILENO(stdout));
    if (savedDescriptor_ < 0) return;
    std::FILE* file = std::tmpfile();
    const int target = file != nullptr ? DRAVO_FILENO(file) : DRAVO_FILENO(stderr);
    if (DRAVO_DUP2(target, DRAVO_FILENO(stdout)) < 0) {
        if (file != nullptr) std::fclose(file);
        DRAVO_CLOSE(savedDescriptor_);
        savedDescriptor_ = -1;
        return;
    }
    file_ = file;
}

StdoutCapture::~StdoutCapture() { finish(); }

std::string StdoutCapture::finish() {
    std::string text;
    if (savedDescriptor_ < 0) return text;
    std::fflush(stdout);
    DRAVO_DUP2(savedDescriptor_, DRAVO_FILENO(stdout));
    DRAVO_CLOSE(savedDescriptor_);
    savedDescriptor_ = -1;
    if (file_ == nullptr) return text;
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
