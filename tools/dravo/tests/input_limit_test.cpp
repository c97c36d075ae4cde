// Scripts, standard input and register maps are read with limits checked as
// the bytes arrive: a line of at most 1 MiB, a file of at most 16 MiB, no
// NUL byte. Endless inputs are refused, not read into memory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tool_process.h"

using ::testing::StartsWith;

namespace {

// Runs the dravo tool as a child process on inputs that are endless, just at a limit or just past
// it, and compares the exit code and the exact error text. Endless input comes from /dev/zero or
// from a FIFO that a writer thread keeps filling while the tool reads. The limit cases write real
// files into a ScratchDir and try both sides of the boundary. The last tests cover standard input
// that fails on reading and files that start with a byte order mark. The sizes are counted in
// units of this constant.
const size_t kMiB = 1024 * 1024;

// Shared by the script, stdin and map messages, so all three must word the limit alike. Each test
// adds its own prefix and ending.
const std::string kLineTooLong = "is longer than 1 MiB (1048576 bytes), the most a line may hold";

// A FIFO fed with one endless line ('x' without a line end) until its
// reader goes away, or 64 MiB at most.
class EndlessLine {
public:
    // SIGPIPE is ignored for the whole process: once the tool stops reading, write must return an
    // error instead of killing the test. The FIFO is made before the thread starts, so the
    // thread's open finds it.
    explicit EndlessLine(const ScratchDir& dir) : path_(dir.path() + "/endless") {
        std::signal(SIGPIPE, SIG_IGN);
        mkfifo(path_.c_str(), 0600);
        writer_ = std::thread([this] {
            // Opening a FIFO for writing blocks until a reader opens it. That is why this happens
            // in the thread and not in the constructor, which has to return before the tool can be
            // started.
            const int fd = open(path_.c_str(), O_WRONLY);
            if (fd < 0) return;
            const std::string chunk(65536, 'x');
            // 1024 chunks of 65536 bytes make the 64 MiB. The bound lets the thread finish, and
            // the join return, even if a tool read everything it was given.
            for (int i = 0; i < 1024; ++i)
                if (write(fd, chunk.data(), chunk.size()) < 0) break;
            close(fd);
        });
    }
    // Waits for the writer, which ends when the reader closes or the bound is reached. A test must
    // therefore run a tool that opens path(), or the thread stays in open and this join does not
    // return.
    ~EndlessLine() { writer_.join(); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::thread writer_;
};

TEST(InputLimit, EndlessInputsAreRefusedWithExitTwoNamingFileAndLine) {
    {
        const ToolRun run = runTool({{"-q", "run", "/dev/zero"}, {}, ""});
        EXPECT_EQ(run.exitCode, 2);
        // Zeros come without a line end, so the NUL has to be noticed before any line is complete.
        EXPECT_EQ(run.err, "dravo run: /dev/zero line 1 holds a NUL byte: not a script\n");
    }
    {
        ToolInput input{{"-q", "run"}, {}, ""};
        input.stdinPath = "/dev/zero";
        const ToolRun run = runTool(input);
        EXPECT_EQ(run.exitCode, 2);
        // Stdin gets two messages, the fault and then where reading stopped, while a script file
        // is refused as a whole with a single "not a script" line.
        EXPECT_EQ(run.err,
                  "stdin:1: the line holds a NUL byte\n"
                  "dravo run: stopped at stdin line 1: the rest is not read\n");
    }
    {
        ScratchDir dir;
        // Declared after dir, so it is destroyed first: the writer is joined before the scratch
        // directory that holds the FIFO goes away.
        EndlessLine endless(dir);
        ToolInput input{{"-q", "run"}, {}, ""};
        input.stdinPath = endless.path();
        const ToolRun run = runTool(input);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_THAT(run.err, StartsWith("stdin:1: the line " + kLineTooLong + "\n"));
    }
    {
        ScratchDir dir;
        EndlessLine endless(dir);
        const ToolRun run = runTool({{"-q", "run", endless.path()}, {}, ""});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err,
                  "dravo run: " + endless.path() + " line 1 " + kLineTooLong + ": not a script\n");
    }
    {
        ScratchDir dir;
        EndlessLine endless(dir);
        const ToolRun run = runTool({{"-q", "--map", endless.path(), "get", "0"}, {}, ""});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "dravo: " + endless.path() + ":1: the line " + kLineTooLong + "\n");
        // The map is read before the command runs, so the get behind it never reaches the board.
        EXPECT_TRUE(run.sentNothing());
    }
}

