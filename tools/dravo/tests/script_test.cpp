// What a session refuses and where it stops: files that are no scripts,
// lines after quit, Ctrl-C, and the options and commands of one line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>

#include "tool_process.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Each path fails for a different reason: a directory, a NUL byte inside the text, and a path that
// runs through a regular file. The three share exit code 2, empty stdout and no exchange. Stderr
// is compared whole, so a connection message before the refusal would fail the test too.
TEST(Script, FilesThatAreNoScriptsAreRefusedWithExitTwo) {
    ScratchDir dir;
    mkdir((dir.path() + "/steps").c_str(), 0700);
    const std::string withNul = dir.write("nul.dravo", std::string("echo a\nget 0x10\0x\n", 19));
    // This file is readable; it is here so that a path below it, plain + "/x", fails with "Not a
    // directory" rather than "No such file or directory".
    const std::string plain = dir.write("plain.dravo", "echo a\n");
    struct Case {
        std::string file;
        std::string err;
    };
    const std::vector<Case> cases = {
        {dir.path() + "/steps",
         "dravo run: cannot read the script " + dir.path() + "/steps: it is a directory\n"},
        {withNul, "dravo run: " + withNul + " line 2 holds a NUL byte: not a script\n"},
        {plain + "/x", "dravo run: cannot read the script " + plain + "/x: Not a directory\n"},
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool({{"run", c.file}, {}, ""});
        EXPECT_EQ(run.exitCode, 2) << c.file;
        EXPECT_EQ(run.out, "") << c.file;
        EXPECT_EQ(run.err, c.err);
        EXPECT_TRUE(run.sentNothing()) << c.file;
    }
}

TEST(Script, ALineWithANulByteOnStandardInputIsRefusedWhole) {
    const ToolRun run = runTool({{"-q", "run"}, {}, std::string("echo a\0b\necho c\n", 16)});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "stdin:1: the line holds a NUL byte\ndravo run: stopped at stdin line 1: the rest is "
              "not read\n");
}

TEST(Script, LinesAfterQuitAreNeitherCheckedNorRun) {
    ScratchDir dir;
    const std::string script = dir.write("end.dravo", "set 0x10 1\nquit\nbogus\nset 0x10 2\n");
    const ToolRun run = runTool({{"-q", "run", script}, {}, ""});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_THAT(run.exchanges,
                ElementsAre("VR_I2C_WORD_SETUP value=0xa003 index=0x0000 read-back=0 -> ok []",
                            "VR_I2C_WRITE_BYTE value=0xa001 index=0x0010 read-back=1 -> ok [00]"));

    // exit ends a script as quit does. The unclosed quote after it would be a usage error if the
    // line were even split into words.
    const ToolRun exitLine =
        runTool({{"-q", "run", dir.write("exit.dravo", "echo a\nexit\necho \"open\n")}, {}, ""});
    EXPECT_EQ(exitLine.exitCode, 0) << exitLine.err;
    EXPECT_EQ(exitLine.out, "a\n");
}

