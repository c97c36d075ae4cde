// wait: polls one read at a time until the register matches, times out
// naming the last value, and stops at Ctrl-C.
#include <algorithm>
#include <csignal>
#include <regex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tool_process.h"

using ::testing::Each;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::SizeIs;
using ::testing::StartsWith;

namespace {

const char kRead10[] = "VR_I2C_READ_BYTE value=0xa003 index=0x0010 read-back=1 -> ok [00]";

// What a session printed, with the milliseconds a wait took (the machine's
// time, not the chip's) shown as N.
std::string withoutWaitTimes(const std::string& text) {
    return std::regex_replace(text, std::regex("after [0-9]+ ms"), "after N ms");
}

size_t readsOf(const ToolRun& run, const std::string& reg) {
    const std::string read = "VR_I2C_READ_BYTE value=0xa003 index=" + reg + " ";
    return static_cast<size_t>(
        std::count_if(run.exchanges.begin(), run.exchanges.end(),
                      [&](const std::string& exchange) { return exchange.rfind(read, 0) == 0; }));
}

TEST(Wait, AMatchAtOnceIsOneRead) {
    const ToolRun run = runTool({{"-q", "wait", "0x10", "0x0f", "0xf0"}, {}, ""});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, MatchesRegex("byte register 0x0010: read 0x00 as expected under mask 0xf0 "
                                      "after [0-9]+ ms \\(1 read\\)\n"));
    EXPECT_THAT(run.exchanges, testing::ElementsAre(kRead10));
}

// Failed reads are polls that did not match: the target answers later (well
// within the timeout however loaded the machine).
TEST(Wait, GoesOnAfterFailedReads) {
    const ToolRun run =
        runTool({{"-q", "wait", "0x10", "0", "--interval", "1ms", "--timeout", "60s"},
                 {{"BRELDRAVO_SIM_FAIL_EXCHANGE", "1,2"}},
                 ""});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("(3 reads)\n"));
    ASSERT_THAT(run.exchanges, SizeIs(3));
    EXPECT_EQ(run.exchanges[2], kRead10);
}

// Each poll is one read, never more often than the interval: 0, 20, 40
// and 60 ms at most.
TEST(Wait, TimesOutNamingTheLastValue) {
    const ToolRun run =
        runTool({{"-q", "wait", "0x10", "1", "--timeout", "60ms", "--interval=20ms"}, {}, ""});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err, MatchesRegex("dravo wait: byte register 0x0010: timed out after [0-9]+ ms "
                                      "\\([1-4] reads?\\) waiting for 0x01; last read 0x00\n"));
    EXPECT_THAT(run.exchanges, Each(kRead10));
    EXPECT_THAT(run.exchanges.size(), testing::AllOf(testing::Ge(1u), testing::Le(4u)));
}

TEST(Wait, ZeroTimeoutIsOneRead) {
    const ToolRun run =
        runTool({{"-q", "wait", "-w", "0x10", "0x1234", "--timeout", "0s"}, {}, ""});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr("(1 read) waiting for 0x1234; last read 0x0000\n"));
    EXPECT_THAT(run.exchanges, SizeIs(2));  // the word setup and the word read
}

TEST(Wait, ATimeoutAfterFailedReadsNamesTheFailure) {
    const ToolRun run =
        runTool({{"-q", "-a", "0x50", "wait", "0x10", "0", "--timeout", "0s"}, {}, ""});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, StartsWith("dravo wait: byte register 0x0010: timed out after "));
    EXPECT_THAT(run.err, HasSubstr("waiting for 0x00; the last read failed: Dravo_ReadI2C failed "
                                   "reading byte register 0x0010 of I2C target 0xa050\nhint: "));
}

