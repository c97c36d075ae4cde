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
    if (stop.line > 1) EXPECT_EQ(cellsIn(readFile(dir.path() + "/1")), 65536u);
}

TEST(DumpImage, AFileThatCannotBeMadeStopsBeforeAnythingIsRead) {
    const ToolRun run = runTool({{"-q", "dump", "--image", "/nonexistent/board.txt"}, {}, ""});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              "dravo dump: cannot write the image /nonexistent/board.txt: No such file or "
              "directory; nothing read\n");
    EXPECT_TRUE(run.exchanges.empty());
}

}  // namespace