// With an extra word, the line is refused with exit code 2 instead of ending the session with 0.
TEST(Script, QuitWithWordsIsAUsageErrorOfQuit) {
    const ToolRun run = runTool({{"-q", "run"}, {}, "quit now\n"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.err, StartsWith("stdin:1: quit: unexpected argument 'now'\n"));
}

TEST(SessionLine, AddressOptionsHoldForTheirLineOnly) {
    const ToolRun run =
        runTool({{"-q", "run"}, {}, "-a 0x50 --hw 0xa2 hwaddr\n-a0x03 get 1\nhwaddr\n"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The second line's target is the session's own.
    EXPECT_THAT(
        run.exchanges,
        ElementsAre("VR_SET_I2C_HW_ADDRESS value=0x00a2 index=0x0000 read-back=1 -> ok [00]",
                    "VR_I2C_READ_BYTE value=0xa003 index=0x0001 read-back=1 -> ok [00]",
                    "VR_SET_I2C_HW_ADDRESS value=0x00a0 index=0x0000 read-back=1 -> ok [00]"));
    EXPECT_EQ(run.out, "sent hardware address 0xa2\n0x00\nsent hardware address 0xa0\n");
}

// An option in the wrong place is answered with the form that works: -a goes before the command on
// the same line, while --json, -q and --map belong to the dravo command that starts the session.
TEST(SessionLine, MessagesPointToWhatASessionTakes) {
    struct Case {
        std::string line;
        std::string err;  // the first line of stderr
    };
    const std::vector<Case> cases = {
        {"get 0x10 -a 0x50", "stdin:1: get: option -a goes before the command: -a DEV get ..."},
        {"--json get 1",
         "stdin:1: option --json applies to the whole session: dravo --json run ..."},
        {"get 1 -q", "stdin:1: get: option -q applies to the whole session: dravo -q run ..."},
        {"get --map regs.map 0x10",
         "stdin:1: get: option --map applies to the whole session: dravo --map FILE run ..."},
        {"frob", "stdin:1: unknown command 'frob' (see 'help')"},
    };
    // Each line gets a process of its own, because a usage error ends the session and would hide
    // the cases after it.
    for (const Case& c : cases) {
        const ToolRun run = runTool({{"run"}, {}, c.line + "\n"});
        EXPECT_EQ(run.exitCode, 2) << c.line;
        // Without -q an open writes connection lines to stderr, so finding the error on the first
        // line also shows that it came before any of them. at(0) throws on an empty stderr, which
        // fails the test instead of reading past the end.
        EXPECT_EQ(linesOf(run.err).at(0), c.err);
        EXPECT_TRUE(run.sentNothing()) << c.line;
    }
    const ToolRun absent = runTool({{"-q", "run"}, {}, "address 0x50\nget 0\n"});
    EXPECT_THAT(
        absent.err,
        HasSubstr("hint: check that an I2C target answers at device address 0x50 behind "
                  "hardware address 0xa0 (choose others with 'address DEV [HW]', or for one "
                  "line with -a DEV and --hw HW before its command; 'detect' lists the "
                  "targets)\n"));
}

// The JSON gives milliseconds whatever the unit was: 0.01s is reported as 10.
TEST(Sleep, WaitsAndRefusesWhatIsNoDuration) {
    const ToolRun run = runTool({{"--json", "run"}, {}, "sleep 30ms\nsleep 0.01s\n"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "{\"command\":\"sleep\",\"line\":1,\"ok\":true,\"milliseconds\":30}\n"
              "{\"command\":\"sleep\",\"line\":2,\"ok\":true,\"milliseconds\":10}\n");
    // In order: no unit, a unit that is not taken, no number, two decimal points, and a negative
    // number.
    for (const char* bad : {"250", "2m", "ms", "1.2.3s", "-1s"}) {
        const ToolRun refused = runTool({{"run"}, {}, std::string("sleep ") + bad + "\n"});
        EXPECT_EQ(refused.exitCode, 2) << bad;
        EXPECT_THAT(refused.err, StartsWith(std::string("stdin:1: sleep: "))) << bad;
    }
    // One second above the upper bound of 3600s.
    const ToolRun tooLong = runTool({{"run"}, {}, "sleep 3601s\n"});
    EXPECT_THAT(tooLong.err,
                StartsWith("stdin:1: sleep: DURATION out of range: 3601s (must be 0 to 3600s)\n"));
}

TEST(Interrupt, CtrlCStopsAScriptBetweenExchangesWithExit130) {
    ScratchDir dir;
    const std::string script = dir.write("slow.dravo", "set 0x10 1\nsleep 20s\nset 0x10 2\n");
    // Echoed, line 2 is shown as it begins: Ctrl-C comes during its sleep.
    ToolInput input{{"-q", "run", "-x", script}, {}, ""};
    input.signal = SIGINT;
    input.signalWhenOutHas = "dravo> sleep 20s\n";
    const ToolRun run = runTool(input);
    // 128 plus 2, the number of SIGINT, as a shell reports a command ended by that signal.
    EXPECT_EQ(run.exitCode, 130);
    EXPECT_EQ(run.err,
              script + ":2: sleep: interrupted\ndravo run: interrupted at " + script + " line 2\n");
    EXPECT_EQ(run.out, "dravo> set 0x10 1\ndravo> sleep 20s\n");
    EXPECT_EQ(run.exchanges.size(), 2u);  // line 1's setup and write; line 3 did not run
}

// The exit code is the one a session gives, but the message names the command alone, with no line
// number and no "dravo run" line.
TEST(Interrupt, OutsideASessionACommandExits130) {
    ToolInput input{{"-q", "sleep", "20s"}, {}, ""};
    input.signal = SIGINT;  // once caught: nothing but the sleep comes after
    const ToolRun run = runTool(input);
    EXPECT_EQ(run.exitCode, 130);
    EXPECT_EQ(run.err, "dravo sleep: interrupted\n");
}

TEST(Interrupt, CtrlCDuringACommandReportsWhatWasDone) {
    // Each dump sends 131072 exchanges (a word setup and a read a word);
    // Ctrl-C comes early in the first.
    std::string dumps;
    // Eight dumps make 1048576 exchanges, which leaves the signal plenty of time to arrive while
    // one is still running.
    for (int i = 0; i < 8; ++i) dumps += "dump -w 0 0xffff\n";
    ToolInput input{{"-q", "run"}, {}, dumps};
    input.signal = SIGINT;
    input.signalAfterExchanges = kDumpUnderWay;
    const ToolRun run = runTool(input);
    EXPECT_EQ(run.exitCode, 130);
    const std::vector<std::string> err = linesOf(run.err);
    ASSERT_EQ(err.size(), 2u) << run.err;
    // Which dump the signal hits depends on timing, so the pattern takes any of the eight lines
    // and any count of registers. The total of 65536 is the range 0 to 0xffff.
    EXPECT_THAT(err[0], ::testing::MatchesRegex(
                            "stdin:[1-8]: dump: interrupted after [0-9]+ of 65536 registers"));
    EXPECT_THAT(err[1], StartsWith("dravo run: interrupted at stdin line "));
    // What was read is shown, every register of it once.
    const std::vector<std::string> lines = linesOf(run.out);
    // The heading, the column line and at least one row of registers.
    ASSERT_GE(lines.size(), 3u) << run.out;
    // The last row may hold fewer values than a full one, but each value in it has its four
    // digits.
    EXPECT_THAT(lines.back(), ::testing::MatchesRegex("[0-9a-f]{4}:( [0-9a-f]{4})+"));
    // Eight dumps of 65536 words at two exchanges a word would be the full count; fewer shows that
    // the interrupt cut the work short.
    EXPECT_LT(run.exchanges.size(), 8u * 2u * 65536u);
    EXPECT_EQ(run.exchanges.size() % 2, 0u);  // it stopped between two words
}

}  // namespace
