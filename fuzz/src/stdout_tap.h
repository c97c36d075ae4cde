// Takes over the process's standard output so that every line the library
// prints can be compared byte for byte. The fuzzer's own reports go to stderr.
#pragma once

#include <string>

class StdoutTap {
public:
    StdoutTap();
    // Everything written to stdout since the last take.
    std::string take();

private:
    int fd_ = -1;
};