TEST(Wait, CtrlCStopsIt) {
    ToolInput input{{"-q", "wait", "0x10", "1", "--timeout", "60s"}, {}, ""};
    input.signal = SIGINT;
    input.signalAfterExchanges = 2;  // so "reads"
    const ToolRun run = runTool(input);
    EXPECT_EQ(run.exitCode, 130);
    EXPECT_THAT(run.err, MatchesRegex("dravo wait: interrupted after [0-9]+ ms \\([0-9]+ reads\\); "
                                      "last read 0x00\n"));
    EXPECT_THAT(run.exchanges, Each(kRead10));
}

// On chips that settle (BRELDRAVO_SIM_CHIPS) a wait takes the reads the
// chip needs: a settle after N exchanges, or after a time on a clock that
// steps per exchange (BRELDRAVO_SIM_CLOCK_STEP), lands at the same read on
// any machine. The write to 0x08 starts the chip; each poll is one
// exchange, and the interval only how long dravo sleeps between them.
TEST(Wait, TakesTheReadsAChipNeedsToSettle) {
    ScratchDir dir;
    unsigned written = 0;
    const auto chips = [&](const std::string& statement) {
        return dir.write("chips" + std::to_string(++written) + ".txt",
                         "target 0xa003\n" + statement + "\n");
    };
    const auto settling = [&](const std::string& after, const std::string& clockStep = "") {
        std::map<std::string, std::string> settings = {
            {"BRELDRAVO_SIM_CHIPS",
             chips("settle 0x02 bits 0x01 to 1 after " + after + " when 0x08 is 1")}};
        if (!clockStep.empty()) settings["BRELDRAVO_SIM_CLOCK_STEP"] = clockStep;
        return settings;
    };
    const std::map<std::string, std::string> exampleChips = {
        {"BRELDRAVO_SIM_IMAGE", DRAVO_EXAMPLE_IMAGE},
        {"BRELDRAVO_SIM_CHIPS", DRAVO_EXAMPLE_CHIPS},
        {"BRELDRAVO_SIM_CLOCK_STEP", "5ms"}};
    const std::vector<std::string> withMap = {"--map", DRAVO_EXAMPLE_MAP};
    struct Case {
        const char* what;
        std::map<std::string, std::string> settings;
        std::vector<std::string> options;  // dravo's, before `run`
        std::string script;                // the session, on standard input
        int exitCode;
        std::string out;  // "after N ms" for the time a wait took
        std::string err;
        size_t reads;  // of the register waited for
    };
    const std::string untilReady = "set 0x08 1\nwait 0x02 1 1 --interval 1ms --timeout 60s\n";
    const std::string ready =
        "byte register 0x0002: read 0x01 as expected under mask 0x01 after N ms ";
    const std::string stopped = "dravo run: stopped at stdin line 2 (-k keeps going)\n";
    const std::vector<Case> cases = {
        {"3 exchanges after",
         settling("3 exchanges"),
         {},
         untilReady,
         0,
         ready + "(4 reads)\n",
         "",
         4},
        {"at once", settling("0 exchanges"), {}, untilReady, 0, ready + "(1 read)\n", "", 1},
        {"20 ms after, 5 ms an exchange",
         settling("20ms", "5ms"),
         {},
         untilReady,
         0,
         ready + "(4 reads)\n",
         "",
         4},
        {"20 ms after, 1 ms an exchange",
         settling("20ms", "1ms"),
         {},
         untilReady,
         0,
         ready + "(20 reads)\n",
         "",
         20},
        // One read, before the chip is ready: the timeout's message and exit.
        {"a timeout before it settles",
         settling("3 exchanges"),
         {},
         "set 0x08 1\nwait 0x02 1 1 --timeout 0s\n",
         1,
         "",
         "stdin:2: wait: byte register 0x0002: timed out after N ms (1 read) waiting for 0x01 "
         "under mask 0x01; last read 0x00\n" +
             stopped,
         1},
        // The example chips: COMMAND 1 drops STATUS.READY at once, and it
        // comes back 20 ms later (4 exchanges of 5 ms).
        {"the example chips", exampleChips, withMap,
         "set COMMAND 1\nget STATUS.READY\nwait STATUS.READY 1 --interval 1ms --timeout 60s\n", 0,
         "0x0\nSTATUS.READY (bit 0 of byte register 0x0002): read 0x1 as expected after N ms (3 "
         "reads)\n",
         "", 4},
        {"the example chips, a timeout", exampleChips, withMap,
         "set COMMAND 1\nwait STATUS.READY 1 --timeout 0s\n", 1, "",
         "stdin:2: wait: STATUS.READY (bit 0 of byte register 0x0002): timed out after N ms (1 "
         "read) waiting for 0x1; last read 0x0\n" +
             stopped,
         1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"-q"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("run");
        const ToolRun run = runTool({args, c.settings, c.script});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << "\n" << run.err;
        EXPECT_EQ(withoutWaitTimes(run.out), c.out) << c.what;
        EXPECT_EQ(withoutWaitTimes(run.err), c.err) << c.what;
        EXPECT_EQ(readsOf(run, "0x0002"), c.reads) << c.what;
    }
}

// With the simulator's clock standing still (a step of 0) a bit due 20 ms
// after the command never comes, so a wait bounded by time ends the same
// way on any machine: timed out, naming the last value, however many reads
// it got in.
TEST(Wait, TimesOutOnABitThatNeverSettles) {
    ScratchDir dir;
    const std::string chips = dir.write(
        "chips.txt", "target 0xa003\nsettle 0x02 bits 0x01 to 1 after 20ms when 0x08 is 1\n");
    const ToolRun run =
        runTool({{"-q", "run"},
                 {{"BRELDRAVO_SIM_CHIPS", chips}, {"BRELDRAVO_SIM_CLOCK_STEP", "0"}},
                 "set 0x08 1\nwait 0x02 1 1 --timeout 50ms --interval 10ms\n"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err, MatchesRegex("stdin:2: wait: byte register 0x0002: timed out after [0-9]+ "
                                      "ms \\([1-6] reads?\\) waiting for 0x01 under mask 0x01; "
                                      "last read 0x00\ndravo run: stopped at stdin line 2 "
                                      "\\(-k keeps going\\)\n"));
    // The command, then only reads of 0x02, each giving 0.
    ASSERT_GE(run.exchanges.size(), 3u);
    EXPECT_THAT(std::vector<std::string>(run.exchanges.begin() + 2, run.exchanges.end()),
                Each("VR_I2C_READ_BYTE value=0xa003 index=0x0002 read-back=1 -> ok [00]"));
}

TEST(Wait, AFieldOfTheMapByName) {
    ScratchDir dir;
    const std::string map =
        dir.write("regs.map",
                  "STATUS 0x10 byte\nSTATUS.READY 7\nSTATUS.MODE 5:4\nCONFIG 0x02 word\n"
                  "CONFIG.RATE 11:8\n");
    const std::string image = dir.write("image",
                                        "       0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f\n"
                                        "0010: 27\n"
                                        "       0,8  1,9  2,a  3,b  4,c  5,d  6,e  7,f\n"
                                        "0000:           0a05\n");
    // The field's own value read and waited for, named as expect names it.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out;  // a regex
        std::string err;  // a regex
    };
    const std::vector<Case> cases = {
        {{"wait", "STATUS.READY", "0"},
         0,
         "STATUS.READY \\(bit 7 of byte register 0x0010\\): read 0x0 as expected after [0-9]+ ms "
         "\\(1 read\\)\n",
         ""},
        {{"wait", "STATUS.MODE", "2"},
         0,
         "STATUS.MODE \\(bits 5:4 of byte register 0x0010\\): read 0x2 as expected after [0-9]+ "
         "ms \\(1 read\\)\n",
         ""},
        {{"wait", "--timeout", "0s", "STATUS.MODE", "3"},
         1,
         "",
         "dravo wait: STATUS.MODE \\(bits 5:4 of byte register 0x0010\\): timed out after [0-9]+ "
         "ms \\(1 read\\) waiting for 0x3; last read 0x2\n"},
        {{"wait", "CONFIG.RATE", "0xa", "--timeout", "0s"},
         0,
         "CONFIG.RATE \\(bits 11:8 of word register 0x0002\\): read 0xa as expected after [0-9]+ "
         "ms \\(1 read\\)\n",
         ""},
        {{"wait", "CONFIG.RATE", "5", "--timeout", "0s"},
         1,
         "",
         "dravo wait: CONFIG.RATE \\(bits 11:8 of word register 0x0002\\): timed out after [0-9]+ "
         "ms \\(1 read\\) waiting for 0x5; last read 0xa\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"-q", "--map", map};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ToolRun run = runTool({args, {{"BRELDRAVO_SIM_IMAGE", image}}, ""});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args[1] << run.err;
        EXPECT_THAT(run.out, MatchesRegex(c.out)) << c.args[1];
        EXPECT_THAT(run.err, MatchesRegex(c.err)) << c.args[1];
    }
    // In a session, with the options before the name.
    const ToolRun session = runTool(
        {{"-q", "--map", map, "run"}, {}, "wait --timeout 0s STATUS.READY 1\necho not reached\n"});
    EXPECT_EQ(session.exitCode, 1);
    EXPECT_EQ(session.out, "");
    EXPECT_THAT(session.err,
                HasSubstr("STATUS.READY (bit 7 of byte register 0x0010): timed out after "));
    EXPECT_THAT(session.err, HasSubstr("waiting for 0x1; last read 0x0\n"));
    // --json: the field, its value and the value waited for.
    const ToolRun json = runTool({{"-q", "--json", "--map", map, "wait", "STATUS.MODE", "2"},
                                  {{"BRELDRAVO_SIM_IMAGE", image}},
                                  ""});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    const nlohmann::json result = nlohmann::json::parse(linesOf(json.out).back());
    EXPECT_EQ(result["field"], "STATUS.MODE");
    EXPECT_EQ(result["field_value"], 2);
    EXPECT_EQ(result["field_expected"], 2);
    EXPECT_EQ(result["value"], 0x27);
    EXPECT_EQ(result["mask"], 0x30);
    // -f goes with a name as with a number: the field is read.
    const ToolRun forced =
        runTool({{"-q", "--map", map, "wait", "-f", "--timeout", "0s", "STATUS.READY", "0"},
                 {{"BRELDRAVO_SIM_IMAGE", image}},
                 ""});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_FALSE(forced.sentNothing());
}

TEST(Wait, MistakesAreUsageErrors) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"wait", "0x10"}, "missing VALUE"},
        {{"wait", "0x10", "0x100"}, "VALUE out of range: 0x100"},
        {{"wait", "0x10", "1", "0x100"}, "MASK out of range: 0x100"},
        {{"wait", "0x10", "1", "--timeout", "5"}, "--timeout is not a duration: '5'"},
        {{"wait", "0x10", "1", "--timeout", "2h"}, "--timeout is not a duration: '2h'"},
        {{"wait", "0x10", "1", "--interval", "3601s"}, "--interval out of range: 3601s"},
        {{"wait", "0x10", "1", "--interval", "0ms"}, "--interval out of range: 0ms"},
        {{"wait", "0x10", "1", "--timeout"}, "missing the value of --timeout"},
        {{"wait", "0x10", "1", "2", "3"}, "unexpected argument '3'"},
    };
    for (const auto& c : cases) {
        const ToolRun run = runTool({c.first, {}, ""});
        EXPECT_EQ(run.exitCode, 2) << c.second;
        EXPECT_THAT(run.err, StartsWith("dravo wait: " + c.second)) << c.second;
        EXPECT_TRUE(run.sentNothing()) << c.second;
    }
}

}  // namespace
