// --json: one JSON object a line for every command, and nothing else on
// stdout (the library's connection lines go into the open object).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tool_process.h"

using ::testing::AllOf;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

using Json = nlohmann::json;

// Runs the tool with --json and checks stdout line by line, mostly as exact text, so key order and
// number format are part of what is tested. This helper looks at the first and last character of
// each line; the tests then compare single objects. A command that needs the board first gives an
// object for the implicit open, so its own object comes second. Failed commands answer on stdout
// in the same form, with the exit code and error inside the object.
void expectOnlyJsonLines(const std::string& out) {
    for (const std::string& line : linesOf(out))
        EXPECT_THAT(line, AllOf(StartsWith("{"), EndsWith("}")));
}

TEST(Json, ACommandGivesTheImplicitOpenAndItsOwnObject) {
    const ToolRun run = runTool({{"--json", "get", "0x10", "2"}, {}, ""});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    EXPECT_THAT(lines[0],
                StartsWith("{\"command\":\"open\",\"ok\":true,\"device\":\"\\\\\\\\?\\\\usb#"));
    EXPECT_THAT(lines[0], HasSubstr("\"implicit\":true,\"library_output\":\"Attempting to open "));
    // JSON numbers are decimal: 40963 is the target word 0xa003 and 16 is register 0x10.
    EXPECT_EQ(lines[1],
              "{\"command\":\"get\",\"ok\":true,\"address_word\":40963,\"register\":16,\"width\":8,"
              "\"values\":[0,0]}");
}

TEST(Json, EachSubcommandAnswersWithOneObject) {
    const ToolRun run = runTool({{"--json", "run"},
                                 {},
                                 "set -w 0x20 0x1234\n"
                                 "dump -w 0x20 0x21\n"
                                 "port get 3\n"
                                 "buffer set 0 7\n"
                                 "buffer get 0 1\n"
                                 "spi get 5\n"
                                 "address 0x50\n"
                                 "close\n"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    expectOnlyJsonLines(run.out);
    const std::vector<std::string> lines = linesOf(run.out);
    // Eight subcommands and the implicit open at index 0, so the object for script line n is
    // lines[n].
    ASSERT_EQ(lines.size(), 9u) << run.out;
    EXPECT_EQ(lines[1],
              "{\"command\":\"set\",\"line\":1,\"ok\":true,\"address_word\":40963,\"register\":32,"
              "\"width\":16,\"values\":[4660]}");
    EXPECT_EQ(lines[2],
              "{\"command\":\"dump\",\"line\":2,\"ok\":true,\"address_word\":40963,\"register\":32,"
              "\"width\":16,\"last\":33,\"values\":[4660,0]}");
    EXPECT_EQ(lines[3], "{\"command\":\"port get\",\"line\":3,\"ok\":true,\"port\":3,\"value\":0}");
    EXPECT_EQ(lines[4],
              "{\"command\":\"buffer set\",\"line\":4,\"ok\":true,\"index\":0,\"values\":[7]}");
    EXPECT_EQ(lines[5],
              "{\"command\":\"buffer get\",\"line\":5,\"ok\":true,\"index\":0,\"values\":[7]}");
    EXPECT_EQ(lines[6],
              "{\"command\":\"spi get\",\"line\":6,\"ok\":true,\"register\":5,\"value\":0}");
    // The address word has the hardware address in its high byte and the device address in its low
    // byte: 160 * 256 + 80 = 41040, or 0xa050.
    EXPECT_EQ(lines[7],
              "{\"command\":\"address\",\"line\":7,\"ok\":true,\"address_word\":41040,"
              "\"hw_address\":160,\"device_address\":80}");
    EXPECT_EQ(lines[8], "{\"command\":\"close\",\"line\":8,\"ok\":true,\"was_open\":true}");
}

TEST(Json, FailuresAreObjectsTooAndTheLibraryLineStaysOffStdout) {
    const ToolRun noBoard =
        runTool({{"--json", "spi", "get", "1"}, {{"BRELDRAVO_SIM_BOARD", "absent"}}, ""});
    EXPECT_EQ(noBoard.exitCode, 1);
    // No board opens, so there is no separate open object: the library's line moves into the
    // failed command's own object, and stdout stays at one line.
    EXPECT_EQ(
        noBoard.out,
        "{\"command\":\"spi get\",\"ok\":false,\"library_output\":\"Failed to open () = 259\","
        "\"exit\":1,\"error\":\"no board opened "
        "(Dravo_OpenUsbDevice failed); the library said: Failed to open () = "
        "259\",\"hint\":\"check "
        "that the board is plugged in and powered and that its driver is installed (see 'dravo "
        "install --help')\"}\n");
    // Stdout says it all; nothing human on stderr.
    EXPECT_EQ(noBoard.err, "");

    // 0x10000 is one past the highest register. Arguments are checked before the board is opened,
    // so no open object comes before this one.
    const ToolRun usage = runTool({{"--json", "get", "0x10000"}, {}, ""});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_EQ(usage.out,
              "{\"command\":\"get\",\"ok\":false,\"exit\":2,\"error\":\"REG out of range: 0x10000 "
              "(must be 0 to 0xffff)\",\"usage\":\"dravo get [-w] REG [COUNT]\"}\n");
    EXPECT_TRUE(usage.sentNothing());
}

TEST(Json, AnExplicitOpenCarriesTheLibraryLines) {
    const ToolRun run = runTool({{"--json", "open"}, {}, ""});
    EXPECT_EQ(run.exitCode, 0);
    // The library prints several lines here, yet stdout must hold one: the line ends are escaped
    // inside the string, which is why the check below looks for a backslash followed by n.
    ASSERT_EQ(linesOf(run.out).size(), 1u) << run.out;
    EXPECT_THAT(run.out, HasSubstr("\"implicit\":false,\"library_output\":\"Attempting to open "));
    EXPECT_THAT(run.out, HasSubstr("\\nDeviceName = ("));
}

TEST(Json, AFailedSpiReadIsNotOkAndHasNoValue) {
    const ToolRun run =
        runTool({{"--json", "spi", "get", "5"}, {{"BRELDRAVO_SIM_FAIL_EXCHANGE", "1"}}, ""});
    EXPECT_EQ(run.exitCode, 1);
    // Stops the test if stdout is empty, since back() on an empty vector is undefined.
    ASSERT_FALSE(linesOf(run.out).empty()) << run.err;
    const Json object = Json::parse(linesOf(run.out).back());
    EXPECT_EQ(object["command"], "spi get");
    EXPECT_EQ(object["ok"], false);
    EXPECT_EQ(object["register"], 5);
    // The key is left out, so a reader cannot take a made-up 0 for a value that was read.
    EXPECT_FALSE(object.contains("value"));
    EXPECT_EQ(object["error"], "Dravo_Read_SPI_DWORD failed reading SPI register 0x005");
}

}  // namespace
