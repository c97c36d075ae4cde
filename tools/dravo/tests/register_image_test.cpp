// A dump that the tool printed, loaded back by the simulator as the target's
// registers (BRELDRAVO_SIM_IMAGE), reads back the same.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tool_process.h"

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

TEST(RegisterImage, AByteDumpReplaysAsTheSameRegisters) {
    ScratchDir dir;
    // A bench session's dump, connection lines included, as a user saves it
    // with 2>&1.
    const ToolRun bench = runTool({{"run"}, {}, "set 0x0e 0x41 0x7e 0x00 0xff 0x20\ndump 0x08 0x2f\n"});
    ASSERT_EQ(bench.exitCode, 0) << bench.err;
    ASSERT_THAT(bench.err, HasSubstr("DeviceName = ("));
    const std::string image = dir.write("bench.txt", bench.err + bench.out);

    const ToolRun replay = runTool({{"-q", "dump", "0x08", "0x2f"}, {{"BRELDRAVO_SIM_IMAGE", image}}, ""});
    EXPECT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_EQ(replay.err, "");
    EXPECT_THAT(bench.out, HasSubstr(replay.out));
    EXPECT_THAT(replay.out, HasSubstr("0000:                         00 00 00 00 00 00 41 7e"));
    ASSERT_FALSE(replay.trace.empty());
    EXPECT_THAT(replay.trace.front(), StartsWith("# register image " + image + ": 40 registers loaded"));
}

TEST(RegisterImage, AWordDumpOfAnotherTargetReplaysThere) {
    ScratchDir dir;
    const ToolRun bench = runTool({{"-q", "run"}, {}, "set -w 0xfffe 0xbeef 0x0102\ndump -w 0xfff8 0xffff\n"});
    ASSERT_EQ(bench.exitCode, 0) << bench.err;
    // The same table, now said to be of the target at device address 0x50.
    std::string text = bench.out;
    text.replace(text.find("0xa003"), 6, "0xa050");
    const std::string image = dir.write("words.txt", text);

    const ToolRun replay =
        runTool({{"-q", "-a", "0x50", "get", "-w", "0xfffe", "2"}, {{"BRELDRAVO_SIM_IMAGE", image}}, ""});
    EXPECT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_EQ(replay.out, "0xbeef 0x0102\n");
}

TEST(RegisterImage, AMalformedRowIsReportedAndTheRowsBeforeItStay) {
    ScratchDir dir;
    const std::string image = dir.write("bad.txt",
                                        "0000: 01 02\n"
                                        "0010: 0g\n");
    const ToolRun run = runTool({{"-q", "get", "0", "2"}, {{"BRELDRAVO_SIM_IMAGE", image}}, ""});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "0x01 0x02\n");
    EXPECT_EQ(run.err, "BrelDravo simulator: register image " + image + ", line 2: a cell is not a hex number\n");
}

}  // namespace
