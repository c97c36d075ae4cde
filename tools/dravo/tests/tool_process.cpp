/*
 * Runs a program as a child process with its own scratch folder, redirected descriptors and
 * prepared environment, and turns its exit status and output files into a ToolRun. runTool carries
 * the flow: it writes the stdin text, spawns, may hand over to signalWhenShown, empties the stdout
 * pipe if there is one, reaps the child and then reads its files. The helpers before it watch the
 * running child through /proc, poll and waitid and do not reap it, so its pid stays valid until
 * runTool's waitpid.
 */
#include "tool_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> toolEnvironment(const std::map<std::string, std::string>& settings) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // The part before '=' is compared whole, so a setting HOME drops HOME=/x but keeps
        // HOMEPAGE=y. Dropping the old entry keeps a name from standing twice in the list, where a
        // lookup could find the caller's value.
        if (entry.rfind("BRELDRAVO_SIM_", 0) == 0 ||
            settings.count(entry.substr(0, entry.find('='))) != 0)
            continue;
        env.push_back(entry);
    }
    for (const auto& setting : settings) env.push_back(setting.first + "=" + setting.second);
    return env;
}

ScratchDir::ScratchDir() {
    std::string pattern = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    pattern += "/dravo-test-XXXXXX";
    // mkdtemp writes the folder's name over the X's, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = buffer.data();
}

ScratchDir::~ScratchDir() {
    // With an error_code, remove_all reports file system failures through it instead of throwing;
    // an exception leaving a destructor would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::write(const std::string& name, const std::string& text) const {
    const std::string path = path_ + "/" + name;
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // a child can open it.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

bool ToolRun::sentNothing() const {
    for (const std::string& line : trace)
        if (line.rfind("exchange ", 0) == 0 || line.rfind("open ", 0) == 0) return false;
    return true;
}

bool eventually(const std::function<bool()>& holds) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    // The condition is tested before the clock, so it runs at least once even on a stalled
    // machine.
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        usleep(1000);
    }
    return true;
}

size_t exchangesIn(const std::string& tracePath) {
    std::ifstream file(tracePath, std::ios::binary);
    size_t count = 0;
    // A line cut off by the end of the file sets eof and is left out, as the child may still be
    // writing it: "exchange 1: a\nexchange 2" counts 1.
    for (std::string line; std::getline(file, line);)
        if (!file.eof() && line.rfind("exchange ", 0) == 0) ++count;  // whole lines only
    return count;
}

// Signal n is bit n - 1 of the hex mask: with 4002, SIGTERM (15) shifts by 14 and gives 1, so it
// is caught. A process that is gone has no status file, which gives false.
bool catches(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1) != 0;
    return false;
}

namespace {

// The pipe has no room for another write and the process sleeps: in its
// write to the pipe, the only wait a dump has.
bool blockedOnFullPipe(pid_t pid, int writeEnd) {
    pollfd room{writeEnd, POLLOUT, 0};
    if (poll(&room, 1, 0) != 0) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string fields;
    std::getline(stat, fields);
    const size_t nameEnd = fields.rfind(')');  // the state follows the command's name
    return nameEnd != std::string::npos && fields.compare(nameEnd, 3, ") S") == 0;
}

bool ended(pid_t pid) {
    siginfo_t info{};
    // WNOWAIT leaves the child to be reaped later, so runTool still gets its status. With nothing
    // ended, WNOHANG returns 0 too and si_pid stays 0, hence the second test.
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

// What a run is to show before its signal, for the message when it does not.
std::string signsOf(const ToolInput& input) {
    std::string signs = "its handler for signal " + std::to_string(input.signal);
    if (input.signalAfterExchanges > 0)
        signs += ", " + std::to_string(input.signalAfterExchanges) + " exchanges in the trace";
    if (!input.signalWhenOutHas.empty()) signs += ", '" + input.signalWhenOutHas + "' on stdout";
    if (input.signalWhenOutBlocks) signs += ", a write blocked on its full stdout pipe";
    return signs;
}

// Sends the run's signal once the process shows the signs asked for: ""
// then, or why it was not sent.
std::string signalWhenShown(pid_t pid, const ToolInput& input, const std::string& tracePath,
                            const std::string& outPath, int outPipe) {
    bool gone = false;
    const bool shown = eventually([&] {
        // Checked first, so a child that dies early stops the polling at once instead of using up
        // kPatience.
        gone = ended(pid);
        return gone || (catches(pid, input.signal) &&
                        exchangesIn(tracePath) >= input.signalAfterExchanges &&
                        (input.signalWhenOutHas.empty() ||
                         readFile(outPath).find(input.signalWhenOutHas) != std::string::npos) &&
                        (!input.signalWhenOutBlocks || blockedOnFullPipe(pid, outPipe)));
    });
    // Must come before the test of shown, which is also true when the child has ended.
    if (gone) return "dravo ended before it showed " + signsOf(input);
    if (!shown)
        return "dravo did not show within " + std::to_string(kPatience.count()) +
               " s: " + signsOf(input);
    kill(pid, input.signal);
    return "";
}

// All a descriptor gives until its end.
std::string drain(int fd) {
    std::string text;
    char chunk[65536];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(n));
    return text;
}

}  // namespace

