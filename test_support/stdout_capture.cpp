/*
 * Redirects the descriptor under stdout to a temporary file and keeps a duplicate of the old one
 * to put back. take() reads and empties the file as often as needed; text() takes the rest and
 * ends the capture, also from the destructor.
 */
#include "stdout_capture.h"

#include <unistd.h>

#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what) {
    std::perror(what);
    std::abort();
}

}  // namespace

StdoutCapture::StdoutCapture() {
    // Text buffered earlier must still reach the old destination.
    std::fflush(stdout);
    file_ = std::tmpfile();
    if (file_ == nullptr) fail("StdoutCapture: tmpfile");
    savedFd_ = dup(fileno(stdout));
    if (savedFd_ < 0 || dup2(fileno(file_), fileno(stdout)) < 0) fail("StdoutCapture: dup2");
}

StdoutCapture::~StdoutCapture() { text(); }

std::string StdoutCapture::take() {
    std::fflush(stdout);
    // Standard output and the file share one offset: it marks the end of
    // what was written. Read from the start, then empty the file.
    const int fd = fileno(file_);
    const long end = lseek(fd, 0, SEEK_CUR);
    if (end < 0 || lseek(fd, 0, SEEK_SET) != 0) fail("StdoutCapture: lseek");
    std::string written(static_cast<size_t>(end), '\0');
    for (size_t got = 0; got < written.size();) {
        const auto n = read(fd, &written[got], static_cast<unsigned>(written.size() - got));
        if (n <= 0) fail("StdoutCapture: read");
        got += static_cast<size_t>(n);
    }
    if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) fail("StdoutCapture: ftruncate");
    return written;
}

std::string StdoutCapture::text() {
    if (done_) return text_;
    // Must come before the dup2 below: its flush would otherwise send buffered text to the
    // restored output.
    text_ = take();
    done_ = true;
    dup2(savedFd_, fileno(stdout));
    close(savedFd_);
    std::fclose(file_);
    return text_;
}
