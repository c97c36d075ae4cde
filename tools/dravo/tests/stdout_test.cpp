// Stdout holds results only: the library's connection lines go to stderr
// (or into the open's JSON object), -q hides them, a failed write to stdout
// is an error, and with --json every stdout line is one JSON object.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include <nlohmann/json.hpp>

#include "tool_process.h"

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Each stdout line parsed as a JSON object; fails the test otherwise.
std::vector<nlohmann::json> jsonLines(const std::string& out) {
    std::vector<nlohmann::json> objects;
    for (const std::string& line : linesOf(out)) {
        // The third argument turns exceptions off: text that does not parse gives a discarded
        // value, for which is_object() is false.
        const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
        EXPECT_TRUE(object.is_object()) << line;
        // The expectation above is not fatal, so a bad line is still added and the result keeps
        // one entry for each stdout line.
        objects.push_back(object);
    }
    return objects;
}

// A shell substitution captures stdout alone, so the connection lines must stay on stderr even
// without -q.
TEST(ResultsOnly, AValueCapturedByAScriptHoldsOnlyTheValue) {
    const ToolRun run = runTool({{"get", "0x10"}, {}, ""});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "0x00\n");
    EXPECT_THAT(run.err, StartsWith("Attempting to open "));
    EXPECT_THAT(run.err, HasSubstr("\nDeviceName = ("));

    const ToolRun quiet = runTool({{"-q", "get", "0x10"}, {}, ""});
    EXPECT_EQ(quiet.out, "0x00\n");
    EXPECT_EQ(quiet.err, "");
}

// On Linux every write to /dev/full fails with "No space left on device". The list covers plain
// results, JSON, help text and a session, as each of them must notice the failure.
TEST(ResultsOnly, AFullDiskIsAnErrorWithExitOne) {
    const std::vector<std::vector<std::string>> commands = {{"-q", "dump"},
                                                            {"-q", "get", "0x10"},
                                                            {"--json", "get", "0x10"},
                                                            {"--help"},
                                                            {"-q", "run"}};
    for (const std::vector<std::string>& args : commands) {
        // The two echo lines are there for the run entry, which would otherwise have no result to
        // lose.
        ToolInput input{args, {}, "echo one\necho two\n"};
        input.stdoutPath = "/dev/full";
        const ToolRun run = runTool(input);
        EXPECT_EQ(run.exitCode, 1) << args[1];
        EXPECT_THAT(
            run.err,
            HasSubstr("dravo: cannot write the results to standard output: No space left on "
                      "device\n"))
            << args[1];
    }
}

// A reader that closed the pipe knows; where the signal is ignored (or does
// not exist) the write fails quietly with exit 1.
TEST(ResultsOnly, AClosedPipeIsNoNews) {
    ScratchDir dir;
    const std::string fifo = dir.path() + "/closed";
    const std::string lines = dir.path() + "/lines";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(lines.c_str(), 0600), 0);
    // The session's line comes only once the reader has opened the pipe and
    // closed it again. (The line's pipe is opened here for reading and
    // writing, so the tool's start never waits for it: under Valgrind a
    // start can wait only for a call the thread is already blocked in.)
    const int session = open(lines.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(session, 0);
    std::thread reader([&] {
        close(open(fifo.c_str(), O_RDONLY));
        (void)!write(session, "dump\n", 5);
        close(session);
    });
    signal(SIGPIPE, SIG_IGN);  // inherited by the tool
    ToolInput input{{"-q", "run"}, {}, ""};
    input.stdinPath = lines;
    input.stdoutPath = fifo;
    const ToolRun run = runTool(input);
    signal(SIGPIPE, SIG_DFL);
    reader.join();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "");
}

// -k continues after a failed command but not after a lost result: get has sent its read, its
// value cannot be written, and the session ends before port set.
TEST(ResultsOnly, AFullDiskStopsASessionAtTheFirstLostResult) {
    ToolInput input{{"-q", "run", "-k"}, {}, "get 0x10\nport set 1 2\n"};
    input.stdoutPath = "/dev/full";
    const ToolRun run = runTool(input);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.exchanges.size(), 1u);  // the port was not written
    EXPECT_EQ(run.err,
              "dravo: cannot write the results to standard output: No space left on device\n"
              "dravo run: stopped at stdin line 1: its results could not be written\n");
}

