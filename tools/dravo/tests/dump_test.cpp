// dump streams its rows: a signal loses nothing read, --json gives one
// object a row, and --image writes a register image as it goes.
#include <csignal>
#include <regex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tool_process.h"

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

namespace {

// The register cells (values, XX, --) of the table rows in a dump's text.
size_t cellsIn(const std::string& text) {
    static const std::regex row("^[0-9a-f]{4}:");
    static const std::regex cell(" ([0-9a-f]{2}|[0-9a-f]{4}|XX|XXXX|--|----)(?= |$)");
    size_t cells = 0;
    for (const std::string& line : linesOf(text)) {
        if (!std::regex_search(line, row)) continue;
        // Byte rows end in their ASCII column, after four spaces.
        const std::string part = line.substr(5, line.find("    ", 5) - 5);
        cells += static_cast<size_t>(
            std::distance(std::sregex_iterator(part.begin(), part.end(), cell), {}));
    }
    return cells;
}

struct Stop {
    unsigned line;  // the session line whose dump was stopped
    size_t done;    // its registers read
};

// "stdin:K: dump: interrupted after N of 65536 registers"
Stop stopIn(const std::string& err) {
    std::smatch found;
    if (!std::regex_search(err, found,
                           std::regex("stdin:([0-9]+): dump: interrupted after ([0-9]+) of "
                                      "65536 registers\n")))
        return {0, 0};
    return {static_cast<unsigned>(std::stoul(found[1])), std::stoul(found[2])};
}

// Dumps of all 65536 word registers, so the signal comes during one.
std::string dumps(const std::string& options) {
    std::string text;
    for (int i = 0; i < 8; ++i) text += "dump -w " + options + " 0 0xffff\n";
    return text;
}

TEST(DumpSignal, EachSignalStopsBetweenExchangesAndKeepsEveryRowRead) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        ToolInput input{{"-q", "run"}, {}, dumps("")};
        input.signal = signal;
        input.signalAfterExchanges = kDumpUnderWay;
        const ToolRun run = runTool(input);
        EXPECT_EQ(run.exitCode, 128 + signal) << signal;
        const Stop stop = stopIn(run.err);
        ASSERT_GT(stop.line, 0u) << run.err;
        EXPECT_THAT(run.err,
                    HasSubstr("dravo run: interrupted at stdin line " + std::to_string(stop.line)));
        // The dumps before, whole, and every register the stopped one read.
        EXPECT_EQ(cellsIn(run.out), 65536u * (stop.line - 1) + stop.done) << signal;
        EXPECT_EQ(run.exchanges.size() % 2, 0u);  // a word setup and a read a word
        EXPECT_EQ(run.exchanges.size(), 2u * (65536u * (stop.line - 1) + stop.done)) << signal;
    }
}

TEST(DumpSignal, JsonRowsAreWholeObjectsUpToTheStop) {
    ToolInput input{{"--json", "run"}, {}, dumps("")};
    input.signal = SIGTERM;
    input.signalAfterExchanges = kDumpUnderWay;
    const ToolRun run = runTool(input);
    EXPECT_EQ(run.exitCode, 128 + SIGTERM);
    size_t values = 0;
    nlohmann::json last;
    for (const std::string& line : linesOf(run.out)) {
        last = nlohmann::json::parse(line);  // throws on a cut line
        if (last["command"] == "dump" && last["ok"] == true) values += last["values"].size();
    }
    ASSERT_EQ(last["command"], "dump") << run.out.substr(run.out.size() - 300);
    EXPECT_EQ(last["ok"], false);
    EXPECT_EQ(last["exit"], 128 + SIGTERM);
    EXPECT_THAT(last["error"].get<std::string>(),
                MatchesRegex("interrupted after [0-9]+ of 65536 registers"));
    const unsigned line = last["line"];
    EXPECT_EQ(values, 65536u * (line - 1) + last["read"].get<size_t>());
}

