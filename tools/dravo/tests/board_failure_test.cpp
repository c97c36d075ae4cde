// The board refused or is not there: exit code 1, the failed operation and a
// hint on stderr, and output that starts on a fresh line after the
// library's unterminated failure line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tool_process.h"

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Runs the tool against a simulated board and checks the exit code, both output streams and the
// recorded exchanges. Each runTool call takes the arguments, the environment and the standard
// input, in that order; environment variables make the board absent or make a chosen exchange
// fail. The stderr checks pin the wording that names the failed library call, and the exchange
// lists show how far the tool got before it stopped.
const std::map<std::string, std::string> kNoBoard = {{"BRELDRAVO_SIM_BOARD", "absent"}};

TEST(NoBoard, OpenFailsWithTheLibraryLineEndedAndAHint) {
    const ToolRun run = runTool({{"get", "0x10"}, kNoBoard, ""});
    EXPECT_EQ(run.exitCode, 1);
    // The library's line goes to stderr; it has no line end, the tool ends it.
    EXPECT_EQ(run.out, "");
    // Compared whole, since the library's text has to appear twice: once as its own line and once
    // quoted in the tool's message.
    EXPECT_EQ(
        run.err,
        "Failed to open () = 259\n"
        "dravo get: no board opened (Dravo_OpenUsbDevice failed); the library said: Failed to "
        "open () = 259\n"
        "hint: check that the board is plugged in and powered and that its driver is installed "
        "(see 'dravo install --help')\n");
    // Opening fails before a request goes out, so there is no exchange to record.
    EXPECT_TRUE(run.exchanges.empty());
}

TEST(NoBoard, QuietStillNamesWhatTheLibrarySaid) {
    const ToolRun run = runTool({{"-q", "open"}, kNoBoard, ""});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    // With -q the library's own line is not shown, so stderr starts with the tool's message and
    // the quoted part is all that gives the reason.
    EXPECT_THAT(run.err, StartsWith("dravo open: no board opened (Dravo_OpenUsbDevice failed); the "
                                    "library said: Failed to open () = 259\n"));
}

TEST(NoBoard, TheNextOutputOfASessionStartsOnAFreshLine) {
    // -k lets the session go on after the failed open, so the echo on the second line still runs.
    const ToolRun run = runTool({{"run", "-k"}, kNoBoard, "open\necho next\n"});
    // The later success of echo does not clear the failure: the session ends with the worst code.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "next\n");
    // In a session the message begins with the input's name and line number, stdin:1, where a
    // single command has 'dravo'.
    EXPECT_THAT(run.err, StartsWith("Failed to open () = 259\nstdin:1: open: no board opened"));
}

TEST(RefusingTarget, NamesTheCallTheRegistersAndTheAddress) {
    const ToolRun run = runTool({{"-q", "-a", "0x50", "get", "0x10", "2"}, {}, ""});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    // The target number holds the hardware address in its high byte and the device address in its
    // low byte: 0xa0 and 0x50 give 0xa050.
    EXPECT_EQ(
        run.err,
        "dravo get: Dravo_ReadI2C failed reading byte register 0x0010 of I2C target 0xa050\n"
        "hint: check that an I2C target answers at device address 0x50 behind hardware address "
        "0xa0 (choose others with -a DEV and --hw HW before the command; 'dravo detect' lists "
        "the targets)\n");
    // The library stops at the first refused request.
    EXPECT_THAT(
        run.exchanges,
        ElementsAre("VR_I2C_READ_BYTE value=0xa050 index=0x0010 read-back=1 -> failed (error 31)"));
}

TEST(RefusingTarget, EveryTargetCommandFailsWithExitOne) {
    // Declared outside the loop because the program command reads the table from it in the last
    // round.
    ScratchDir dir;
    // An i2cdump table: its rows are the chosen target's.
    const std::string table = dir.write("table",
                                        "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f\n"
                                        "00: 5a\n");
    const std::vector<std::vector<std::string>> commands = {{"set", "0", "1"},
                                                            {"get", "-w", "0"},
                                                            {"set", "-w", "0", "1"},
                                                            {"dump", "0", "0xf"},
                                                            {"buffer", "to-i2c", "0", "1"},
                                                            {"buffer", "from-i2c", "0", "1"},
                                                            {"program", "--image", table}};
    // Takes a copy of each command, as the options are inserted into it.
    for (std::vector<std::string> command : commands) {
        // These options belong before the command. The three inserted words move the command's
        // name to index 3, which the failure messages below print.
        command.insert(command.begin(), {"-q", "--hw", "0xa2"});
        const ToolRun run = runTool({command, {}, ""});
        EXPECT_EQ(run.exitCode, 1) << command[3];
        EXPECT_THAT(run.err, HasSubstr("failed")) << command[3];
        // No command here gives -a, so the low byte is the default device address 0x03; --hw
        // supplies the high byte 0xa2.
        EXPECT_THAT(run.err, HasSubstr("I2C target 0xa203")) << command[3];
        // ASSERT rather than EXPECT: back() on an empty list would be undefined.
        ASSERT_FALSE(run.exchanges.empty()) << command[3];
        // The refused request has to be the last one, so a command that carried on after it would
        // fail here.
        EXPECT_THAT(run.exchanges.back(), EndsWith("-> failed (error 31)")) << command[3];
    }
}

