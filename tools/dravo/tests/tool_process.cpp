/*
 * Starts the tool under test as a child process and gathers what it leaves behind. runTool makes a
 * ScratchDir, points the child's output at files in it, waits for the exit and then reads the
 * files back into a ToolRun, so there is no pipe that could fill up and block the child.
 * toolEnvironment decides which variables the child gets. The folder is removed when runTool
 * returns, which is why a ToolRun holds the text itself and not paths.
 */
#include "tool_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // A simulator setting left in the caller's shell would change what a test sees, so those
    // entries are dropped by prefix. Names that settings also holds are dropped too, or the child
    // would get the same variable twice.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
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
    // mkdtemp writes the chosen name over the X's in place, so it needs a writable copy that ends
    // in NUL.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = buffer.data();
}

ScratchDir::~ScratchDir() {
    // With an error_code, remove_all reports a failed removal there instead of throwing out of a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::write(const std::string& name, const std::string& text) const {
    const std::string path = path_ + "/" + name;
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
    // These pointers lead into the strings of env, so env must not change until posix_spawn has
    // returned; the same goes for args and argv below.
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::vector<std::string> args = input.args;
    args.insert(args.begin(), DRAVO_PATH);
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
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, DRAVO_PATH, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " DRAVO_PATH);

    // A child that has already ended stays unreaped until the waitpid below, so its pid cannot
    // belong to another process when the signal is sent.
    if (input.interruptAfterMs >= 0) {
        usleep(static_cast<useconds_t>(input.interruptAfterMs) * 1000);
        kill(pid, input.signal);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ToolRun run;
    // Death by a signal is given as a shell gives it: SIGINT, signal 2, becomes 130.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // A caller's own stdoutPath may be a device such as /dev/full, so it is not read back and out
    // stays empty.
    if (input.stdoutPath.empty()) run.out = readFile(outPath);
    run.err = readFile(errPath);
    for (const std::string& line : linesOf(readFile(tracePath))) {
        if (line == "# BrelDravo simulator trace") continue;
        run.trace.push_back(line);
        // "exchange 3: VR_X" goes whole into trace and as "VR_X" into exchanges, so tests can
        // compare exchanges without their numbers.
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