// A signal while a write to a slow reader blocks: the write goes on, the
// dump stops after it, and every register read reaches the reader.
TEST(DumpSignal, DuringABlockedWriteLosesNothing) {
    ToolInput input{{"-q", "dump", "-w", "0", "0xffff"}, {}, ""};
    input.signal = SIGTERM;
    input.signalWhenOutBlocks = true;
    const ToolRun run = runTool(input);
    EXPECT_EQ(run.exitCode, 128 + SIGTERM) << run.err;
    std::smatch found;
    ASSERT_TRUE(std::regex_search(run.err, found,
                                  std::regex("interrupted after ([0-9]+) of 65536 registers")))
        << run.err;
    EXPECT_EQ(cellsIn(run.out), std::stoul(found[1]));
    EXPECT_LT(std::stoul(found[1]), 65536u);
}

TEST(DumpImage, IsTheTableAsReadAndLoadsBackAsTheSameRegisters) {
    ScratchDir dir;
    const std::string image = dir.path() + "/board.txt";
    const ToolRun run =
        runTool({{"-q", "run"},
                 {{"BRELDRAVO_SIM_FAIL_EXCHANGE", "6"}},
                 "set 0x0e 0x41 0x7e 0x20\ndump --image " + image + " 0x08 0x2f\n"});
    EXPECT_EQ(run.exitCode, 1);
    // The sixth exchange is the read of 0x09 (a setup and three writes first).
    EXPECT_THAT(run.err, StartsWith("stdin:2: dump: Dravo_ReadI2C failed reading 1 of 40 byte "
                                    "registers of I2C target 0xa003: 0x0009; 1 failed register "
                                    "left out of " +
                                    image + "\n"));
    EXPECT_EQ(readFile(image), run.out);
    EXPECT_THAT(run.out, HasSubstr("0000:                         00 XX 00 00 00 00 41 7e"));

    // The simulator starts from the image: the same registers, the failed one
    // left as it is (0).
    const ToolRun replay =
        runTool({{"-q", "dump", "0x08", "0x2f"}, {{"BRELDRAVO_SIM_IMAGE", image}}, ""});
    EXPECT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_THAT(linesOf(replay.out)[2],
                "0000:                         00 00 00 00 00 00 41 7e            ......A~");
    EXPECT_EQ(linesOf(replay.out)[3], linesOf(run.out)[3]);
}

TEST(DumpImage, ASignalLeavesTheRowsReadInTheImage) {
    ScratchDir dir;
    std::string script;
    for (int i = 1; i <= 8; ++i)
        script += "dump -w --image " + dir.path() + "/" + std::to_string(i) + " 0 0xffff\n";
    ToolInput input{{"-q", "run"}, {}, script};
    input.signal = SIGHUP;
    input.signalAfterExchanges = kDumpUnderWay;
    const ToolRun run = runTool(input);
    EXPECT_EQ(run.exitCode, 128 + SIGHUP);
    const Stop stop = stopIn(run.err);
    ASSERT_GT(stop.line, 0u) << run.err;
    EXPECT_EQ(cellsIn(readFile(dir.path() + "/" + std::to_string(stop.line))), stop.done);
    if (stop.line > 1) {
        EXPECT_EQ(cellsIn(readFile(dir.path() + "/1")), 65536u);
    }
}

TEST(DumpImage, AFileThatCannotBeMadeStopsBeforeAnythingIsRead) {
    const ToolRun run = runTool({{"-q", "dump", "--image", "/nonexistent/board.txt"}, {}, ""});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              "dravo dump: cannot write the image /nonexistent/board.txt: No such file or "
              "directory; nothing read\n");
    EXPECT_TRUE(run.exchanges.empty());
}

// Without LAST a dump ends at the end of FIRST's block of 256 registers.
TEST(DumpRange, LastDefaultsToTheEndOfFirstsBlock) {
    struct Case {
        std::vector<std::string> args;
        std::string heading;  // its end: the kind and the range
        size_t registers;     // each read once (a word with its setup before it)
        std::string lastRow;  // the label of the last row
    };
    const std::vector<Case> cases = {
        {{"dump"}, "byte registers 0x0000 to 0x00ff", 256, "00f0:"},
        {{"dump", "0x10"}, "byte registers 0x0010 to 0x00ff", 240, "00f0:"},
        {{"dump", "-w", "0x10"}, "word registers 0x0010 to 0x00ff", 240, "00f8:"},
        {{"dump", "0x1234"}, "byte registers 0x1234 to 0x12ff", 204, "12f0:"},
        {{"dump", "-w", "0xff01"}, "word registers 0xff01 to 0xffff", 255, "fff8:"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "-q");
        const ToolRun run = runTool({args, {}, ""});
        const std::string shown = ::testing::PrintToString(c.args);
        EXPECT_EQ(run.exitCode, 0) << shown << run.err;
        const std::vector<std::string> lines = linesOf(run.out);
        ASSERT_FALSE(lines.empty()) << shown;
        EXPECT_THAT(lines.front(), ::testing::EndsWith(c.heading)) << shown;
        EXPECT_THAT(lines.back(), StartsWith(c.lastRow)) << shown;
        const bool words = c.args.size() > 1 && c.args[1] == "-w";
        EXPECT_EQ(run.exchanges.size(), (words ? 2 : 1) * c.registers) << shown;
    }
}

