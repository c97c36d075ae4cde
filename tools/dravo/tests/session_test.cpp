// Sessions: many commands over one connection from a script file or
// standard input; a failing line stops the script with its line number.
#include <regex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tool_process.h"

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// Counts the trace lines that begin with the prefix. rfind with position 0 can match at the start
// alone, so the text further along a line does not count, and each comparison adds 0 or 1.
size_t countLines(const ToolRun& run, const std::string& prefix) {
    size_t n = 0;
    for (const std::string& line : run.trace) n += line.rfind(prefix, 0) == 0;
    return n;
}

TEST(Session, RunsEveryLineOverOneConnection) {
    ScratchDir dir;
    // The lines cover what the reader must skip or keep: a comment line, an empty line, a comment
    // after a command, leading spaces, two spaces inside quotes, and a carriage return before the
    // newline. If that carriage return stayed part of the last word, "0x7f" would not be a number
    // and the port would not read back 0x7f.
    const std::string script = dir.write("bring-up.dravo",
                                         "# bring-up\n"
                                         "\n"
                                         "set 0x10 0x41 0x42   # two bytes\n"
                                         "get 0x10 2\n"
                                         "   echo \"two  spaces\" kept\n"
                                         "address 0x03\n"
                                         "port set 1 0x7f\r\n"
                                         "port get 1\n");
    const ToolRun run = runTool({{"-q", "run", script}, {}, ""});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "0x41 0x42\n"
              "two  spaces kept\n"
              "I2C address word 0xa003 (hardware address 0xa0, device address 0x03)\n"
              "0x7f\n");
    // One open and one close for the six commands: the connection is shared, not made anew for
    // each line.
    EXPECT_EQ(countLines(run, "open "), 1u);
    EXPECT_EQ(countLines(run, "close "), 1u);
}

