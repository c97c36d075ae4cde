// The few things the tool needs of the console that standard C++ lacks. One
// file; the platform differs only in the names of a few C runtime calls.
#pragma once

#include <cstdio>
#include <string>
#include <thread>

namespace dravo {

// True when standard input is an interactive terminal.
bool standardInputIsTerminal();
// True when standard error is a terminal (a progress bar can be redrawn there).
bool standardErrorIsTerminal();
// True when standard input is a terminal that hung up (its window closed):
// the end of its input is then the end of the terminal, not Ctrl-D.
bool standardInputHungUp();

// From now on a write past the file size limit (ulimit -f) fails with
// EFBIG, and is reported as any failed write is, instead of ending the
// process by SIGXFSZ without a word.
void failWritesPastFileSizeLimit();

// Catches what the process writes to stdout (the library's printf lines
// included) from construction to finish(): into a temporary file, or, when
// none can be made or written, through a pipe that a thread reads. If
// neither works, nothing is caught and the text goes straight to stderr, so
// that stdout still carries results only. Works with stdout closed too (it
// is closed again afterwards).
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // False when the text went to stderr instead.
    bool active() const { return mode_ == Mode::kFile || mode_ == Mode::kPipe; }
    // Ends the capture; what was written since construction.
    std::string finish();
    // After finish(): false if part of the text could not be kept (the
    // file filled up), so it is incomplete.
    bool complete() const { return complete_; }

private:
    enum class Mode { kNone, kFile, kPipe, kStderr };
    bool startFile();
    bool startPipe();

    Mode mode_ = Mode::kNone;
    std::FILE* file_ = nullptr;
    int savedDescriptor_ = -1;  // stdout as it was; -1 when it was closed
    int pipeReader_ = -1;
    std::thread reader_;
    std::string piped_;
    bool complete_ = true;
};

}  // namespace dravo
