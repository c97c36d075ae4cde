// Each subcommand's main path: what it prints, its exit code, and exactly
// what it sent to the simulated board.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tool_process.h"

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Byte registers 0x10.. hold "ABC", word registers 0x20.. 0x1234 0xbeef.
const char kImage[] =
    "I2C target 0xa003 (hardware address 0xa0, device address 0x03): byte registers 0x0010 to "
    "0x0012\n"
    "       0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n"
    "0010: 41 42 43                                           ABC\n"
    "I2C target 0xa003 (hardware address 0xa0, device address 0x03): word registers 0x0020 to "
    "0x0021\n"
    "       0,8  1,9  2,a  3,b  4,c  5,d  6,e  7,f\n"
    "0020: 1234 beef\n";

// One row of the table-driven test: the arguments after -q, the exact stdout and the requests
// expected on the wire in order. An empty out means that the command must print nothing, and an
// empty exchanges list means that it must send nothing, so neither is a wildcard.
struct Case {
    std::vector<std::string> args;
    std::string out;
    std::vector<std::string> exchanges;
};

// Test names show the command line.
void PrintTo(const Case& c, std::ostream* os) {
    // GoogleTest finds this overload through the namespace of Case. An argument longer than 40
    // characters is cut to its first 40 plus "...", so one long value cannot swamp the printed
    // parameter; an argument of exactly 40 characters is shown whole.
    for (const std::string& arg : c.args)
        *os << (arg.size() > 40 ? arg.substr(0, 40) + "..." : arg) << ' ';
}

// The fixture carries no state of its own. A case must therefore not count on registers, an open
// board or files left by another case.
class Subcommand : public ::testing::TestWithParam<Case> {};