ToolRun runTool(const ToolInput& input) {
    ScratchDir dir;
    const std::string inPath = dir.write("stdin", input.stdinText);
    const std::string outPath =
        input.stdoutPath.empty() ? dir.path() + "/stdout" : input.stdoutPath;
    const std::string errPath = dir.path() + "/stderr";
    const std::string tracePath = dir.path() + "/trace";

    std::map<std::string, std::string> settings = input.env;
    settings["BRELDRAVO_SIM_TRACE"] = tracePath;
    std::vector<std::string> env = toolEnvironment(settings);
    std::vector<char*> envp;
    // These pointers lead into env's strings, so env must not change before the spawn.
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);

    const std::string program = input.program.empty() ? DRAVO_PATH : input.program;
    std::vector<std::string> args = input.args;
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input.stdinClosed)
        posix_spawn_file_actions_addclose(&actions, 0);
    else
        posix_spawn_file_actions_addopen(
            &actions, 0, input.stdinPath.empty() ? inPath.c_str() : input.stdinPath.c_str(),
            O_RDONLY, 0);
    int outPipe[2] = {-1, -1};
    if (input.signalWhenOutBlocks) {
        // O_CLOEXEC closes both ends in the child at exec; its descriptor 1, made by dup2, stays
        // open.
        if (pipe2(outPipe, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for stdout");
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    }
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // Actions run in the order added, so relative paths for stdin and stdout are opened from the
    // test's own folder before the change.
    if (!input.workingDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, input.workingDir.c_str());
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + program);

    const std::string unsent =
        input.signal != 0 ? signalWhenShown(pid, input, tracePath, outPath, outPipe[1]) : "";
    // A child that missed its signal may run on for long, and the steps below wait for its end.
    if (!unsent.empty()) kill(pid, SIGKILL);
    std::string piped;
    if (input.signalWhenOutBlocks) {
        // The order matters: read sees the end once no write end is open, this process's included,
        // and a child blocked on the full pipe cannot end until it is drained, so waitpid comes
        // last.
        close(outPipe[1]);
        piped = drain(outPipe[0]);
        close(outPipe[0]);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!unsent.empty()) throw std::runtime_error(unsent + "; its stderr: " + readFile(errPath));
    ToolRun run;
    // A death by signal is coded as shells do: SIGTERM (15) gives 143.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (input.signalWhenOutBlocks)
        run.out = piped;
    else if (input.stdoutPath.empty())
        run.out = readFile(outPath);
    run.err = readFile(errPath);
    for (const std::string& line : linesOf(readFile(tracePath))) {
        if (line == "# BrelDravo simulator trace") continue;
        run.trace.push_back(line);
        // The first ": " ends the number: "exchange 3: X" gives "X".
        const size_t colon = line.find(": ");
        if (line.rfind("exchange ", 0) == 0 && colon != std::string::npos)
            run.exchanges.push_back(line.substr(colon + 2));
    }
    return run;
}

std::string testWrapper() {
    const char* wrapper = std::getenv("BRELDRAVO_TEST_WRAPPER");
    return wrapper != nullptr ? wrapper : "";
}