TEST(FailingExchange, BufferWriteNamesTheWordThatFailed) {
    // Exchanges count from 1, one for each word: the first puts 1 at 0x0010, the second fails for
    // the word 2 at 0x0010 + 1 = 0x0011.
    const ToolRun run = runTool({{"-q", "buffer", "set", "0x10", "1", "2", "3"},
                                 {{"BRELDRAVO_SIM_FAIL_EXCHANGE", "2"}},
                                 ""});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err,
                StartsWith("dravo buffer set: Dravo_Write_Word_ToBuffer failed writing 0x0002 at "
                           "buffer position 0x0011 (the word before it was written)\n"));
    EXPECT_EQ(run.exchanges.size(), 2u);  // the third word was not sent
}

TEST(FailingExchange, PortAndSpiWritesReportTheirCall) {
    // Each run below starts its own count, so the first exchange of each command is the one that
    // fails.
    const std::map<std::string, std::string> failFirst = {{"BRELDRAVO_SIM_FAIL_EXCHANGE", "1"}};
    const ToolRun port = runTool({{"-q", "port", "get", "7"}, failFirst, ""});
    EXPECT_EQ(port.exitCode, 1);
    EXPECT_THAT(port.err,
                StartsWith("dravo port get: Dravo_ReadPort failed reading port 0x0007\nhint: "));
    const ToolRun spi = runTool({{"-q", "spi", "send", "1"}, failFirst, ""});
    EXPECT_EQ(spi.exitCode, 1);
    // The word is printed with all eight hex digits, so 1 shows as 0x00000001.
    EXPECT_THAT(spi.err,
                StartsWith("dravo spi send: Dravo_Write_SPI_DWORD failed sending 0x00000001\n"));
    // Without an argument hwaddr sends the default hardware address, 0xa0.
    const ToolRun hw = runTool({{"-q", "hwaddr"}, failFirst, ""});
    EXPECT_EQ(hw.exitCode, 1);
    EXPECT_THAT(
        hw.err,
        StartsWith("dravo hwaddr: Dravo_SetI2CHWAddress failed sending hardware address 0xa0\n"));
}

// Dravo_Read_SPI_DWORD answers 1 for a failure and for a register reading 1;
// the last-error code of the failed exchange tells them apart.
TEST(SpiReadOfOne, AFailedReadIsAFailureAndATrueOneIsAValue) {
    const ToolRun failed =
        runTool({{"-q", "spi", "get", "5"}, {{"BRELDRAVO_SIM_FAIL_EXCHANGE", "1"}}, ""});
    EXPECT_EQ(failed.exitCode, 1);
    // A failed read must leave stdout empty, or a script would take the library's 1 for the
    // register's value.
    EXPECT_EQ(failed.out, "");
    EXPECT_THAT(failed.err,
                StartsWith("dravo spi get: Dravo_Read_SPI_DWORD failed reading SPI register "
                           "0x005\nhint: check that the board is still connected"));
    ASSERT_FALSE(failed.exchanges.empty());
    EXPECT_THAT(failed.exchanges.back(), EndsWith("-> failed (error 31)"));

    // In the simulator the send makes the following read of register 5 return 1. The exchange
    // carries it lowest byte first, as 01 00 00 00.
    const ToolRun one = runTool({{"-q", "run"}, {}, "spi send 0x00010050\nspi get 5\n"});
    EXPECT_EQ(one.exitCode, 0);
    EXPECT_EQ(one.out, "0x00000001\n");
    // A true 1 has to come without a message on stderr here, unlike the failed read above.
    EXPECT_EQ(one.err, "");
    ASSERT_FALSE(one.exchanges.empty());
    EXPECT_THAT(one.exchanges.back(), EndsWith("-> ok [01 00 00 00]"));

    // A failed read within a session stops it like any failure.
    const ToolRun session = runTool({{"-q", "run"},
                                     {{"BRELDRAVO_SIM_FAIL_EXCHANGE", "2"}},
                                     "spi send 7\nspi get 5\necho no\n"});
    EXPECT_EQ(session.exitCode, 1);
    EXPECT_EQ(session.out, "");
    EXPECT_THAT(session.err, HasSubstr("stdin:2: spi get: Dravo_Read_SPI_DWORD failed"));
}

TEST(Install, FailureExitsOneAndTheLibraryShowsItsBox) {
    const ToolRun run = runTool({{"install", "--force", "/kit"}, {}, ""});
    EXPECT_EQ(run.exitCode, 1);
    // The simulator prints the box it does not show, before the tool's message.
    EXPECT_THAT(run.err,
                StartsWith("BrelDravo simulator: message-box \"Driver Install Error!\": Error "
                           "installing Driver!\\nError 2\n"
                           "dravo install: Dravo_ForceInstall failed installing "
                           "/kit\\Driver\\BrelDravo.inf\nhint: check that the file exists"));
    // ElementsAre fixes the order as well as the entries: the failed install comes first, then the
    // box. The doubled backslash before n in these literals stands for a backslash and an n, so
    // the box's line break appears escaped and the entry stays on one line.
    EXPECT_THAT(run.trace,
                ElementsAre("install-inf /kit\\Driver\\BrelDravo.inf -> failed (error 2)",
                            "message-box \"Driver Install Error!\": Error installing "
                            "Driver!\\nError 2"));
}

}  // namespace