// Runs one row of the table below. Exit code, stdout, stderr and exchanges are checked separately
// with EXPECT, so a single failure still shows how the other three came out.
TEST_P(Subcommand, PrintsItsResultAndSendsItsRequests) {
    ScratchDir dir;
    const Case& c = GetParam();
    // The global -q has to come before the subcommand's own arguments. It hides the library's
    // connection lines, which is what lets the check below demand an empty stderr.
    std::vector<std::string> args = {"-q"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Every case gets the same image, also those that read no register. Its byte registers 0x10 to
    // 0x12 give the "0x41 0x42 0x43" of the get case, and its word registers 0x20 and 0x21 give
    // the "0x1234 0xbeef" of get -w.
    const ToolRun run = runTool({args, {{"BRELDRAVO_SIM_IMAGE", dir.write("image", kImage)}}, ""});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    // Matches number, order and full text, so an extra, repeated or swapped request fails the case
    // even when the printed result is right.
    EXPECT_THAT(run.exchanges, ElementsAreArray(c.exchanges));
}

// The expected texts pin how arguments are packed. Hardware address 0xa0 and device address 3 make
// value 0xa003, but a byte write puts the data in the low byte: 0x55 gives 0xa055. Words come back
// low byte first, so 0x1234 is [34 12]. The I2C buffer commands put the register in the index's
// high byte and the count in its low byte: 0x10 and 3 give 0x1003, while 0x40 and 256 give 0x4000,
// a full 256 being sent as 0. spi send splits 0x12345678 into value 0x5678 and index 0x1234.
INSTANTIATE_TEST_SUITE_P(
    Dravo, Subcommand,
    ::testing::Values(
        Case{{"get", "0x10", "3"},
             "0x41 0x42 0x43\n",
             {"VR_I2C_READ_BYTE value=0xa003 index=0x0010 read-back=1 -> ok [41]",
              "VR_I2C_READ_BYTE value=0xa003 index=0x0011 read-back=1 -> ok [42]",
              "VR_I2C_READ_BYTE value=0xa003 index=0x0012 read-back=1 -> ok [43]"}},
        Case{{"get", "16"},
             "0x41\n",
             {"VR_I2C_READ_BYTE value=0xa003 index=0x0010 read-back=1 -> ok [41]"}},
        Case{{"get", "-w", "0x20", "2"},
             "0x1234 0xbeef\n",
             // One library call a word, each with its word setup.
             {"VR_I2C_WORD_SETUP value=0xa003 index=0x0000 read-back=1 -> ok [00]",
              "VR_I2C_READ_WORD value=0xa003 index=0x0020 read-back=2 -> ok [34 12]",
              "VR_I2C_WORD_SETUP value=0xa003 index=0x0000 read-back=1 -> ok [00]",
              "VR_I2C_READ_WORD value=0xa003 index=0x0021 read-back=2 -> ok [ef be]"}},
        Case{{"set", "0x10", "0x55", "7"},
             "",
             {"VR_I2C_WORD_SETUP value=0xa003 index=0x0000 read-back=0 -> ok []",
              "VR_I2C_WRITE_BYTE value=0xa055 index=0x0010 read-back=1 -> ok [00]",
              "VR_I2C_WRITE_BYTE value=0xa007 index=0x0011 read-back=1 -> ok [00]"}},
        Case{{"set", "--word", "0xffff", "0xabcd"},
             "",
             {"VR_I2C_WORD_SETUP value=0xa003 index=0x0000 read-back=0 -> ok []",
              "VR_I2C_WRITE_WORD value=0xabcd index=0xffff read-back=0 -> ok []"}},
        Case{{"address", "0x50", "0xa2"},
             "I2C address word 0xa250 (hardware address 0xa2, device address 0x50)\n",
             {}},
        Case{{"-a", "0x50", "--hw", "0xa2", "hwaddr"},
             "sent hardware address 0xa2\n",
             {"VR_SET_I2C_HW_ADDRESS value=0x00a2 index=0x0000 read-back=1 -> ok [00]"}},
        Case{{"hwaddr"},
             "sent hardware address 0xa0\n",
             {"VR_SET_I2C_HW_ADDRESS value=0x00a0 index=0x0000 read-back=1 -> ok [00]"}},
        Case{{"port", "set", "0x20", "0x5a"},
             "",
             {"VR_PORT_WRITE value=0x005a index=0x0020 read-back=1 -> ok [00]"}},
        Case{{"port", "get", "65535"},
             "0x00\n",
             {"VR_PORT_READ value=0x0000 index=0xffff read-back=1 -> ok [00]"}},
        Case{{"buffer", "set", "0xfffe", "1", "0x8000"},
             "",
             {"VR_BUFFER_WRITE_WORD value=0x0001 index=0xfffe read-back=1 -> ok [00]",
              "VR_BUFFER_WRITE_WORD value=0x8000 index=0xffff read-back=1 -> ok [00]"}},
        Case{{"buffer", "get", "0x10", "2"},
             "0x0000 0x0000\n",
             {"VR_BUFFER_READ_WORD value=0x0000 index=0x0010 read-back=2 -> ok [00 00]",
              "VR_BUFFER_READ_WORD value=0x0000 index=0x0011 read-back=2 -> ok [00 00]"}},
        Case{{"buffer", "to-i2c", "0x40", "256"},
             "",
             {"VR_I2C_WRITE_FROM_BUFFER value=0xa003 index=0x4000 read-back=1 -> ok [00]"}},
        Case{{"buffer", "from-i2c", "0x10", "3"},
             "",
             {"VR_I2C_READ_TO_BUFFER value=0xa003 index=0x1003 read-back=1 -> ok [00]"}},
        Case{{"spi", "send", "0x12345678"},
             "",
             {"VR_SPI_WRITE_DWORD value=0x5678 index=0x1234 read-back=1 -> ok [00]"}},
        Case{{"spi", "get", "0xfff"},
             "0x00000000\n",
             {"VR_SPI_READ_DWORD value=0xfffe index=0x0000 read-back=4 -> ok [00 00 00 00]"}},
        Case{{"echo", "bring-up", "done"}, "bring-up done\n", {}}));

// Stdout carries results only: the library's lines go to stderr.
TEST(Open, ShowsTheLibraryLinesOnStderrThenThePathAndClosesAtExit) {
    // Run without -q, because the library's own lines are what this test looks at.
    const ToolRun run = runTool({{"open"}, {}, ""});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = linesOf(run.err);
    // An ASSERT, since lines[0] and lines[1] are indexed below and a shorter stderr must end the
    // test first.
    ASSERT_EQ(lines.size(), 2u) << run.err;
    ASSERT_THAT(lines[0], StartsWith("Attempting to open \\\\?\\usb#"));
    // The path is cut out of the first line rather than written down here. The checks that follow
    // then prove that the second line, stdout and the trace all name the same device.
    const std::string path = lines[0].substr(std::string("Attempting to open ").size());
    EXPECT_EQ(lines[1], "DeviceName = (" + path + ")");
    EXPECT_EQ(run.out, "opened " + path + "\n");
    // No close command was given, so the second entry shows that the tool closes the board by
    // itself at exit. The exact list also rules out any exchange in between.
    EXPECT_THAT(run.trace, ElementsAre("open " + path + " -> ok", "close -> ok"));
}

// Closing when nothing is open counts as success: exit code 0 and a plain message on stdout, with
// no open attempted just to have something to close.
TEST(Close, WithoutAnOpenBoardSaysSoAndSendsNothing) {
    const ToolRun run = runTool({{"close"}, {}, ""});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "no board was open\n");
    EXPECT_TRUE(run.sentNothing());
}

