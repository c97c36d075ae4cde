// A dump that the tool (or i2cdump) printed, loaded back by the simulator as
// the target's registers (BRELDRAVO_SIM_IMAGE), reads back the same; an image
// that cannot be used leaves no board.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tool_process.h"

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

TEST(RegisterImage, AByteDumpReplaysAsTheSameRegisters) {
    ScratchDir dir;
    // A bench session's dump, connection lines included, as a user saves it
    // with 2>&1.
    const ToolRun bench =
        runTool({{"run"}, {}, "set 0x0e 0x41 0x7e 0x00 0xff 0x20\ndump 0x08 0x2f\n"});
    ASSERT_EQ(bench.exitCode, 0) << bench.err;
    ASSERT_THAT(bench.err, HasSubstr("DeviceName = ("));
    const std::string image = dir.write("bench.txt", bench.err + bench.out);

    const ToolRun replay =
        runTool({{"-q", "dump", "0x08", "0x2f"}, {{"BRELDRAVO_SIM_IMAGE", image}}, ""});
    EXPECT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_EQ(replay.err, "");
    EXPECT_THAT(bench.out, HasSubstr(replay.out));
    EXPECT_THAT(replay.out, HasSubstr("0000:                         00 00 00 00 00 00 41 7e"));
    ASSERT_FALSE(replay.trace.empty());
    EXPECT_THAT(replay.trace.front(),
                StartsWith("# register image " + image + ": 40 registers loaded"));
}

TEST(RegisterImage, AWordDumpOfAnotherTargetReplaysThere) {
    ScratchDir dir;
    const ToolRun bench =
        runTool({{"-q", "run"}, {}, "set -w 0xfffe 0xbeef 0x0102\ndump -w 0xfff8 0xffff\n"});
    ASSERT_EQ(bench.exitCode, 0) << bench.err;
    // The same table, now said to be of the target at device address 0x50.
    std::string text = bench.out;
    text.replace(text.find("0xa003"), 6, "0xa050");
    const std::string image = dir.write("words.txt", text);

    const ToolRun replay = runTool(
        {{"-q", "-a", "0x50", "get", "-w", "0xfffe", "2"}, {{"BRELDRAVO_SIM_IMAGE", image}}, ""});
    EXPECT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_EQ(replay.out, "0xbeef 0x0102\n");
}

TEST(RegisterImage, AnI2cdumpTableReplaysAsTheSameRegisters) {
    ScratchDir dir;
    // i2cdump -y -r 0x00-0x13 1 0x03 b > image (2>&1): a failed read is XX.
    const std::string image =
        dir.write("i2cdump.txt",
                  "No size specified (using byte-data access)\n"
                  "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n"
                  "00: 42 44 01 00 7f 80 ff 10 00 00 00 00 00 00 00 00    BD.?????........\n"
                  "10: 44 XX 61 76                                        D?av\n");
    const ToolRun row = runTool({{"-q", "get", "0x10", "4"}, {{"BRELDRAVO_SIM_IMAGE", image}}, ""});
    EXPECT_EQ(row.exitCode, 0) << row.err;
    EXPECT_EQ(row.err, "");
    EXPECT_EQ(row.out, "0x44 0x00 0x61 0x76\n");
    ASSERT_FALSE(row.trace.empty());
    EXPECT_THAT(row.trace.front(),
                StartsWith("# register image " + image + ": 19 registers loaded"));
}

// An image that cannot be used leaves the board absent: nothing runs
// against registers the user did not ask for.
TEST(RegisterImage, AnImageThatCannotBeReadIsAnErrorAndNoBoardIsPresent) {
    ScratchDir dir;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {dir.write("bad.txt", "0000: 01 02\n0010: 0g\n"), ", line 2: a cell is not a hex number"},
        {dir.write("notes.txt", "nothing\nto see\n"),
         ", line 2 (the end): no register in it (rows as `dravo dump` or i2cdump print them)"},
        {dir.path() + "/missing.txt", ": cannot read it: No such file or directory"},
        {dir.path(), ", line 1: cannot read it: Is a directory"},
    };
    for (const auto& [image, error] : cases) {
        const ToolRun run =
            runTool({{"-q", "get", "0", "2"}, {{"BRELDRAVO_SIM_IMAGE", image}}, ""});
        EXPECT_EQ(run.exitCode, 1) << image;
        EXPECT_EQ(run.out, "") << image;
        EXPECT_THAT(run.err,
                    StartsWith("BrelDravo simulator: BRELDRAVO_SIM_IMAGE=" + image + error +
                               "; the board is absent\ndravo get: no board opened"))
            << image;
        EXPECT_TRUE(run.sentNothing()) << image;
    }
}

TEST(StartSettings, AMalformedVariableIsNamedAndNoBoardIsPresent) {
    const ToolRun run =
        runTool({{"-q", "port", "get", "1"}, {{"BRELDRAVO_SIM_FAIL_EXCHANGE", "2,x"}}, ""});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err,
                StartsWith("BrelDravo simulator: BRELDRAVO_SIM_FAIL_EXCHANGE=2,x: not a list of "
                           "exchange numbers (1, 2, ...) separated by commas; the board is "
                           "absent\ndravo port get: no board opened"));
    EXPECT_THAT(run.trace,
                ::testing::Contains(StartsWith("# BRELDRAVO_SIM_FAIL_EXCHANGE=2,x: not a list")));
    EXPECT_TRUE(run.sentNothing());
}

// Natively there is no window system: a box asked to be shown is printed,
// with a word why, and answered at once.
TEST(StartSettings, ShownBoxesArePrintedWhereThereAreNone) {
    const ToolRun run = runTool(
        {{"-q", "install", "--force", "/kit"}, {{"BRELDRAVO_SIM_MESSAGE_BOXES", "show"}}, ""});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(
        run.err,
        StartsWith("BrelDravo simulator: BRELDRAVO_SIM_MESSAGE_BOXES=show: no message boxes "
                   "on this platform, printed instead\n"
                   "BrelDravo simulator: message-box \"Driver Install Error!\": Error "
                   "installing Driver!\\nError 2\n"
                   "dravo install: Dravo_ForceInstall failed"));
    EXPECT_THAT(run.trace,
                ::testing::Contains(StartsWith("message-box \"Driver Install Error!\"")));
}

}  // namespace
