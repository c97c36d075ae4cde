// dravo at a terminal (a pseudo-terminal here): Ctrl-C drops the line being
// typed or stops the running command and the session goes on; Tab completes
// command names, options, register names of the loaded map and file names;
// the history is kept in a file between sessions; a long command shows its
// progress bar and erases it; closing the terminal at the prompt ends the
// session as a hang-up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "tool_process.h"

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// How dravo sits on its terminal.
struct Seat {
    std::string errPath = "";  // where stderr goes instead of the terminal
    // dravo runs under a session leader that ignores SIGHUP and outlives
    // the terminal (as under a shell): the closed terminal's SIGHUP goes to
    // the leader, and dravo's read of it just ends. The leader exits with
    // dravo's exit code.
    bool underLeader = false;
};

// dravo -q run on a pseudo-terminal, typed at like a user would.
class Terminal {
public:
    Terminal(const std::string& history, const std::string& trace, const Seat& seat = {}) {
        std::vector<std::string> env =
            toolEnvironment({{"DRAVO_HISTORY", history}, {"BRELDRAVO_SIM_TRACE", trace}});
        std::vector<char*> envp;
        for (std::string& entry : env) envp.push_back(entry.data());
        envp.push_back(nullptr);
        char* const argv[] = {const_cast<char*>("dravo"), const_cast<char*>("-q"),
                              const_cast<char*>("run"), nullptr};
        pid_ = forkpty(&fd_, nullptr, nullptr, nullptr);
        if (pid_ != 0) return;
        if (seat.underLeader) {
            signal(SIGHUP, SIG_IGN);
            const pid_t tool = fork();
            if (tool > 0) {
                int status = 0;
                waitpid(tool, &status, 0);
                _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
            }
            signal(SIGHUP, SIG_DFL);
        }
        if (!seat.errPath.empty()) {
            const int err = open(seat.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (err < 0 || dup2(err, 2) < 0) _exit(126);
        }
        execve(DRAVO_PATH, argv, envp.data());
        _exit(127);
    }
    ~Terminal() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) ::close(fd_);
    }
    bool started() const { return pid_ > 0; }

    void type(const std::string& keys) { (void)!write(fd_, keys.data(), keys.size()); }
    void interrupt() { kill(pid_, SIGINT); }
    // The terminal's window closes: its master end goes away.
    void close() {
        ::close(fd_);
        fd_ = -1;
    }

    // Everything shown until text appears (or kPatience passes).
    std::string waitFor(const std::string& text) {
        const auto end = std::chrono::steady_clock::now() + kPatience;
        while (shown_.find(text, from_) == std::string::npos &&
               std::chrono::steady_clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            char chunk[4096];
            const ssize_t n = read(fd_, chunk, sizeof chunk);
            if (n <= 0) break;
            shown_.append(chunk, static_cast<size_t>(n));
        }
        const size_t at = shown_.find(text, from_);
        const std::string part = shown_.substr(
            from_, at == std::string::npos ? std::string::npos : at + text.size() - from_);
        if (at != std::string::npos) from_ = at + text.size();
        return part;
    }

    // The exit code, or -1 when the process has not ended within kPatience
    // (it is killed then).
    int exitCodeInTime() {
        if (!eventually([&] {
                siginfo_t info{};
                return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) ==
                           0 &&
                       info.si_pid == pid_;
            }))
            return -1;
        return exitCode();
    }

    int exitCode() {
        int status = 0;
        waitpid(pid_, &status, 0);
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    bool exited_ = false;
    std::string shown_;
    size_t from_ = 0;
};

TEST(Terminal, CtrlCDropsTheLineAndKeepsTheSession) {
    ScratchDir dir;
    Terminal t(dir.path() + "/history", dir.path() + "/trace");
    ASSERT_TRUE(t.started());
    t.waitFor("dravo> ");
    t.type("address 0x50\n");
    t.waitFor("dravo> ");
    t.type("set 0x10 1");
    t.waitFor("set 0x10 1");
    t.interrupt();
    t.waitFor("dravo> ");
    t.type("echo alive\n");
    EXPECT_THAT(t.waitFor("dravo> "), HasSubstr("alive"));
    t.type("quit\n");
    EXPECT_EQ(t.exitCode(), 0);
    // The dropped line sent nothing.
    EXPECT_THAT(readFile(dir.path() + "/trace"), Not(HasSubstr("exchange")));
}

TEST(Terminal, CtrlCStopsALongCommandAndReturnsToThePrompt) {
    ScratchDir dir;
    Terminal t(dir.path() + "/history", dir.path() + "/trace");
    ASSERT_TRUE(t.started());
    t.waitFor("dravo> ");
    t.type("address 0x50\n");
    t.waitFor("dravo> ");
    // 131072 exchanges, a word setup and a read a word: Ctrl-C once it has begun.
    t.type("-a 3 dump -w 0 0xffff\n");
    t.waitFor("dump -w 0 0xffff\r\n");
    ASSERT_TRUE(eventually([&] { return exchangesIn(dir.path() + "/trace") >= 2; }))
        << "the dump did not begin";
    t.interrupt();
    EXPECT_THAT(t.waitFor("dravo> "), HasSubstr("dravo dump: interrupted after "));
    t.type("hwaddr\n");
    EXPECT_THAT(t.waitFor("dravo> "), HasSubstr("sent hardware address 0xa0"));
    t.type("get 0\n");
    t.waitFor("dravo> ");
    t.type("quit\n");
    // No target answers at 0x50, so get failed: the session's exit code is
    // its worst command's; the Ctrl-C does not count.
    EXPECT_EQ(t.exitCode(), 1);
    // The session, its open board and its address outlived the Ctrl-C.
    const std::string trace = readFile(dir.path() + "/trace");
    EXPECT_THAT(trace, HasSubstr("VR_I2C_READ_BYTE value=0xa050 index=0x0000"));
    size_t opens = 0;
    for (size_t at = trace.find("\nopen "); at != std::string::npos;
         at = trace.find("\nopen ", at + 1))
        ++opens;
    EXPECT_EQ(opens, 1u);
}

