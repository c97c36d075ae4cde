#include "stdout_tap.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

StdoutTap::StdoutTap() {
    std::fflush(stdout);
    fd_ = memfd_create("dravo-stdout", 0);
    if (fd_ < 0 || dup2(fd_, STDOUT_FILENO) < 0) {
        std::perror("StdoutTap");
        std::abort();
    }
}

std::string StdoutTap::take() {
    std::fflush(stdout);
    // fd 1 and fd_ share one file offset: it marks the end of what was written.
    const off_t end = lseek(fd_, 0, SEEK_CUR);
    std::string text(static_cast<size_t>(end), '\0');
    if (end > 0 && pread(fd_, &text[0], text.size(), 0) != end) std::abort();
    if (ftruncate(fd_, 0) != 0 || lseek(fd_, 0, SEEK_SET) != 0) std::abort();
    return text;
}
