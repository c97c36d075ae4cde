// The console: whether standard input and standard error are terminals, and
// catching what the process writes to stdout. The C runtime names these
// calls differently on Windows; the few names below are the only difference.
#include "base/console.h"

#include <csignal>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define DRAVO_ISATTY _isatty
#define DRAVO_PIPE(ends) _pipe(ends, 65536, _O_BINARY)
#define DRAVO_READ _read
#define DRAVO_DUP _dup
#define DRAVO_DUP2 _dup2
#define DRAVO_CLOSE _close
#define DRAVO_FILENO _fileno
#else
#include <poll.h>
#include <unistd.h>
#define DRAVO_ISATTY isatty
#define DRAVO_PIPE(ends) pipe(ends)
#define DRAVO_READ read
#define DRAVO_DUP dup
#define DRAVO_DUP2 dup2
#define DRAVO_CLOSE close
#define DRAVO_FILENO fileno
#endif

namespace dravo {

bool standardInputIsTerminal() { return DRAVO_ISATTY(0) != 0; }
bool standardErrorIsTerminal() { return DRAVO_ISATTY(2) != 0; }

bool standardInputHungUp() {
#ifdef _WIN32
    return false;  // a console window that closes ends the process itself
#else
    pollfd input{0, POLLIN, 0};
    return poll(&input, 1, 0) > 0 && (input.revents & POLLHUP) != 0;
#endif
}

void failWritesPastFileSizeLimit() {
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

// The DLL and the tool share the C runtime, so pointing descriptor 1
// elsewhere redirects the library's printf too.
StdoutCapture::StdoutCapture() {
    std::fflush(stdout);
    std::fflush(stderr);
    savedDescriptor_ = DRAVO_DUP(1);  // -1: stdout is closed
    // A closed stdout is held by stderr for now, so that the file or pipe
    // made below does not become descriptor 1 itself.
    if (savedDescriptor_ < 0) DRAVO_DUP2(2, 1);
    if (startFile() || startPipe()) return;
    // Nothing can catch the text: it goes to stderr as it is written.
    if (DRAVO_DUP2(2, 1) >= 0) mode_ = Mode::kStderr;
}

bool StdoutCapture::startFile() {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return false;
    // A file that cannot be written (a file size limit, a full disk) would
    // lose the text without a word: one byte tells, and is skipped later.
    if (std::fputc('\n', file) == EOF || std::fflush(file) != 0 ||
        DRAVO_DUP2(DRAVO_FILENO(file), 1) < 0) {
        std::fclose(file);
        return false;
    }
    file_ = file;
    mode_ = Mode::kFile;
    return true;
}

bool StdoutCapture::startPipe() {
    int ends[2];
    if (DRAVO_PIPE(ends) != 0) return false;
    if (DRAVO_DUP2(ends[1], 1) < 0) {
        DRAVO_CLOSE(ends[0]);
        DRAVO_CLOSE(ends[1]);
        return false;
    }
    DRAVO_CLOSE(ends[1]);
    pipeReader_ = ends[0];
    try {
        reader_ = std::thread([this] {
            char chunk[4096];
            int n;
            while ((n = static_cast<int>(DRAVO_READ(pipeReader_, chunk, sizeof chunk))) > 0)
                piped_.append(chunk, static_cast<size_t>(n));
        });
    } catch (const std::system_error&) {
        DRAVO_CLOSE(pipeReader_);
        pipeReader_ = -1;
        return false;  // the caller points stdout at stderr instead
    }
    mode_ = Mode::kPipe;
    return true;
}

StdoutCapture::~StdoutCapture() { finish(); }

std::string StdoutCapture::finish() {
    std::string text;
    if (mode_ == Mode::kNone) return text;
    const bool written = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    std::clearerr(stdout);
    // Back to stdout as it was; this also closes the pipe's writing end, so
    // its reader sees the end.
    if (savedDescriptor_ >= 0) {
        DRAVO_DUP2(savedDescriptor_, 1);
        DRAVO_CLOSE(savedDescriptor_);
        savedDescriptor_ = -1;
    } else {
        DRAVO_CLOSE(1);
    }
    if (mode_ == Mode::kFile) {
        complete_ = written;
        std::rewind(file_);
        std::fgetc(file_);  // the probe byte
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file_)) > 0) text.append(chunk, n);
        std::fclose(file_);
        file_ = nullptr;
    } else if (mode_ == Mode::kPipe) {
        reader_.join();
        DRAVO_CLOSE(pipeReader_);
        pipeReader_ = -1;
        complete_ = written;
        text = std::move(piped_);
    }
    mode_ = Mode::kNone;
    return text;
}

}  // namespace dravo
