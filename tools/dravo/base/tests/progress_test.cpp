// The progress bar's line: the bar filled in proportion, the count, and the
// time left as a clock shows it.
#include <gtest/gtest.h>

#include "base/progress.h"

namespace {

using std::chrono::seconds;

TEST(ProgressLine, ShowsTheShareDoneAndTheTimeLeft) {
    struct Case {
        std::uint64_t done;
        std::uint64_t total;
        std::optional<seconds> left;
        std::string line;
    };
    const std::vector<Case> cases = {
        {0, 256, std::nullopt, "[........................] 0 of 256 bytes"},
        {128, 256, seconds(3), "[############............] 128 of 256 bytes, 0:03 left"},
        {255, 256, seconds(0), "[#######################.] 255 of 256 bytes, 0:00 left"},
        {256, 256, seconds(0), "[########################] 256 of 256 bytes, 0:00 left"},
        {1, 3, seconds(754), "[########................] 1 of 3 bytes, 12:34 left"},
        {1, 65536, seconds(3723), "[........................] 1 of 65536 bytes, 1:02:03 left"},
        {0, 0, std::nullopt, "[########################] 0 of 0 bytes"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dravo::progressLine(c.done, c.total, "bytes", c.left), c.line) << c.line;
}

}  // namespace
