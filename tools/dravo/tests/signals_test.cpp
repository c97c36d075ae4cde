// Signals and limits from outside: a session waiting on an idle pipe stops
// at SIGTERM at once; a file size limit (ulimit -f) that stops a dump's
// image is a failed write with its message, not a death by SIGXFSZ; and a
// dump killed outright (SIGKILL) has every row it wrote in its image.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tool_process.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// How a child dravo is started.
struct Start {
    std::vector<std::string> args;
    int in = -1;                           // its stdin (a descriptor of the test)
    std::string outPath = "/dev/null";     // its stdout
    std::string errPath;                   // its stderr
    rlim_t fileSizeLimit = RLIM_INFINITY;  // ulimit -f, in bytes
    int out = -1;  // its stdout as a descriptor of the test, instead of outPath
};

// The child's pid. SIGXFSZ is left at its default in the child, as a shell
// leaves it, whatever the test runner set.
pid_t startTool(const Start& start) {
    std::vector<std::string> environment = toolEnvironment({});
    std::vector<std::string> args = start.args;
    args.insert(args.begin(), DRAVO_PATH);
    std::vector<char*> argv, envp;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int out = start.out >= 0
                        ? start.out
                        : open(start.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(start.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || dup2(start.in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
        _exit(126);
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    signal(SIGXFSZ, SIG_DFL);
    const rlimit bound{start.fileSizeLimit, RLIM_INFINITY};
    if (start.fileSizeLimit != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &bound) != 0) _exit(125);
    execve(DRAVO_PATH, argv.data(), envp.data());
    _exit(127);
}

// The exit code (128 + N for signal N), or -1 when the child has not ended
// within kPatience (it is killed then).
int exitCodeOf(pid_t pid) {
    const bool ended = eventually([&] {
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == pid;
    });
    if (!ended) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!ended) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string firstLineOf(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// The process sleeps in a read of a pipe (the kernel's name of where it
// waits says so where the kernel tells it).
bool sleepsInPipeRead(pid_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    const std::string stat = firstLineOf(proc + "/stat");
    const size_t nameEnd = stat.rfind(')');  // the state follows the command's name
    if (nameEnd == std::string::npos || stat.compare(nameEnd, 3, ") S") != 0) return false;
    const std::string wchan = firstLineOf(proc + "/wchan");
    return wchan.empty() || wchan == "0" || wchan.find("pipe") != std::string::npos;
}

TEST(Signals, SigtermStopsASessionWaitingOnAnIdlePipe) {
    for (const std::vector<std::string>& run :
         {std::vector<std::string>{"run"}, std::vector<std::string>{"run", "-"}}) {
        SCOPED_TRACE(run.size() == 1 ? "dravo run" : "dravo run -");
        ScratchDir dir;
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        Start start{run, ends[0], dir.path() + "/stdout", dir.path() + "/stderr"};
        const pid_t pid = startTool(start);
        close(ends[0]);
        // One line, and the pipe stays open with nothing more in it.
        const std::string line = "echo waiting\n";
        ASSERT_EQ(write(ends[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
        const bool waiting = eventually([&] {
            return readFile(start.outPath) == "waiting\n" && catches(pid, SIGTERM) &&
                   sleepsInPipeRead(pid);
        });
        if (waiting) kill(pid, SIGTERM);
        const int code = exitCodeOf(pid);
        close(ends[1]);
        ASSERT_TRUE(waiting) << "dravo did not wait for its next line: " << readFile(start.errPath);
        EXPECT_EQ(code, 128 + SIGTERM);
        EXPECT_EQ(readFile(start.errPath), "dravo run: interrupted at stdin line 2\n");
    }
}

TEST(Signals, AFileSizeLimitStopsADumpImageWithAMessage) {
    ScratchDir dir;
    const std::string image = dir.path() + "/board.txt";
    const int in = open("/dev/null", O_RDONLY);
    ASSERT_GE(in, 0);
    // The table on stdout goes to /dev/null, which has no size; the image
    // reaches the limit within its first rows.
    const Start start{{"-q", "dump", "--image", image, "0", "0xfff"},
                      in,
                      "/dev/null",
                      dir.path() + "/stderr",
                      1024};
    const int code = exitCodeOf(startTool(start));
    close(in);
    EXPECT_EQ(code, 1);
    const std::string err = readFile(start.errPath);
    EXPECT_THAT(err,
                HasSubstr("dravo dump: cannot write the image " + image + ": File too large ("));
    EXPECT_THAT(err, Not(HasSubstr("4096 registers")));
    EXPECT_LE(readFile(image).size(), 1024u);
}

// All a descriptor gives until its end.
std::string readUntilEnd(int fd) {
    std::string text;
    char chunk[65536];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(n));
    return text;
}

// Each row of the image is flushed as it is written: a dump whose stdout
// pipe is full (nobody reads it) sleeps in its write of a row to stdout, and
// killed there with SIGKILL, its image holds every row before that one.
TEST(Signals, ADumpKilledOutrightLeavesEveryRowItWroteInTheImage) {
    ScratchDir dir;
    const std::string image = dir.path() + "/board.txt";
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const int in = open("/dev/null", O_RDONLY);
    ASSERT_GE(in, 0);
    Start start;
    start.args = {"-q", "dump", "-w", "--image", image, "0", "0xffff"};
    start.in = in;
    start.out = ends[1];
    start.errPath = dir.path() + "/stderr";
    const pid_t pid = startTool(start);
    close(in);
    const bool blocked = eventually([&] {
        pollfd room{ends[1], POLLOUT, 0};
        const std::string stat = firstLineOf("/proc/" + std::to_string(pid) + "/stat");
        const size_t nameEnd = stat.rfind(')');
        return poll(&room, 1, 0) == 0 && nameEnd != std::string::npos &&
               stat.compare(nameEnd, 3, ") S") == 0;
    });
    kill(pid, SIGKILL);
    EXPECT_EQ(exitCodeOf(pid), 128 + SIGKILL);
    close(ends[1]);
    const std::string out = readUntilEnd(ends[0]);
    close(ends[0]);
    ASSERT_TRUE(blocked) << "the dump did not fill its stdout pipe: " << readFile(start.errPath);
    // The image: the heading, the columns and whole rows, as stdout got
    // them; stdout holds at most part of one row more.
    const std::string written = readFile(image);
    ASSERT_GT(linesOf(written).size(), 2u);
    EXPECT_EQ(written.back(), '\n');
    EXPECT_EQ(out.compare(0, written.size(), written), 0);
    EXPECT_EQ(out.find('\n', written.size()), std::string::npos)
        << (out.size() - written.size()) << " bytes of stdout are not in the image";
}

}  // namespace