// The range starts and ends inside a row, so it covers three rows: 0x0e and 0x0f at the end of the
// first, all of 0x10, then 0x20 and 0x21. Cells outside the range stay blank in the hex and the
// text column, while registers the image leaves out print as 00. Register 0x20 reads 00 too,
// because the image gives it a value as a word register and the two kinds are kept apart.
TEST(Dump, PrintsTheByteTableWithBlankCellsOutsideTheRange) {
    ScratchDir dir;
    const ToolRun run = runTool({{"-q", "dump", "0x0e", "0x21"},
                                 {{"BRELDRAVO_SIM_IMAGE", dir.write("image", kImage)}},
                                 ""});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "I2C target 0xa003 (hardware address 0xa0, device address 0x03): byte registers "
              "0x000e to 0x0021\n"
              "       0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n"
              "0000:                                           00 00                  ..\n"
              "0010: 41 42 43 00 00 00 00 00 00 00 00 00 00 00 00 00    ABC.............\n"
              "0020: 00 00                                              ..\n");
    // Both ends are included: 0x21 - 0x0e + 1 = 33 - 14 + 1 = 20 reads, one for each byte
    // register.
    EXPECT_EQ(run.exchanges.size(), 0x21u - 0x0eu + 1);
}

// Rows start at multiples of 8, so 0x1f is the last cell of row 0x18 and 0x28 the first of row
// 0x28. The range 0x1f to 0x28 holds ten words, hence the twenty exchanges expected below.
TEST(Dump, PrintsWordRegistersEightARow) {
    ScratchDir dir;
    const ToolRun run = runTool({{"-q", "dump", "-w", "0x1f", "0x28"},
                                 {{"BRELDRAVO_SIM_IMAGE", dir.write("image", kImage)}},
                                 ""});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "I2C target 0xa003 (hardware address 0xa0, device address 0x03): word registers "
              "0x001f to 0x0028\n"
              "       0,8  1,9  2,a  3,b  4,c  5,d  6,e  7,f\n"
              "0018:                                    0000\n"
              "0020: 1234 beef 0000 0000 0000 0000 0000 0000\n"
              "0028: 0000\n");
    // One library call a word: its word setup, then its read.
    ASSERT_EQ(run.exchanges.size(), 2u * 10u);
    // Steps over setup and read pairs. The size check above has to be an ASSERT, because i + 1 is
    // in range only when the count is even.
    for (size_t i = 0; i < run.exchanges.size(); i += 2) {
        EXPECT_THAT(run.exchanges[i], StartsWith("VR_I2C_WORD_SETUP"));
        EXPECT_THAT(run.exchanges[i + 1], StartsWith("VR_I2C_READ_WORD"));
    }
}

