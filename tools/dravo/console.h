// The few things the tool needs of the console that standard C++ lacks. One
// file; the platform differs only in the names of a few C runtime calls.
#pragma once

#include <cstdio>
#include <string>

namespace dravo {

// True when standard input is an interactive terminal.
bool standardInputIsTerminal();

// Catches what the process writes to stdout (the library's printf lines
// included) from construction to finish(). If no file for it can be made,
// nothing is caught and the text goes to stderr instead, so that stdout
// still carries results only.
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    bool active() const { return file_ != nullptr; }
    // Ends the capture; what was written since construction.
    std::string finish();

private:
    std::FILE* file_ = nullptr;
    int savedDescriptor_ = -1;
};

}  // namespace dravo
