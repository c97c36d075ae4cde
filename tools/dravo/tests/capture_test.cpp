// The library's connection lines are caught while the board opens, into a
// temporary file, or through a pipe when no file can be written; when
// nothing can catch them they go straight to stderr and dravo says that the
// device path is unknown. They never reach stdout and are never lost.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tool_process.h"

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

struct Limited {
    int exitCode;
    std::string out;
    std::string err;
};

std::string drain(int fd) {
    std::string text;
    char chunk[4096];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(n));
    close(fd);
    return text;
}

const int kNoLimit = -1;
const bool kStdoutClosed = true;

// dravo with one resource limit (or kNoLimit), stdout and stderr on pipes (a
// file limit would stop writes to files) or stdout closed, SIGXFSZ ignored
// as by a shell's trap '' XFSZ.
Limited runLimited(std::vector<std::string> args, const std::map<std::string, std::string>& env,
                   int resource, rlim_t limit, bool closeStdout = false) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return {-1, "", "no pipe"};
    std::vector<std::string> environment = toolEnvironment(env);
    args.insert(args.begin(), DRAVO_PATH);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(out[1]);
        close(err[0]);
        close(err[1]);
        if (closeStdout) close(1);
        // Nothing inherited beyond stderr (a test runner's descriptors), so
        // that a descriptor limit counts the tool's own.
        for (int fd = 3; fd < 1024; ++fd) close(fd);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit bound{limit, limit};
        if (resource != kNoLimit) setrlimit(resource, &bound);
        std::vector<char*> argv, envp;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        execve(DRAVO_PATH, argv.data(), envp.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    Limited run{-1, drain(out[0]), drain(err[0])};
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

const char kAttempt[] = "Attempting to open \\\\?\\usb#vid_0b1a&pid_d7a0#breldravo-simulator";

TEST(ConnectionLines, ThroughAPipeWhenNoFileCanBeWritten) {
    // ulimit -f 0: the temporary file takes no byte.
    const Limited run = runLimited({"open"}, {}, RLIMIT_FSIZE, 0);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.err, StartsWith(kAttempt));
    EXPECT_THAT(run.err, HasSubstr("\nDeviceName = ("));
    EXPECT_THAT(run.out, StartsWith("opened \\\\?\\usb#vid_0b1a&pid_d7a0#breldravo-simulator"));

    const Limited absent =
        runLimited({"open"}, {{"BRELDRAVO_SIM_BOARD", "absent"}}, RLIMIT_FSIZE, 0);
    EXPECT_EQ(absent.exitCode, 1);
    EXPECT_EQ(absent.out, "");
    EXPECT_THAT(absent.err, StartsWith("Failed to open () = 259\ndravo open: no board opened "
                                       "(Dravo_OpenUsbDevice failed); the library said: Failed to "
                                       "open () = 259\n"));
}

TEST(ConnectionLines, StraightToStderrWhenNothingCanCatchThem) {
    // Four descriptors: stdin, stdout, stderr and the saved stdout; no file
    // and no pipe can be made.
    if (!testWrapper().empty())
        GTEST_SKIP() << "a descriptor limit does not reach the tool under " << testWrapper();
    const Limited run = runLimited({"open"}, {}, RLIMIT_NOFILE, 4);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.err, StartsWith(kAttempt));
    EXPECT_EQ(run.out,
              "opened a board; the device path is unknown (the library's lines could not be "
              "caught)\n");
#ifndef __SANITIZE_ADDRESS__
    // (The sanitizers' own checks need descriptors of their own.)
    const Limited json = runLimited({"--json", "open"}, {}, RLIMIT_NOFILE, 4);
    EXPECT_THAT(json.out, StartsWith("{\"command\":\"open\",\"ok\":true,\"device\":null,"));
#endif
}

TEST(ConnectionLines, ReachStderrWithStdoutClosed) {
    // open >&- with no board: the library's line and the failure, no empty line.
    const Limited absent =
        runLimited({"open"}, {{"BRELDRAVO_SIM_BOARD", "absent"}}, kNoLimit, 0, kStdoutClosed);
    EXPECT_EQ(absent.exitCode, 1);
    EXPECT_THAT(absent.err, StartsWith("Failed to open () = 259\ndravo open: no board opened"));
    EXPECT_THAT(absent.err, Not(HasSubstr("\n\n")));
    // With a board the lines are caught as ever; the result has nowhere to go.
    const Limited present = runLimited({"open"}, {}, kNoLimit, 0, kStdoutClosed);
    EXPECT_EQ(present.exitCode, 1);
    EXPECT_THAT(present.err, StartsWith(kAttempt));
    EXPECT_THAT(present.err,
                HasSubstr("dravo: cannot write the results to standard output: Bad file "
                          "descriptor\n"));
}

}  // namespace
