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

// The exchange of one poll of byte register 0x10 at 0xa003, the target used without -a. The
// register reads 0 unless a simulator image says otherwise, so waiting for 0 ends at once and
// waiting for 1 times out.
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
    // The arguments are register, value and mask. The mask applies to both sides: 0x00 & 0xf0 and
    // 0x0f & 0xf0 are both 0, so the low bits of the value do not prevent the match.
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
    EXPECT_THAT(run.out, HasSubstr("(3 reads, 2 failed)\n"));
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
    // Each also holds for an empty list, so the lower bound of 1 in the next check is needed. The
    // upper bound is 60 / 20 + 1 = 4 polls; a busy machine may manage fewer, which is why no exact
    // number is asked for.
    EXPECT_THAT(run.exchanges, Each(kRead10));
    EXPECT_THAT(run.exchanges.size(), testing::AllOf(testing::Ge(1u), testing::Le(4u)));
}

// The register is read before the time is checked, so a timeout of 0 means "look once" and not
// "fail without looking".
TEST(Wait, ZeroTimeoutIsOneRead) {
    const ToolRun run =
        runTool({{"-q", "wait", "-w", "0x10", "0x1234", "--timeout", "0s"}, {}, ""});
    EXPECT_EQ(run.exitCode, 1);
    // With -w, both the value waited for and the value read are shown with four digits. "1 read"
    // counts polls, not exchanges, of which a word poll takes two.
    EXPECT_THAT(run.err, HasSubstr("(1 read) waiting for 0x1234; last read 0x0000\n"));
    EXPECT_THAT(run.exchanges, SizeIs(2));  // the word setup and the word read
}

TEST(Wait, ATimeoutAfterFailedReadsNamesTheFailure) {
    // Nothing answers at device address 0x50. Waiting for 0 is the telling choice: a failed read
    // taken for the value 0 would match and exit with 0.
    const ToolRun run =
        runTool({{"-q", "-a", "0x50", "wait", "0x10", "0", "--timeout", "0s"}, {}, ""});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, StartsWith("dravo wait: byte register 0x0010: timed out after "));
    // With no value to show, the message ends in the error of the last read, followed by a hint.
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

// A word is compared whole: its low byte alone never satisfies the wait,
// nor its high byte alone, unless MASK says so.
TEST(Wait, ComparesAWordWhole) {
    ScratchDir dir;
    const std::string image =
        dir.write("image", "       0,8  1,9  2,a  3,b  4,c  5,d  6,e  7,f\n0010: 1234\n");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string text;  // a regex, of stdout or stderr
    };
    const std::string timedOut =
        "dravo wait: word register 0x0010: timed out after [0-9]+ ms \\(1 read\\) waiting for ";
    const std::vector<Case> cases = {
        {{"0x0034"}, 1, timedOut + "0x0034; last read 0x1234\n"},
        {{"0x1200"}, 1, timedOut + "0x1200; last read 0x1234\n"},
        {{"0x5634"}, 1, timedOut + "0x5634; last read 0x1234\n"},
        {{"0x1234"},
         0,
         "word register 0x0010: read 0x1234 as expected after [0-9]+ ms \\(1 read\\)\n"},
        {{"0x0034", "0x00ff"},
         0,
         "word register 0x0010: read 0x1234 as expected under mask 0x00ff after [0-9]+ ms "
         "\\(1 read\\)\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"-q", "wait", "-w", "0x10"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--timeout", "0s"});
        const ToolRun run = runTool({args, {{"BRELDRAVO_SIM_IMAGE", image}}, ""});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args[0] << "\n" << run.err;
        EXPECT_THAT(c.exitCode == 0 ? run.out : run.err, MatchesRegex(c.text)) << c.args[0];
    }
    // The mask compared, in the result: all 16 bits.
    const ToolRun json =
        runTool({{"-q", "--json", "wait", "-w", "0x10", "0x0034", "--timeout", "0s"},
                 {{"BRELDRAVO_SIM_IMAGE", image}},
                 ""});
    EXPECT_EQ(json.exitCode, 1);
    const nlohmann::json result = nlohmann::json::parse(linesOf(json.out).back());
    EXPECT_EQ(result["mask"], 0xffff);
    EXPECT_EQ(result["value"], 0x1234);
    EXPECT_EQ(result["matches"], false);
}

