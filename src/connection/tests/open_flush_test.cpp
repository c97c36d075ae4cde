// The open's lines have left the C library's buffer when it returns: standard
// output may be a pipe to a lab script that waits for them. glibc tells how
// many bytes still wait in a stream's buffer (__fpending); a capture would
// flush before reading and hide a missing flush.
#include <stdio_ext.h>

#include <ostream>
#include <string>

#include "sim_test.h"

namespace {

struct FlushCase {
    const char* name;
    bool boardPresent;
    int result;
};

void PrintTo(const FlushCase& c, std::ostream* os) { *os << c.name; }

const FlushCase kFlushCases[] = {
    {"BoardOpened", true, 0},
    {"NoBoardLastLineWithoutLineEnd", false, 1},
};

class OpenFlush : public SimTest, public ::testing::WithParamInterface<FlushCase> {};

TEST_P(OpenFlush, LeavesNothingInStdoutsBuffer) {
    const FlushCase& c = GetParam();
    if (!c.boardPresent) sim::clearInterfaces();
    StdoutCapture capture;
    // The probe first sees what a print leaves behind.
    std::printf("x");
    const size_t probePending = __fpending(stdout);
    const std::string probe = capture.take();
    const int result = Dravo_OpenUsbDevice();
    const size_t pending = __fpending(stdout);
    const std::string printed = capture.text();  // the checks print only after this

    ASSERT_EQ(probePending, 1u) << "stdout is unbuffered: nothing to show";
    ASSERT_EQ(probe, "x");
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(pending, 0u) << "bytes of the open's lines still in the buffer";
    EXPECT_NE(printed, "");
}

INSTANTIATE_TEST_SUITE_P(EveryOutcome, OpenFlush, ::testing::ValuesIn(kFlushCases),
                         [](const ::testing::TestParamInfo<FlushCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