TEST(InputLimit, ALineOfOneMebibyteFitsAndOneByteMoreDoesNot) {
    ScratchDir dir;
    // The '#' counts towards the line and the line end does not: 1 + 1048575 bytes is exactly
    // 1048576. The echo after it shows that the script went on past the long line.
    const std::string fits = "#" + std::string(kMiB - 1, 'x') + "\necho ok\n";
    const std::string over = "echo ok\n#" + std::string(kMiB, 'x') + "\n";
    const ToolRun good = runTool({{"-q", "run", dir.write("fits.dravo", fits)}, {}, ""});
    EXPECT_EQ(good.exitCode, 0) << good.err;
    EXPECT_EQ(good.out, "ok\n");
    const std::string bad = dir.write("over.dravo", over);
    const ToolRun refused = runTool({{"-q", "run", bad}, {}, ""});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.out, "");  // checked before anything runs
    EXPECT_EQ(refused.err, "dravo run: " + bad + " line 2 " + kLineTooLong + ": not a script\n");
}

TEST(InputLimit, AScriptPastSixteenMebibytesIsRefusedAtTheLineThatPassesIt) {
    ScratchDir dir;
    // 16 lines of 1 MiB less a byte, with their line ends exactly 16 MiB; one
    // more line passes it.
    std::string text;
    // Each line takes 1 + 1048574 + 1 = 1048576 bytes with its line end, and stays under the line
    // limit, so only the file limit can be what refuses the longer script.
    for (int i = 0; i < 16; ++i) text += "#" + std::string(kMiB - 2, 'x') + "\n";
    const std::string exact = dir.write("exact.dravo", text + "");
    EXPECT_EQ(runTool({{"-q", "run", exact}, {}, ""}).exitCode, 0);
    const std::string big = dir.write("big.dravo", text + "echo no\n");
    const ToolRun run = runTool({{"-q", "run", big}, {}, ""});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "dravo run: " + big +
                           " line 17 takes the file past 16 MiB (16777216 bytes), the most a "
                           "file may hold: not a script\n");
}

TEST(InputLimit, StandardInputThatCannotBeReadIsExitTwo) {
    ToolInput closed{{"-q", "run"}, {}, ""};
    // With descriptor 0 closed, the first read fails with EBADF, which must not pass for an empty
    // script that succeeds.
    closed.stdinClosed = true;
    const ToolRun none = runTool(closed);
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_EQ(none.err, "dravo run: cannot read standard input: Bad file descriptor\n");

    ToolInput folder{{"-q", "run"}, {}, ""};
    // A directory can be opened for reading, but reading it fails with EISDIR, so this reaches the
    // read error and not an open error.
    folder.stdinPath = "/tmp";
    const ToolRun directory = runTool(folder);
    EXPECT_EQ(directory.exitCode, 2);
    EXPECT_EQ(directory.err, "dravo run: cannot read standard input: Is a directory\n");
}

TEST(InputEncoding, AUtf8ByteOrderMarkIsSkippedAndUtf16IsNamed) {
    ScratchDir dir;
    // The literal is split after \xBF because a hex escape takes every hex digit that follows, and
    // the 'e' of echo is one.
    const ToolRun bom = runTool({{"-q", "run",
                                  dir.write("bom.dravo",
                                            "\xEF\xBB\xBF"
                                            "echo ok\n")},
                                 {},
                                 ""});
    EXPECT_EQ(bom.exitCode, 0) << bom.err;
    EXPECT_EQ(bom.out, "ok\n");
    const std::string map = dir.write("bom.map",
                                      "\xEF\xBB\xBF"
                                      "CTRL 0x07 byte\n");
    const ToolRun named = runTool({{"-q", "--map", map, "get", "CTRL"}, {}, ""});
    EXPECT_EQ(named.exitCode, 0) << named.err;
    // Had the mark stayed part of the first name, CTRL would be unknown. The value is 0x00 because
    // no register image is given.
    EXPECT_EQ(named.out, "0x00\n");
    const ToolRun onStdin = runTool({{"-q", "run"},
                                     {},
                                     "\xEF\xBB\xBF"
                                     "echo ok\n"});
    EXPECT_EQ(onStdin.out, "ok\n");

    // The length 6 is needed: without it the string would end at the first NUL, after three bytes.
    const std::string withMark = dir.write("marked.dravo", std::string("\xFF\xFE"
                                                                       "e\0c\0",
                                                                       6));
    const ToolRun marked = runTool({{"-q", "run", withMark}, {}, ""});
    EXPECT_EQ(marked.exitCode, 2);
    // The text holds NUL bytes too, but the mark is reported first because it says what to do
    // about the file.
    EXPECT_EQ(marked.err, "dravo run: " + withMark +
                              " line 1 starts with a UTF-16 byte order mark: save the file as "
                              "UTF-8: not a script\n");
    // With no mark, the NUL after 'C' is what gives UTF-16 away. The explicit length 8 keeps the
    // NULs in the string.
    const std::string bare = dir.write("bare.map", std::string("C\0T\0R\0L\0", 8));
    const ToolRun utf16 = runTool({{"-q", "--map", bare, "get", "0"}, {}, ""});
    EXPECT_EQ(utf16.exitCode, 2);
    EXPECT_EQ(utf16.err, "dravo: " + bare +
                             ":1: the line holds a NUL byte: the file is UTF-16 text; save it as "
                             "UTF-8\n");
}

}  // namespace
