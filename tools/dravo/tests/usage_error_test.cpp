// Usage errors: exit code 2, a message naming the argument and its range,
// the command's synopsis, and nothing sent to the board.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tool_process.h"

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// One command line and the start of its complaint. args leaves out the program's name, which
// runTool puts in front, and message has no line end.
struct Call {
    std::vector<std::string> args;
    std::string message;  // the first line on stderr
};

// Test names show the command line.
void PrintTo(const Call& c, std::ostream* os) {
    // googletest finds this function through Call's namespace, so it must stay beside Call. Words
    // over 40 characters are cut: the DIR of 491 d's shows as 40 of them and "...".
    for (const std::string& arg : c.args)
        *os << (arg.size() > 40 ? arg.substr(0, 40) + "..." : arg) << ' ';
}

// The fixture needs no state, as runTool gives every run a scratch folder and a process of its
// own.
class UsageError : public ::testing::TestWithParam<Call> {};

// Each Call is a run of its own with no simulator settings and empty stdin, so what is refused is
// the command line itself.
TEST_P(UsageError, ExitsTwoNamingTheArgumentAndSendsNothing) {
    const Call& c = GetParam();
    const ToolRun run = runTool({c.args, {}, ""});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    // The added line end makes the whole first line count: a message that went on after the
    // expected text would fail.
    EXPECT_THAT(run.err, StartsWith(c.message + "\n"));
    EXPECT_THAT(run.err, HasSubstr("usage: dravo "));
    // An "open" line in the trace would fail this too, so the command line must be refused before
    // the device is opened.
    EXPECT_TRUE(run.sentNothing());
}

// Many values sit one step past their limit, so a limit moved by one shows up. The derived ones:
// from 0xfff0 up to 0xffff there are 0xffff - 0xfff0 + 1 = 16 registers, so 17 is refused; from
// 0xffff there is one, so two values are too many; a dump from 0x20 moves the lower bound of LAST
// to 0x20, so 0x1f fails. \Driver\BrelDravo.inf adds 21 characters to DIR, and 490 + 21 = 511, so
// 491 is the first length refused.
INSTANTIATE_TEST_SUITE_P(
    Dravo, UsageError,
    ::testing::Values(
        // A byte over 0xff, a word over 0xffff, a 32-bit word over 32 bits.
        Call{{"set", "0x10", "0x11", "0x100"},
             "dravo set: VALUE out of range: 0x100 (must be 0 to 0xff)"},
        Call{{"set", "-w", "0", "65536"},
             "dravo set: VALUE out of range: 65536 (must be 0 to 0xffff)"},
        Call{{"port", "set", "1", "256"},
             "dravo port set: VALUE out of range: 256 (must be 0 to 0xff)"},
        Call{{"buffer", "set", "0", "0x10000"},
             "dravo buffer set: WORD out of range: 0x10000 (must be 0 to 0xffff)"},
        Call{{"spi", "send", "0x100000000"},
             "dravo spi send: DWORD out of range: 0x100000000 (must be 0 to 0xffffffff)"},
        // Registers, ports and positions over their space.
        Call{{"get", "0x10000"}, "dravo get: REG out of range: 0x10000 (must be 0 to 0xffff)"},
        Call{{"dump", "0", "0x10000"},
             "dravo dump: LAST out of range: 0x10000 (must be 0 to 0xffff)"},
        Call{{"dump", "0x20", "0x1f"},
             "dravo dump: LAST out of range: 0x1f (must be 0x20 to 0xffff)"},
        Call{{"spi", "get", "0x1000"},
             "dravo spi get: REG out of range: 0x1000 (must be 0 to 0xfff)"},
        Call{{"port", "get", "0x10000"},
             "dravo port get: PORT out of range: 0x10000 (must be 0 to 0xffff)"},
        Call{{"buffer", "to-i2c", "0x100", "1"},
             "dravo buffer to-i2c: REG out of range: 0x100 (must be 0 to 0xff)"},
        Call{{"address", "0x100"}, "dravo address: DEV out of range: 0x100 (must be 0 to 0xff)"},
        Call{{"address", "3", "0x1a0"},
             "dravo address: HW out of range: 0x1a0 (must be 0 to 0xff)"},
        Call{{"-a", "256", "get", "0"}, "dravo: --address out of range: 256 (must be 0 to 0xff)"},
        // Negative, zero and absurd counts; runs past the last register.
        Call{{"get", "0", "-1"}, "dravo get: COUNT out of range: -1 (must be 1 to 65536)"},
        Call{{"get", "0", "0"}, "dravo get: COUNT out of range: 0 (must be 1 to 65536)"},
        Call{{"buffer", "get", "0", "99999999999999999999999"},
             "dravo buffer get: COUNT out of range: 99999999999999999999999 (must be 1 to 65536)"},
        Call{{"get", "0xfff0", "17"},
             "dravo get: COUNT out of range: 17 (must be 1 to 16, from REG 0xfff0 up to 0xffff)"},
        Call{{"set", "0xffff", "1", "2"},
             "dravo set: 2 values from REG 0xffff run past 0xffff (at most 1)"},
        Call{{"buffer", "from-i2c", "0", "257"},
             "dravo buffer from-i2c: COUNT out of range: 257 (must be 1 to 256)"},
        // Words that are not numbers, missing and extra words, unknown names.
        Call{{"port", "get", "12z"},
             "dravo port get: PORT is not a number: '12z' (decimal, or hex with 0x)"},
        Call{{"get", "0x"}, "dravo get: REG is not a number: '0x' (decimal, or hex with 0x)"},
        Call{{"set", "0x10"}, "dravo set: missing VALUE"},
        Call{{"spi", "get", "1", "2"}, "dravo spi get: unexpected argument '2'"},
        Call{{"get", "-z", "1"}, "dravo get: unknown option -z"},
        Call{{"get", "1", "--json"},
             "dravo get: option --json goes before the command: dravo --json get ..."},
        Call{{"spi", "put", "1"}, "dravo spi: unknown spi command 'put'"},
        Call{{"install", "--force", "--loader", "/kit"},
             "dravo install: --force and --loader do not go together"},
        Call{{"install", std::string(491, 'd')},
             "dravo install: DIR is 491 characters long (at most 490, so that "
             "DIR\\Driver\\BrelDravo.inf fits 511)"},
        Call{{"--frob", "get", "0"}, "dravo: unknown option --frob (see 'dravo --help')"},
        // An option of the whole invocation after the command names its value.
        Call{{"get", "1", "-a", "0x50"},
             "dravo get: option -a goes before the command: dravo -a DEV get ..."},
        Call{{"get", "1", "--hw=0xa2"},
             "dravo get: option --hw goes before the command: dravo --hw HW get ..."},
        // Before the register, so that its value is not taken for a register name.
        Call{{"get", "--map", "regs.map", "0x10"},
             "dravo get: option --map goes before the command: dravo --map FILE get ..."},
        Call{{"set", "--json", "CTRL", "1"},
             "dravo set: option --json goes before the command: dravo --json set ..."},
        // The last register leaves room for one.
        Call{{"get", "0xffff", "2"},
             "dravo get: COUNT out of range: 2 (REG 0xffff is the last one, so COUNT can only be "
             "1)"},
        // Bundled short options: each letter is checked.
        Call{{"-qz", "get", "0"}, "dravo: unknown option -z in -qz (see 'dravo --help')"},
        Call{{"-qa", "0x100", "get", "0"},
             "dravo: --address out of range: 0x100 (must be 0 to 0xff)"},
        Call{{"-q", "-a"}, "dravo: missing the value of -a"},
        Call{{"set", "-m"}, "dravo set: missing the value of -m"},
        Call{{"set", "-m", "0x100", "0x10", "1"},
             "dravo set: MASK out of range: 0x100 (must be 0 to 0xff)"},
        Call{{"expect", "0x10"}, "dravo expect: missing VALUE"},
        Call{{"detect", "0x20", "0x10"},
             "dravo detect: LAST out of range: 0x10 (must be 0x20 to 0xff)"},
        Call{{"quit", "now"}, "dravo quit: unexpected argument 'now'"}));