// Closing the terminal's window at an idle prompt ends the session as a
// hang-up (128 + SIGHUP), whether its SIGHUP or the end of its input comes
// first, and without a word about results it could not write.
TEST(Terminal, ClosingTheTerminalAtThePromptIsAHangUp) {
    for (const bool underLeader : {false, true}) {
        SCOPED_TRACE(underLeader ? "under a session leader" : "as the session leader");
        ScratchDir dir;
        const std::string err = dir.path() + "/stderr";
        Terminal t(dir.path() + "/history", dir.path() + "/trace", Seat{err, underLeader});
        ASSERT_TRUE(t.started());
        t.waitFor("dravo> ");
        t.type("echo ready\n");
        t.waitFor("dravo> ");
        t.close();
        EXPECT_EQ(t.exitCodeInTime(), 129);
        EXPECT_THAT(readFile(err), Not(HasSubstr("cannot write")));
        EXPECT_THAT(readFile(err), HasSubstr("dravo run: interrupted at the terminal line 2"));
    }
}

TEST(Terminal, TabCompletesOptionsRegisterNamesAndFileNames) {
    ScratchDir dir;
    dir.write("regs.map", "STATUS 0x10 byte\nSTATUS.READY 7\n");
    Terminal t(dir.path() + "/history", dir.path() + "/trace");
    ASSERT_TRUE(t.started());
    t.waitFor("dravo> ");
    t.type("map " + dir.path() + "/reg\t\n");  // the map's file name
    EXPECT_THAT(t.waitFor("dravo> "), HasSubstr("regs.map"));
    // The names come from the map the session loaded: "wait --timeout 0s
    // STATUS.READY 0".
    t.type("wait --time\t0s STATUS.R\t0\n");
    EXPECT_THAT(t.waitFor("dravo> "),
                HasSubstr("STATUS.READY (bit 7 of byte register 0x0010): read 0x0 as expected"));
    t.type("quit\n");
    EXPECT_EQ(t.exitCode(), 0);
    EXPECT_THAT(readFile(dir.path() + "/trace"),
                HasSubstr("VR_I2C_READ_BYTE value=0xa003 index=0x0010"));
}

TEST(Terminal, TabCompletesCommandNamesAndTheHistoryOutlivesTheSession) {
    ScratchDir dir;
    const std::string history = dir.path() + "/history";
    {
        Terminal t(history, dir.path() + "/trace");
        ASSERT_TRUE(t.started());
        t.waitFor("dravo> ");
        t.type("ech\t");  // completes to "echo "
        t.type("first\n");
        EXPECT_THAT(t.waitFor("dravo> "), HasSubstr("first"));
        t.type("buffer to\t");  // the second word of a group
        t.type("0x40 1\n");
        t.waitFor("dravo> ");
        t.type("quit\n");
        EXPECT_EQ(t.exitCode(), 0);
    }
    EXPECT_THAT(readFile(dir.path() + "/trace"),
                HasSubstr("VR_I2C_WRITE_FROM_BUFFER value=0xa003 index=0x4001"));
    EXPECT_THAT(readFile(history), HasSubstr("first"));

    Terminal again(history, dir.path() + "/trace2");
    ASSERT_TRUE(again.started());
    again.waitFor("dravo> ");
    again.type("\x1b[A\x1b[A\x1b[A\n");  // up past quit and the buffer line: "echo first"
    EXPECT_THAT(again.waitFor("dravo> "), HasSubstr("first"));
    again.type("quit\n");
    EXPECT_EQ(again.exitCode(), 0);
}

// program draws its bar at once, redraws it in place and erases it before
// its result; off a terminal nothing of it shows (program_test.cpp).
TEST(Terminal, ProgramShowsItsProgressBarAndErasesIt) {
    ScratchDir dir;
    const std::string image = dir.write("image",
                                        "I2C target 0xa003 (hardware address 0xa0, device address "
                                        "0x03): byte registers 0x0010 to 0x0012\n"
                                        "0010: 11 22 33\n");
    Terminal t(dir.path() + "/history", dir.path() + "/trace");
    ASSERT_TRUE(t.started());
    t.waitFor("dravo> ");
    t.type("program --image " + image + "\n");
    const std::string shown = t.waitFor("dravo> ");
    EXPECT_THAT(shown, HasSubstr("\r[........................] 0 of 3 bytes"));
    // Each drawing starts at the line's start; the last is wiped out with
    // spaces before the result takes the line.
    EXPECT_THAT(shown, ContainsRegex("\r +\rprogrammed 3 registers of I2C target 0xa003 from "));
    t.type("quit\n");
    EXPECT_EQ(t.exitCode(), 0);
}

}  // namespace