// The list mixes successful requests with usage errors, down to --json with no command. Each must
// give exactly one object, with its text inside the object and nothing on stderr.
TEST(PureJson, HelpVersionAndErrorsAreObjectsAndStderrStaysEmpty) {
    const std::vector<std::vector<std::string>> asks = {
        {"--json", "--help"},         {"--json", "--version"},     {"--json", "-V"},
        {"--json", "help", "get"},    {"--json", "get", "--help"}, {"--json", "frob"},
        {"--json", "get", "0x10000"}, {"--json", "--frob"},        {"--json"}};
    for (const std::vector<std::string>& args : asks) {
        const ToolRun run = runTool({args, {}, ""});
        const std::vector<nlohmann::json> objects = jsonLines(run.out);
        ASSERT_EQ(objects.size(), 1u) << run.out;
        EXPECT_EQ(run.err, "") << run.out;
        // The ok field must agree with the exit code: true for 0, false for anything else.
        EXPECT_EQ(objects[0]["ok"], run.exitCode == 0) << run.out;
    }
    // at(0) throws when no line was printed, which fails the test instead of reading past the end
    // of the vector.
    const nlohmann::json help = jsonLines(runTool({{"--json", "help", "get"}, {}, ""}).out).at(0);
    EXPECT_EQ(help["command"], "help");
    EXPECT_THAT(help["text"].get<std::string>(), StartsWith("usage: dravo get [-w] REG [COUNT]\n"));
    const nlohmann::json version = jsonLines(runTool({{"--json", "-V"}, {}, ""}).out).at(0);
    EXPECT_EQ(version["command"], "version");
    EXPECT_THAT(version["text"].get<std::string>(), StartsWith("dravo "));
    const nlohmann::json unknown = jsonLines(runTool({{"--json", "frob"}, {}, ""}).out).at(0);
    EXPECT_EQ(unknown["command"], "frob");
    EXPECT_EQ(unknown["exit"], 2);
}

// Four input lines give five objects, since get has to open the board first and that open reports
// itself. The exit code is 2 from frob, although -k let the later get succeed.
TEST(PureJson, ASessionGivesOneObjectALineHelpIncluded) {
    const ToolRun run =
        runTool({{"--json", "run", "-k"}, {}, "help get\necho \"a \\\"b\"\nfrob\nget 1\n"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "");
    const std::vector<nlohmann::json> objects = jsonLines(run.out);
    ASSERT_EQ(objects.size(), 5u) << run.out;  // help, echo, frob, the implicit open, get
    EXPECT_EQ(objects[0]["command"], "help");
    EXPECT_EQ(objects[0]["line"], 1);
    EXPECT_EQ(objects[2]["command"], "frob");
    EXPECT_EQ(objects[2]["ok"], false);
    EXPECT_EQ(objects[3]["command"], "open");
    // With --json the library's connection lines travel in the open object, which is why stderr
    // can be empty without -q.
    EXPECT_THAT(objects[3]["library_output"].get<std::string>(), StartsWith("Attempting to open "));
    // Register values are JSON numbers here, not the 0x00 text of the plain output.
    EXPECT_EQ(objects[4]["values"], nlohmann::json::array({0}));
}

// The byte e9 starts a three-byte UTF-8 sequence, but the line ends right after it. The tool must
// put U+FFFD, encoded as ef bf bd, in its place, as a JSON string has to be valid Unicode.
TEST(PureJson, BytesThatAreNotUtf8StillGiveValidJson) {
    const ToolRun run = runTool({{"--json", "run"}, {}, "echo caf\xe9\n"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<nlohmann::json> objects = jsonLines(run.out);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]["text"], "caf\xef\xbf\xbd");
}

}  // namespace