// The comment line is neither echoed nor run. Whole stdout is compared, so each echoed line must
// come directly before its own output.
TEST(Session, EchoShowsEachLineBeforeItsOutput) {
    const ToolRun run = runTool({{"-q", "run", "-x"}, {}, "get 0\n# note\nport get 2\n"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "dravo> get 0\n0x00\ndravo> port get 2\n0x00\n");
}

// The first run shows that a command after close opens the connection again. It chooses the
// addresses that already hold by default, so it cannot show that a choice is kept; the second run
// does that with hardware address 0xa4.
TEST(Session, AChosenAddressHoldsForLaterLinesAndAfterReopening) {
    const ToolRun run = runTool({{"-q", "run"}, {}, "address 0x03 0xa0\nhwaddr\nclose\nhwaddr\n"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const ToolRun moved = runTool({{"-q", "run"}, {}, "address 5 0xa4\nclose\nhwaddr\n"});
    EXPECT_EQ(moved.exitCode, 0) << moved.err;
    // The library resets the hardware address at the second open; the tool
    // applies the chosen one again.
    EXPECT_THAT(
        moved.exchanges,
        ElementsAre("VR_SET_I2C_HW_ADDRESS value=0x00a4 index=0x0000 read-back=1 -> ok [00]"));
    // One open before the close line and one for the hwaddr after it.
    EXPECT_EQ(countLines(run, "open "), 2u);
}

TEST(Session, AFailingLineStopsTheScriptWithItsNumber) {
    ScratchDir dir;
    const std::string script = dir.write("steps.dravo",
                                         "port set 1 1\n"
                                         "address 0x50\n"
                                         "get 0x10\n"
                                         "port set 2 2\n");
    const ToolRun run = runTool({{"-q", "run", script}, {}, ""});
    // A command that fails on the device gives 1; usage errors give 2.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, StartsWith(script + ":3: get: Dravo_ReadI2C failed reading byte register "
                                             "0x0010 of I2C target 0xa050\n"));
    EXPECT_THAT(run.err,
                HasSubstr("dravo run: stopped at " + script + " line 3 (-k keeps going)\n"));
    // Line 4 was not sent.
    ASSERT_EQ(run.exchanges.size(), 2u);
    EXPECT_THAT(run.exchanges[1], HasSubstr("-> failed"));
}

// With -k the last line still runs and succeeds, yet the exit code stays 1 from the failed get
// rather than 0 from the line that ended the session.
TEST(Session, KeepGoingRunsOnAndExitsWithTheWorstCode) {
    const ToolRun run =
        runTool({{"-q", "run", "-k"}, {}, "address 0x50\nget 0x10\nport set 2 2\n"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, StartsWith("stdin:2: get: Dravo_ReadI2C failed"));
    EXPECT_THAT(run.err, Not(HasSubstr("stopped")));
    // The failed exchange of the get, then the port write that follows it.
    ASSERT_EQ(run.exchanges.size(), 2u);
    EXPECT_EQ(run.exchanges[1], "VR_PORT_WRITE value=0x0002 index=0x0002 read-back=1 -> ok [00]");
}

TEST(Session, AUsageErrorAnywhereInAScriptFileSendsNothing) {
    ScratchDir dir;
    const std::string script = dir.write("typo.dravo",
                                         "set 0x10 1 2 3\n"
                                         "get 0x10 3\n"
                                         "port set 0x20 0x100\n"
                                         "spi gte 1\n");
    const ToolRun run = runTool({{"run", script}, {}, ""});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err, StartsWith(script +
                                    ":3: port set: VALUE out of range: 0x100 (must be 0 to 0xff)\n"
                                    "usage: dravo port set PORT VALUE\n" +
                                    script + ":4: spi: unknown spi command 'gte'\n"));
    EXPECT_THAT(run.err, HasSubstr("dravo run: " + script + " not run: nothing was sent\n"));
    EXPECT_TRUE(run.sentNothing());
}

TEST(Session, StandardInputRunsLineByLineUntilAUsageError) {
    const ToolRun run =
        runTool({{"-q", "run"}, {}, "port set 1 1\nport set 1 0x100\nport set 2 2\n"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.err, StartsWith("stdin:2: port set: VALUE out of range: 0x100"));
    EXPECT_THAT(run.exchanges,
                ElementsAre("VR_PORT_WRITE value=0x0001 index=0x0001 read-back=1 -> ok [00]"));
}

TEST(Session, QuitEndsItAndSessionsDoNotNest) {
    const ToolRun quit = runTool({{"-q", "run"}, {}, "echo a\nquit\necho b\n"});
    EXPECT_EQ(quit.exitCode, 0);
    EXPECT_EQ(quit.out, "a\n");

    // The refusal comes from the command itself; the message says nothing of whether other.dravo
    // can be read.
    const ToolRun nested = runTool({{"run"}, {}, "run other.dravo\n"});
    EXPECT_EQ(nested.exitCode, 2);
    EXPECT_THAT(nested.err, StartsWith("stdin:1: run: a session cannot run another session\n"));

    // The message names no command, unlike other usage errors, because the line could not be split
    // into words.
    const ToolRun quote = runTool({{"run"}, {}, "echo \"open\n"});
    EXPECT_EQ(quote.exitCode, 2);
    EXPECT_THAT(quote.err, StartsWith("stdin:1: a quote is not closed\n"));
}

// Stdout is compared whole, so a prompt printed there before or after "hi" would fail the test.
TEST(Session, NoPromptWhenStandardInputIsNotATerminal) {
    const ToolRun run = runTool({{"-q", "run"}, {}, "echo hi\n"});
    EXPECT_EQ(run.out, "hi\n");
}

// The demo on the example image alone, and with the example chips behind it
// (on a clock of 2 ms an exchange, so that the chips settle at the same read
// on any machine): STATUS.READY drops after COMMAND 1 and is back 20 ms (10
// exchanges) later; the EEPROM refuses 5 ms (2 exchanges) after its write.
TEST(Session, TheDemoScriptRunsCleanly) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> settings;
        std::string ready;   // STATUS.READY right after the command
        std::string reads;   // of the wait for it
        std::string eeprom;  // the reads of the wait for the EEPROM
    };
    // With the chips, one exchange is 2 ms. READY needs 20 ms, which is 10 exchanges: the get
    // right after the command takes one and reads 0x0, and the wait takes the other 9. The EEPROM
    // needs 5 ms, so the reads at 2 ms and 4 ms fail and the third, at 6 ms, succeeds. The image
    // alone has no such delays, so each wait ends at its first read.
    const std::vector<Case> cases = {
        {"the image",
         {{"BRELDRAVO_SIM_IMAGE", DRAVO_EXAMPLE_IMAGE}},
         "0x1",
         "(1 read)",
         "(1 read)"},
        {"the image and the chips",
         {{"BRELDRAVO_SIM_IMAGE", DRAVO_EXAMPLE_IMAGE},
          {"BRELDRAVO_SIM_CHIPS", DRAVO_EXAMPLE_CHIPS},
          {"BRELDRAVO_SIM_CLOCK_STEP", "2ms"}},
         "0x0",
         "(9 reads)",
         "(3 reads, 2 failed)"},
    };
    for (const Case& c : cases) {
        // -x is needed because the checks below find each output by the echoed command before it.
        const ToolRun run = runTool({{"run", "-x", DRAVO_DEMO_SCRIPT}, c.settings, ""});
        EXPECT_EQ(run.exitCode, 0) << c.what;
        // Stderr holds only the library's two connection lines of the open.
        const std::vector<std::string> err = linesOf(run.err);
        // Exactly two lines means that the script caused no message of its own and opened the
        // connection once.
        ASSERT_EQ(err.size(), 2u) << c.what << "\n" << run.err;
        EXPECT_THAT(err[0], StartsWith("Attempting to open "));
        EXPECT_THAT(err[1], StartsWith("DeviceName = ("));
        EXPECT_THAT(run.out, HasSubstr("0030: 44 72 61 76 6f")) << c.what;
        EXPECT_THAT(run.out, HasSubstr("\n50: 50 -- "))
            << c.what;  // detect shows the second target
        EXPECT_THAT(run.out, HasSubstr("dravo> -a 0x50 get 0 6\n0x45 0x45 0x50 0x52 0x4f 0x4d\n"))
            << c.what;
        // The elapsed time depends on the machine where no clock step is set, so it is replaced in
        // a copy and the text around it can be compared exactly.
        const std::string out =
            std::regex_replace(run.out, std::regex("after [0-9]+ ms"), "after N ms");
        // One string spans both commands, so the value read by get and the count of reads are tied
        // to two consecutive lines of the demo.
        EXPECT_THAT(out, HasSubstr("dravo> get STATUS.READY\n" + c.ready +
                                   "\ndravo> wait STATUS.READY 1\nSTATUS.READY (bit 0 of byte "
                                   "register 0x0002): read 0x1 as expected after N ms " +
                                   c.reads + "\n"))
            << c.what;
        EXPECT_THAT(out, HasSubstr("dravo> -a 0x50 wait 0x20 0x11\nbyte register 0x0020: read "
                                   "0x11 as expected after N ms " +
                                   c.eeprom + "\n"))
            << c.what;
    }
}

// A script that cannot be read exits with 2, like a usage error, and not with the 1 of a failed
// exchange. Stderr holds this one message and no connection lines, although -q is not given.
TEST(Session, AMissingScriptIsAUsageError) {
    const ToolRun run = runTool({{"run", "/nonexistent/steps.dravo"}, {}, ""});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(
        run.err,
        "dravo run: cannot read the script /nonexistent/steps.dravo: No such file or directory\n");
    EXPECT_TRUE(run.sentNothing());
}

}  // namespace