// The polls a trace shows: a byte read of the register each, or for a word
// the setup of a read (read-back=1; a write's has 0) and the word read.
struct Polls {
    size_t reads = 0;
    size_t failed = 0;
};

Polls pollsIn(const ToolRun& run, const std::string& reg, bool wide) {
    const auto starts = [](const std::string& text, const std::string& start) {
        return text.rfind(start, 0) == 0;
    };
    const auto failedExchange = [](const std::string& exchange) {
        return exchange.find("-> failed") != std::string::npos;
    };
    Polls polls;
    for (const std::string& exchange : run.exchanges) {
        const bool readOf = exchange.find(" index=" + reg + " ") != std::string::npos;
        if (!wide && starts(exchange, "VR_I2C_READ_BYTE ") && readOf) {
            ++polls.reads;
            if (failedExchange(exchange)) ++polls.failed;
        }
        if (wide && starts(exchange, "VR_I2C_WORD_SETUP ") &&
            exchange.find("read-back=1") != std::string::npos) {
            ++polls.reads;
            if (failedExchange(exchange)) ++polls.failed;
        }
        if (wide && starts(exchange, "VR_I2C_READ_WORD ") && readOf && failedExchange(exchange))
            ++polls.failed;
    }
    return polls;
}

// The reads (and failed reads) a wait reports are the polls it made, in the
// text and in the JSON result, however many the machine's time let in.
TEST(Wait, ReportsTheReadsItMade) {
    ScratchDir dir;
    const std::string settles =
        dir.write("settles.txt",
                  "target 0xa003\nsettle 0x02 bits 0x01 to 1 after 10 exchanges when 0x08 is 1\n");
    const std::string never = dir.write(
        "never.txt", "target 0xa003\nsettle 0x02 bits 0x01 to 1 after 20ms when 0x08 is 1\n");
    struct Case {
        const char* what;
        std::map<std::string, std::string> settings;
        std::vector<std::string> options;  // dravo's, before run
        std::string script;
        std::string reg;
        bool wide;
        int exitCode;
        std::string counts;  // "(11 reads)", or "" where the machine's time decides
    };
    const std::string untilReady = "set 0x08 1\nwait 0x02 1 1 --interval 1ms --timeout 60s\n";
    const std::string timesOut = "set 0x08 1\nwait 0x02 1 1 --interval 1ms --timeout 30ms\n";
    const std::map<std::string, std::string> stopped = {{"BRELDRAVO_SIM_CHIPS", never},
                                                        {"BRELDRAVO_SIM_CLOCK_STEP", "0"}};
    std::map<std::string, std::string> stoppedFailing = stopped;
    stoppedFailing["BRELDRAVO_SIM_FAIL_EXCHANGE"] = "3,5";  // the first and third reads
    const std::vector<Case> cases = {
        {"settles after 10 exchanges",
         {{"BRELDRAVO_SIM_CHIPS", settles}},
         {},
         untilReady,
         "0x0002",
         false,
         0,
         "(11 reads)"},
        // Failed exchanges never reach the chip, so it takes 10 more.
        {"settles after 10 exchanges, two reads failing",
         {{"BRELDRAVO_SIM_CHIPS", settles}, {"BRELDRAVO_SIM_FAIL_EXCHANGE", "4,6"}},
         {},
         untilReady,
         "0x0002",
         false,
         0,
         "(13 reads, 2 failed)"},
        {"a timeout", stopped, {}, timesOut, "0x0002", false, 1, ""},
        {"a timeout, two reads failing", stoppedFailing, {}, timesOut, "0x0002", false, 1, ""},
        {"a timeout on a word",
         {{"BRELDRAVO_SIM_FAIL_EXCHANGE", "1"}},
         {},
         "wait -w 0x10 1 --interval 1ms --timeout 30ms\n",
         "0x0010",
         true,
         1,
         ""},
        {"an absent target, up to --failures",
         {},
         {"-a", "0x51"},
         "wait 0x10 0 --interval 1ms --timeout 60s --failures 3\n",
         "0x0010",
         false,
         1,
         "(4 reads, 4 failed)"},
    };
    const std::regex counted("\\(([0-9]+) reads?(, ([0-9]+) failed)?\\)");
    for (const Case& c : cases) {
        for (const bool json : {false, true}) {
            std::vector<std::string> args = {"-q"};
            if (json) args.push_back("--json");
            args.insert(args.end(), c.options.begin(), c.options.end());
            args.push_back("run");
            const ToolRun run = runTool({args, c.settings, c.script});
            EXPECT_EQ(run.exitCode, c.exitCode) << c.what << "\n" << run.err;
            const Polls polls = pollsIn(run, c.reg, c.wide);
            EXPECT_GE(polls.reads, 1u) << c.what;
            size_t reads = 0;
            size_t failed = 0;
            if (json) {
                const nlohmann::json result = nlohmann::json::parse(linesOf(run.out).back());
                ASSERT_EQ(result["command"], "wait") << c.what << "\n" << run.out;
                ASSERT_TRUE(result.contains("reads") && result.contains("failed_reads"))
                    << c.what << "\n"
                    << run.out;
                reads = result["reads"];
                failed = result["failed_reads"];
            } else {
                std::smatch match;
                const std::string text = run.out + run.err;
                ASSERT_TRUE(std::regex_search(text, match, counted)) << c.what << "\n" << text;
                if (!c.counts.empty()) {
                    EXPECT_EQ(match[0], c.counts) << c.what;
                }
                reads = std::stoul(match[1]);
                failed = match[3].matched ? std::stoul(match[3]) : 0;
            }
            EXPECT_EQ(reads, polls.reads) << c.what << (json ? " (json)" : "");
            EXPECT_EQ(failed, polls.failed) << c.what << (json ? " (json)" : "");
        }
    }
}

