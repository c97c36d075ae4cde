// Runs the built dravo as a separate process on the simulated board, as a
// user's shell would, and collects what it printed, its exit code and the
// simulator's trace of what it sent.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
    std::vector<std::string> trace;      // every trace line but the start line
    std::vector<std::string> exchanges;  // the "exchange N: ..." lines, without "exchange N: "

    // The trace holds no exchange and no open: nothing reached the board.
    bool sentNothing() const;
};

struct ToolInput {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;  // BRELDRAVO_SIM_* settings
    std::string stdinText;
    std::string stdoutPath = "";  // where stdout goes instead of a file read back ("/dev/full")
    std::string stdinPath = "";   // what stdin reads instead of stdinText ("/dev/zero")
    bool stdinClosed = false;     // no descriptor 0 at all
    std::string workingDir = "";  // the folder it runs in, instead of the test's own

    // A signal for the run (SIGINT, SIGTERM...; 0: none), sent once the
    // process catches it and shows every sign asked for below, so that it
    // lands where the test means however loaded the machine is. Without
    // them within kPatience, or when the process ends first, the process is
    // killed and runTool throws.
    int signal = 0;
    size_t signalAfterExchanges = 0;    // the trace holds at least this many exchanges
    std::string signalWhenOutHas = "";  // stdout holds this text
    bool signalWhenOutBlocks = false;   // stdout is a pipe, left unread until the signal,
                                        // and the process sleeps in a write to it

    std::string program = "";  // what runs instead of the built dravo (a link to it, a shell)
};

// How long a test waits for a sign that a process got where it means.
constexpr std::chrono::seconds kPatience{60};

// Exchanges into a dump of all 65536 registers: its first rows are out, and
// nearly all of it is still to come.
constexpr size_t kDumpUnderWay = 100;

// A scratch folder for one test, removed with it.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::string& path() const { return path_; }
    // Writes a file in the folder; its path.
    std::string write(const std::string& name, const std::string& text) const;

private:
    std::string path_;
};

ToolRun runTool(const ToolInput& input);

// The environment a test gives the tool: the caller's without its simulator
// settings (and without the variables `settings` names), then `settings`.
std::vector<std::string> toolEnvironment(const std::map<std::string, std::string>& settings);

// Polls `holds` until it is true (true) or kPatience has passed (false).
bool eventually(const std::function<bool()>& holds);

// The exchange lines a simulator trace holds so far.
size_t exchangesIn(const std::string& tracePath);

// The process has its handler for `signal` in place: Linux's SigCgt mask.
bool catches(pid_t pid, int signal);

// A file's whole text ("" when it cannot be read).
std::string readFile(const std::string& path);

// The lines of a text, without line ends.
std::vector<std::string> linesOf(const std::string& text);

// The command the tests run under (BRELDRAVO_TEST_WRAPPER: Valgrind in the
// memcheck run), or "" when they run as they are. Valgrind keeps descriptor
// limits to itself, and a fork beside a blocked thread can hang under it.
std::string testWrapper();