// The ASCII column shows 0x20 to 0x7e as they are and every other byte,
// 0x7f (DEL) and 0x1f too, as '.'.
TEST(DumpTable, TheAsciiColumnShowsPrintableBytesOnly) {
    const ToolRun run =
        runTool({{"-q", "run"}, {}, "set 0x10 0x1f 0x20 0x7e 0x7f 0x80\ndump 0x10 0x14\n"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(linesOf(run.out).back(), "0010: 1f 20 7e 7f 80" + std::string(37, ' ') + ". ~..");
}

// The counts of the messages are the range's and the registers read, not
// a block's: 0x10 to 0xffff is 65520 registers.
TEST(DumpCounts, AreTheRangesAndTheRegistersRead) {
    ToolInput input{{"-q", "dump", "-w", "0x10", "0xffff"}, {}, ""};
    input.signal = SIGTERM;
    input.signalAfterExchanges = kDumpUnderWay;
    const ToolRun run = runTool(input);
    EXPECT_EQ(run.exitCode, 128 + SIGTERM);
    std::smatch found;
    ASSERT_TRUE(std::regex_search(
        run.err, found,
        std::regex("^dravo dump: interrupted after ([0-9]+) of 65520 registers\n$")))
        << run.err;
    EXPECT_EQ(cellsIn(run.out), std::stoul(found[1]));

    // A write-only register is not among those read: one failed of 7.
    ScratchDir dir;
    const std::string map = dir.write("regs.map", "CTL 0x0a byte wo\n");
    const ToolRun failed = runTool(
        {{"-q", "--map", map, "dump", "0x08", "0x0f"}, {{"BRELDRAVO_SIM_FAIL_EXCHANGE", "3"}}, ""});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_THAT(failed.err, StartsWith("dravo dump: Dravo_ReadI2C failed reading 1 of 7 byte "
                                       "registers of I2C target 0xa003: 0x000b\n"));
    EXPECT_EQ(linesOf(failed.out).back(),
              "0000:                         00 00 -- XX 00 00 00 00"
              "            ..-X....");
}

// A word register the map makes write-only shows as ---- and is not read;
// -f reads it.
TEST(DumpWriteOnly, AWordRegisterIsSkippedWithoutAnExchange) {
    ScratchDir dir;
    const std::string map = dir.write("regs.map", "CFG 0x02 word wo\nCTL 0x01 byte wo\n");
    const ToolRun run = runTool({{"-q", "--map", map, "dump", "-w", "0", "3"}, {}, ""});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // CTL is a byte register: the word at 0x01 is read.
    EXPECT_EQ(linesOf(run.out).back(), "0000: 0000 0000 ---- 0000");
    std::vector<std::string> reads;
    for (const std::string& exchange : run.exchanges)
        if (exchange.rfind("VR_I2C_READ_WORD ", 0) == 0)
            reads.push_back(exchange.substr(0, exchange.find(" read-back")));
    EXPECT_THAT(reads, ::testing::ElementsAre("VR_I2C_READ_WORD value=0xa003 index=0x0000",
                                              "VR_I2C_READ_WORD value=0xa003 index=0x0001",
                                              "VR_I2C_READ_WORD value=0xa003 index=0x0003"));

    const ToolRun forced = runTool({{"-q", "--map", map, "dump", "-w", "-f", "0", "3"}, {}, ""});
    EXPECT_EQ(linesOf(forced.out).back(), "0000: 0000 0000 0000 0000");
    EXPECT_EQ(forced.exchanges.size(), 8u);
}

}  // namespace
