// Captures what the process writes to standard output, so that the lines the
// library prints can be compared byte for byte: the test suites capture one
// call at a time, the fuzz target everything, taking it after every call.
#pragma once

#include <cstdio>
#include <string>

class StdoutCapture {
public:
    StdoutCapture();   // standard output goes to a temporary file from here on
    ~StdoutCapture();  // and back where it went before

    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // Everything written since construction or the last take(); the capture
    // goes on.
    std::string take();

    // Ends the capture and returns what take() would; later calls return the
    // same text.
    std::string text();

private:
    int savedFd_ = -1;
    std::FILE* file_ = nullptr;
    std::string text_;
    bool done_ = false;
};
