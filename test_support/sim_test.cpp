#include "sim_test.h"

#include <cstdio>
#include <unistd.h>

void expectNoLeakOrMisuse() {
    EXPECT_EQ(sim::openHandleCount(), 0u) << "a board handle leaked";
    EXPECT_EQ(sim::liveDeviceInfoSetCount(), 0u) << "a device-information set leaked";
    for (const std::string& misuse : sim::misuses()) ADD_FAILURE() << "platform misuse: " << misuse;
}

size_t callCount(const std::string& name) {
    size_t n = 0;
    for (const std::string& call : sim::callLog()) n += call == name;
    return n;
}

void SimTest::openBoard() {
    StdoutCapture capture;
    ASSERT_EQ(Dravo_OpenUsbDevice(), 0);
    capture.text();
}

StdoutCapture::StdoutCapture() {
    std::fflush(stdout);
    file_ = std::tmpfile();
    savedFd_ = dup(fileno(stdout));
    dup2(fileno(file_), fileno(stdout));
}

StdoutCapture::~StdoutCapture() { text(); }

std::string StdoutCapture::text() {
    if (done_) return text_;
    done_ = true;
    std::fflush(stdout);
    dup2(savedFd_, fileno(stdout));
    close(savedFd_);
    std::rewind(file_);
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file_)) > 0) text_.append(chunk, n);
    std::fclose(file_);
    return text_;
}