TEST(Dump, WithoutArgumentsCoversTheFirst256Registers) {
    const ToolRun run = runTool({{"-q", "dump"}, {}, ""});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = linesOf(run.out);
    // Two heading lines and sixteen rows of sixteen registers. It is an ASSERT because the first
    // and last lines are used below.
    ASSERT_EQ(lines.size(), 2u + 16u);
    EXPECT_THAT(lines[0], HasSubstr("byte registers 0x0000 to 0x00ff"));
    EXPECT_THAT(lines.back(), StartsWith("00f0: 00"));
    EXPECT_EQ(run.exchanges.size(), 256u);
}

// The library joins baseDir and "\Driver\<inf>" as given.
TEST(Install, ForceInstallsTheBoardDriverFromTheFolder) {
    // The folder is given with a forward slash and the rest is joined with backslashes, so the
    // simulator's variable must spell the path in the same mixed form,
    // "/kit\Driver\BrelDravo.inf".
    const ToolRun run = runTool({{"install", "--force", "/kit"},
                                 {{"BRELDRAVO_SIM_PLACED_INF", "/kit\\Driver\\BrelDravo.inf"}},
                                 ""});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "installed /kit\\Driver\\BrelDravo.inf\n");
    // The single entry shows that --force goes straight to the installation, without the interface
    // scan that a plain install traces when the board is absent.
    EXPECT_THAT(run.trace, ElementsAre("install-inf /kit\\Driver\\BrelDravo.inf -> ok"));
}

TEST(Install, LoaderInstallsTarnelAndTheLibraryShowsTheNextSteps) {
    // The variable holds two paths separated by a semicolon, and the one that matters comes
    // second, so the whole list has to be searched.
    const ToolRun run = runTool({{"install", "--loader", "/kit"},
                                 {{"BRELDRAVO_SIM_PLACED_INF", "/x;/kit\\Driver\\Tarnel.inf"}},
                                 ""});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "installed /kit\\Driver\\Tarnel.inf; reset or reconnect the board, then download its "
              "firmware\n");
    ASSERT_EQ(run.trace.size(), 2u);
    EXPECT_EQ(run.trace[0], "install-inf /kit\\Driver\\Tarnel.inf -> ok");
    // The library's message box appears as a trace entry after the installation. Only its start is
    // compared, which leaves the rest of the wording free.
    EXPECT_THAT(run.trace[1], StartsWith("message-box \"Driver Install\": Please RESET"));
}

// The same command is run twice with the simulated board as the only difference: first known, then
// absent.
TEST(Install, IfNeededInstallsOnlyWhenNoBoardInterfaceIsKnown) {
    const std::map<std::string, std::string> placed = {
        {"BRELDRAVO_SIM_PLACED_INF", "/kit\\Driver\\BrelDravo.inf"}};
    const ToolRun known = runTool({{"install", "/kit"}, placed, ""});
    EXPECT_EQ(known.exitCode, 0) << known.err;
    // Exit code 0 and this text do not tell whether anything was installed, so the empty trace
    // below is what proves that a known board leaves the driver alone.
    EXPECT_THAT(known.out,
                StartsWith("scan done: /kit\\Driver\\BrelDravo.inf is installed only if"));
    EXPECT_TRUE(known.trace.empty());

    // A copy, so that the second run keeps the placed driver file and differs from the first by
    // one variable.
    std::map<std::string, std::string> absent = placed;
    absent["BRELDRAVO_SIM_BOARD"] = "absent";
    const ToolRun unknown = runTool({{"install", "/kit"}, absent, ""});
    EXPECT_EQ(unknown.exitCode, 0) << unknown.err;
    // Order matters here: the scan has to report that no interface is present before the driver is
    // installed. The scan line is matched by its two ends only.
    EXPECT_THAT(unknown.trace,
                ElementsAre(AllOf(StartsWith("scan {00873fe0-61a9-11d2-ab5f-01c"),
                                  EndsWith("} -> no board interface present (error 259)")),
                            "install-inf /kit\\Driver\\BrelDravo.inf -> ok"));
}