// The defaults the help gives (a timeout of 1s, a read every 10 ms, any
// number of failed reads), and what was asked, named in the result of a
// wait that matches at once: no clock is involved.
TEST(Wait, NamesTheTimeoutAndIntervalItUsed) {
    struct Case {
        std::vector<std::string> args;
        int timeout;
        int interval;
        nlohmann::json failures;
    };
    const std::vector<std::string> withMap = {"--map", DRAVO_EXAMPLE_MAP};
    const std::vector<Case> cases = {
        {{"wait", "0x10", "0x44"}, 1000, 10, nullptr},
        {{"wait", "-w", "1", "0xbeef"}, 1000, 10, nullptr},
        {{"wait", "0x10", "0x44", "--timeout", "250ms", "--interval", "5ms", "--failures", "3"},
         250,
         5,
         3},
        {{"--map", DRAVO_EXAMPLE_MAP, "wait", "STATUS.READY", "1"}, 1000, 10, nullptr},
        {{"--map", DRAVO_EXAMPLE_MAP, "wait", "STATUS.READY", "1", "--timeout", "2s", "--failures",
          "0"},
         2000,
         10,
         0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"-q", "--json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ToolRun run = runTool({args, {{"BRELDRAVO_SIM_IMAGE", DRAVO_EXAMPLE_IMAGE}}, ""});
        const std::string what = run.out;
        ASSERT_EQ(run.exitCode, 0) << what << "\n" << run.err;
        const nlohmann::json result = nlohmann::json::parse(linesOf(run.out).back());
        const auto member = [&](const char* key) {
            return result.contains(key) ? result[key] : nlohmann::json("(missing)");
        };
        EXPECT_EQ(member("timeout_milliseconds"), c.timeout) << what;
        EXPECT_EQ(member("interval_milliseconds"), c.interval) << what;
        EXPECT_EQ(member("failures_allowed"), c.failures) << what;
        EXPECT_EQ(member("reads"), 1) << what;
    }
}

// --failures N: N failed reads go on, the next ends the wait (exit 1)
// naming the failure; a wait that gets its value counts those it had.
TEST(Wait, GivesUpAfterTheFailedReadsAllowed) {
    struct Case {
        std::vector<std::string> args;
        std::string failExchange;
        int exitCode;
        std::string out;  // a regex
        std::string err;  // a regex
        size_t exchanges;
    };
    const std::string failedAt51 =
        "the last read failed: Dravo_ReadI2C failed reading byte register 0x0010 of I2C target "
        "0xa051\nhint: check that an I2C target answers at device address 0x51 .*";
    const std::string failedAt03 =
        "the last read failed: Dravo_ReadI2C failed reading byte register 0x0010 of I2C target "
        "0xa003\nhint: check that an I2C target answers at device address 0x03 .*";
    const std::string asExpected = "byte register 0x0010: read 0x00 as expected after [0-9]+ ms ";
    const std::string gaveUp = "dravo wait: byte register 0x0010: gave up after [0-9]+ ms ";
    const std::vector<Case> cases = {
        {{"-a", "0x51", "wait", "0x10", "0", "--failures", "0"},
         "",
         1,
         "",
         gaveUp +
             "\\(1 read, 1 failed\\) waiting for 0x00: more failed reads than --failures 0 "
             "allows; " +
             failedAt51,
         1},
        {{"wait", "0x10", "0", "--failures", "1"},
         "1,2",
         1,
         "",
         gaveUp +
             "\\(2 reads, 2 failed\\) waiting for 0x00: more failed reads than --failures 1 "
             "allows; " +
             failedAt03,
         2},
        {{"wait", "0x10", "0", "--failures", "2"},
         "1,2",
         0,
         asExpected + "\\(3 reads, 2 failed\\)\n",
         "",
         3},
        {{"wait", "0x10", "0", "--failures", "1"},
         "1",
         0,
         asExpected + "\\(2 reads, 1 failed\\)\n",
         "",
         2},
        // At the timeout a failed last read is a failure, whatever came before.
        {{"wait", "0x10", "0", "--timeout", "0s"},
         "1",
         1,
         "",
         "dravo wait: byte register 0x0010: timed out after [0-9]+ ms \\(1 read, 1 failed\\) "
         "waiting for 0x00; " +
             failedAt03,
         1},
        // A field of the map: the same bound.
        {{"--map", DRAVO_EXAMPLE_MAP, "-a", "0x51", "wait", "STATUS.READY", "1", "--failures", "0"},
         "",
         1,
         "",
         "dravo wait: STATUS.READY \\(bit 0 of byte register 0x0002\\): gave up after [0-9]+ ms "
         "\\(1 read, 1 failed\\) waiting for 0x1: more failed reads than --failures 0 allows; the "
         "last read failed: .*",
         1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"-q"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--interval", "1ms"});
        if (c.args.back() != "0s") args.insert(args.end(), {"--timeout", "60s"});
        std::map<std::string, std::string> settings;
        if (!c.failExchange.empty()) settings["BRELDRAVO_SIM_FAIL_EXCHANGE"] = c.failExchange;
        const ToolRun run = runTool({args, settings, ""});
        const std::string what =
            c.args[c.args.size() - 2] + " " + c.args.back() + " failing " + c.failExchange;
        EXPECT_EQ(run.exitCode, c.exitCode) << what << "\n" << run.err;
        EXPECT_THAT(run.out, MatchesRegex(c.out)) << what;
        EXPECT_THAT(run.err, MatchesRegex(c.err)) << what;
        EXPECT_EQ(run.exchanges.size(), c.exchanges) << what;
    }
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
        {{"wait", "0x10", "1", "--failures", "x"}, "--failures is not a number: 'x'"},
        {{"wait", "0x10", "1", "--failures", "-1"}, "--failures out of range: -1"},
        {{"wait", "0x10", "1", "--failures"}, "missing the value of --failures"},
    };
    for (const auto& c : cases) {
        const ToolRun run = runTool({c.first, {}, ""});
        EXPECT_EQ(run.exitCode, 2) << c.second;
        EXPECT_THAT(run.err, StartsWith("dravo wait: " + c.second)) << c.second;
        EXPECT_TRUE(run.sentNothing()) << c.second;
    }
}

}  // namespace