// The whole of stderr is compared here: an unknown command has no synopsis to show, so one line
// pointing to the help is all that is printed.
TEST(UsageErrorOfCommand, UnknownCommandPointsToTheOverview) {
    const ToolRun run = runTool({{"frob"}, {}, ""});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "dravo: unknown command 'frob' (see 'dravo --help')\n");
    EXPECT_TRUE(run.sentNothing());
}

TEST(Conventions, BundledOptionsAndTheEndOfOptions) {
    // -qa 0x50, -qa0x50 and -q -a 0x50 are the same.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-qa", "0x50", "get", "0"},
          {"-qa0x50", "get", "0"},
          {"-q", "--address=0x50", "get", "0"}}) {
        const ToolRun run = runTool({args, {}, ""});
        // 1 and not 2: the options were understood and the read itself failed. The target in the
        // message shows that the value arrived, as hardware address 0xa0 and device address 0x50
        // make 0xa050.
        EXPECT_EQ(run.exitCode, 1) << args[0];
        // Position 0 means the message starts with this text; npos, when it is missing, fails as
        // well.
        EXPECT_EQ(run.err.find("dravo get: Dravo_ReadI2C failed reading byte register 0x0000 of "
                               "I2C target 0xa050"),
                  0u)
            << args[0] << run.err;
    }
    // After --, a word that looks like an option is an argument.
    const ToolRun echo = runTool({{"-q", "--", "echo", "--", "-x", "-1"}, {}, ""});
    EXPECT_EQ(echo.exitCode, 0) << echo.err;
    EXPECT_EQ(echo.out, "-x -1\n");
    // -kx is -k and -x together: -k goes on after the unknown frob, so echo still runs, and -x
    // prints each line after "dravo> " before its output. The exit code still tells of the
    // failure.
    const ToolRun bundled = runTool({{"-q", "run", "-kx"}, {}, "frob\necho on\n"});
    EXPECT_EQ(bundled.exitCode, 2);
    EXPECT_EQ(bundled.out, "dravo> frob\ndravo> echo on\non\n");
    const ToolRun version = runTool({{"-V"}, {}, ""});
    EXPECT_EQ(version.exitCode, 0);
    // The two spellings are compared with each other, so a new version number needs no change
    // here.
    EXPECT_EQ(version.out, runTool({{"--version"}, {}, ""}).out);
    EXPECT_THAT(version.out, ::testing::StartsWith("dravo "));
}

}  // namespace