// A new command has to be added to this list by hand, as nothing here reads the tool's own command
// table.
TEST(Help, EveryCommandHasItsOwnHelpAndSendsNothing) {
    const std::vector<std::vector<std::string>> asks = {{"open", "--help"},
                                                        {"close", "-h"},
                                                        {"address", "--help"},
                                                        {"hwaddr", "--help"},
                                                        {"get", "--help"},
                                                        {"set", "--help"},
                                                        {"dump", "--help"},
                                                        {"port", "get", "--help"},
                                                        {"port", "set", "--help"},
                                                        {"buffer", "get", "--help"},
                                                        {"buffer", "set", "--help"},
                                                        {"buffer", "to-i2c", "--help"},
                                                        {"buffer", "from-i2c", "--help"},
                                                        {"spi", "send", "--help"},
                                                        {"spi", "get", "--help"},
                                                        {"install", "--help"},
                                                        {"run", "--help"},
                                                        {"echo", "--help"},
                                                        {"help", "--help"},
                                                        {"expect", "--help"},
                                                        {"verify", "-h"},
                                                        {"detect", "--help"},
                                                        {"wait", "--help"},
                                                        {"program", "--help"},
                                                        {"sleep", "--help"},
                                                        {"quit", "--help"},
                                                        {"exit", "--help"},
                                                        {"map", "--help"}};
    for (const auto& ask : asks) {
        std::string name = ask[0];
        // Three words mean a group command, so {"port", "get", "--help"} is looked up as "port
        // get"; with two words the first one is the whole name.
        if (ask.size() == 3) name += " " + ask[1];
        const ToolRun run = runTool({ask, {}, ""});
        EXPECT_EQ(run.exitCode, 0) << name;
        EXPECT_THAT(run.out, StartsWith("usage: dravo " + name)) << name;
        // The example runs the command itself: from the shell, or at the
        // prompt for the commands only a session has (verify shows expect).
        const std::string shown = name == "verify" ? "expect" : name;
        // Both forms begin with a newline, so the example must start a line of its own and cannot
        // be matched inside the usage text.
        EXPECT_THAT(run.out, ::testing::AnyOf(HasSubstr("\nexample: dravo " + shown),
                                              HasSubstr("\nsession example: " + shown)))
            << name;
        EXPECT_TRUE(run.sentNothing()) << name;
    }
}

// Help that was asked for exits with 0 and goes to stdout. The bare call at the end prints its
// usage to stderr and exits with 2, so a script that forgot the command notices.
TEST(Help, GroupsAndTheOverviewListTheirCommands) {
    const ToolRun group = runTool({{"help", "port"}, {}, ""});
    EXPECT_EQ(group.exitCode, 0);
    EXPECT_THAT(group.out, HasSubstr("usage: dravo port get PORT"));
    EXPECT_THAT(group.out, HasSubstr("usage: dravo port set PORT VALUE"));

    const ToolRun overview = runTool({{"--help"}, {}, ""});
    EXPECT_EQ(overview.exitCode, 0);
    // A sample of synopses, not the full list: a command missing from it can vanish from the
    // overview without failing this test.
    for (const char* synopsis :
         {"get [-w] REG [COUNT]", "buffer to-i2c [-f] REG COUNT", "spi get REG",
          "install [--force | --loader] DIR", "run [-k] [-x] [FILE]",
          "set [-w] [-m MASK] [-r] REG VALUE...", "expect [-w] REG VALUE [MASK]",
          "detect [FIRST [LAST]]", "sleep DURATION"})
        EXPECT_THAT(overview.out, HasSubstr(synopsis));

    // No command at all is a usage error; the overview goes to stderr.
    const ToolRun bare = runTool({{}, {}, ""});
    EXPECT_EQ(bare.exitCode, 2);
    EXPECT_EQ(bare.out, "");
    EXPECT_THAT(bare.err, StartsWith("usage: dravo [OPTIONS] COMMAND [ARGS]"));

    const ToolRun version = runTool({{"--version"}, {}, ""});
    EXPECT_EQ(version.exitCode, 0);
    // Only the prefix is compared, so a new version number does not break the test.
    EXPECT_THAT(version.out, StartsWith("dravo "));
}

}  // namespace
