// Runs the built dravo as a separate process on the simulated board, as a
// user's shell would, and collects what it printed, its exit code and the
// simulator's trace of what it sent.
#pragma once

#include <map>
#include <string>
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
    int interruptAfterMs = -1;    // send the signal this long after the start
    int signal = 2;               // which (SIGINT)
};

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

// A file's whole text ("" when it cannot be read).
std::string readFile(const std::string& path);

// The lines of a text, without line ends.
std::vector<std::string> linesOf(const std::string& text);

// The command the tests run under (BRELDRAVO_TEST_WRAPPER: Valgrind in the
// memcheck run), or "" when they run as they are. Valgrind keeps descriptor
// limits to itself, and a fork beside a blocked thread can hang under it.
std::string testWrapper();
