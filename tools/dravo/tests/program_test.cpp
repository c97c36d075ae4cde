// program: a register image written one register at a time, each byte write
// polled until its target answers; what a failure, a timeout, a signal and
// --verify report; --json's events.
#include <csignal>
#include <regex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "formats/register_table.h"
#include "tool_process.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::SizeIs;
using ::testing::StartsWith;

namespace {

// Target 0xa003: bytes 0x10 to 0x13, one word at 0x20.
const char kImage[] =
    "I2C target 0xa003 (hardware address 0xa0, device address 0x03): byte registers 0x0010 to "
    "0x0013\n"
    "       0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n"
    "0010: 11 22 33 44                                        .\"3D\n"
    "I2C target 0xa003 (hardware address 0xa0, device address 0x03): word registers 0x0020 to "
    "0x0020\n"
    "       0,8  1,9  2,a  3,b  4,c  5,d  6,e  7,f\n"
    "0020: beef\n";

const char kHint[] =
    "hint: check that an I2C target answers at device address 0x03 behind hardware address 0xa0 "
    "(choose others with -a DEV and --hw HW before the command; 'dravo detect' lists the "
    "targets)\n";

// The exchanges as the simulator's trace shows them.
std::string named(const char* target) {
    return std::string("VR_I2C_WORD_SETUP value=") + target + " index=0x0000 read-back=0 -> ok []";
}
std::string byteWrite(int reg, int value) {
    char text[100];
    std::snprintf(text, sizeof text,
                  "VR_I2C_WRITE_BYTE value=0xa0%02x index=0x%04x read-back=1 -> ok [00]", value,
                  reg);
    return text;
}
std::string byteRead(const char* target, int reg, const char* result) {
    char text[120];
    std::snprintf(text, sizeof text, "VR_I2C_READ_BYTE value=%s index=0x%04x read-back=1 -> %s",
                  target, reg, result);
    return text;
}
const char kBusy[] = "failed (error 31)";

// "programmed 5 registers of I2C target 0xa003 from PATH (12 polls, N ms)"
std::string summary(const std::string& what, const std::string& path, int polls) {
    return what + " from " + std::regex_replace(path, std::regex("[.]"), "[.]") + " \\(" +
           std::to_string(polls) + " polls?, [0-9]+ ms\\)";
}

// The exchange after each byte write and the one after it fail, as a busy
// EEPROM's do: each write takes three polls. The word is written without.
TEST(Program, PollsEachByteWriteUntilItsTargetAnswers) {
    ScratchDir dir;
    const std::string image = dir.write("image", kImage);
    const ToolRun run =
        runTool({{"-q", "run"},
                 {{"BRELDRAVO_SIM_FAIL_EXCHANGE", "3,4,7,8,11,12,15,16"}},
                 "program --image " + image + " --timeout 60s\nget 0x10 4\nget -w 0x20\n"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out,
                MatchesRegex(summary("programmed 5 registers of I2C target 0xa003", image, 12) +
                             "\n0x11 0x22 0x33 0x44\n0xbeef\n"));
    EXPECT_EQ(run.err, "");  // no progress bar but at a terminal
    std::vector<std::string> expected = {named("0xa003")};
    for (int i = 0; i < 4; ++i) {
        expected.push_back(byteWrite(0x10 + i, 0x11 * (i + 1)));
        expected.push_back(byteRead("0xa003", 0x10 + i, kBusy));
        expected.push_back(byteRead("0xa003", 0x10 + i, kBusy));
        char value[8];
        std::snprintf(value, sizeof value, "ok [%02x]", 0x11 * (i + 1));
        expected.push_back(byteRead("0xa003", 0x10 + i, value));
    }
    expected.push_back(named("0xa003"));
    expected.push_back("VR_I2C_WRITE_WORD value=0xbeef index=0x0020 read-back=0 -> ok []");
    for (int i = 0; i < 4; ++i) {  // get 0x10 4
        char value[8];
        std::snprintf(value, sizeof value, "ok [%02x]", 0x11 * (i + 1));
        expected.push_back(byteRead("0xa003", 0x10 + i, value));
    }
    expected.push_back("VR_I2C_WORD_SETUP value=0xa003 index=0x0000 read-back=1 -> ok [00]");
    expected.push_back("VR_I2C_READ_WORD value=0xa003 index=0x0020 read-back=2 -> ok [ef be]");
    EXPECT_THAT(run.exchanges, ElementsAreArray(expected));
}

// Each failure names its register and what was written before it; nothing
// after it is sent. Without failures the exchanges are: 1 the word setup
// that names the target, 2 the write of 0x10, 3 its poll, 4 and 5 those of
// 0x11, ..., 10 and 11 the word's setup and write.
TEST(Program, AFailureNamesItsRegisterAndWhatWasWrittenBefore) {
    struct Case {
        std::string failing;
        std::string message;
        std::size_t exchanges;
    };
    const std::vector<Case> cases = {
        {"1",
         "Dravo_WriteI2C (or the word setup before it that names the target) failed writing 0x11 "
         "to I2C target 0xa003 byte register 0x0010; nothing written",
         1},
        {"4",
         "Dravo_WriteI2C failed writing 0x22 to I2C target 0xa003 byte register 0x0011; 1 of 5 "
         "registers written before it",
         4},
        {"11",
         "Dravo_WriteI2CWord failed writing 0xbeef to I2C target 0xa003 word register 0x0020; 4 "
         "of 5 registers written before it",
         11},
        // --timeout 0ms: one poll only, whatever the machine's speed.
        {"3",
         "I2C target 0xa003 byte register 0x0010 was written, but its target did not answer "
         "within --timeout 0 ms: Dravo_ReadI2C failed on 1 poll; 0 of 5 registers written before "
         "it",
         3},
        {"7",
         "I2C target 0xa003 byte register 0x0012 was written, but its target did not answer "
         "within --timeout 0 ms: Dravo_ReadI2C failed on 1 poll; 2 of 5 registers written before "
         "it",
         7},
    };
    ScratchDir dir;
    const std::string image = dir.write("image", kImage);
    for (const Case& c : cases) {
        const ToolRun run = runTool({{"-q", "program", "--image", image, "--timeout", "0ms"},
                                     {{"BRELDRAVO_SIM_FAIL_EXCHANGE", c.failing}},
                                     ""});
        EXPECT_EQ(run.exitCode, 1) << c.failing;
        EXPECT_EQ(run.out, "") << c.failing;
        EXPECT_EQ(run.err, "dravo program: " + c.message + "\n" + kHint) << c.failing;
        ASSERT_THAT(run.exchanges, SizeIs(c.exchanges)) << c.failing;
        EXPECT_THAT(run.exchanges.back(), HasSubstr(kBusy)) << c.failing;
    }
}

// --verify reads every register back afterwards and lists each difference
// as verify --image does. Rows before the image's first target line are
// the chosen target's: here the same register as the rows after it, so the
// second write wins and the first value reads back otherwise.
TEST(Program, VerifyReadsEveryRegisterBackAfterwards) {
    ScratchDir dir;
    const std::string image = dir.write("image", kImage);
    const ToolRun matching = runTool({{"-q", "program", "--verify", "--image", image}, {}, ""});
    EXPECT_EQ(matching.exitCode, 0) << matching.err;
    EXPECT_THAT(
        matching.out,
        MatchesRegex(summary("programmed and verified 5 registers of I2C target 0xa003", image, 4) +
                     "\n"));
    ASSERT_THAT(matching.exchanges, SizeIs(11 + 6));
    EXPECT_EQ(matching.exchanges[11], byteRead("0xa003", 0x10, "ok [11]"));

    const std::string twice =
        dir.write("twice",
                  "       0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f\n"
                  "0010: 11\n"
                  "I2C target 0xa003 (hardware address 0xa0, device address 0x03): byte "
                  "registers 0x0010 to 0x0010\n"
                  "0010: 99\n");
    const ToolRun differing = runTool({{"-q", "program", "--image", twice, "--verify"}, {}, ""});
    EXPECT_EQ(differing.exitCode, 1);
    EXPECT_EQ(differing.out, "I2C target 0xa003 byte register 0x0010: board 0x99, image 0x11\n");
    EXPECT_THAT(
        differing.err,
        MatchesRegex(
            "dravo program: " + summary("programmed 2 registers of I2C target 0xa003", twice, 2) +
            ", but read back: 1 of 2 registers differ from the image " + twice + "\n"));
    // The second write needs no naming setup: the poll before it named the target.
    EXPECT_THAT(
        differing.exchanges,
        ElementsAre(named("0xa003"), byteWrite(0x10, 0x11), byteRead("0xa003", 0x10, "ok [11]"),
                    byteWrite(0x10, 0x99), byteRead("0xa003", 0x10, "ok [99]"),
                    byteRead("0xa003", 0x10, "ok [99]"), byteRead("0xa003", 0x10, "ok [99]")));

    // A read back that fails is a difference too, with the hint.
    const ToolRun unread = runTool({{"-q", "program", "--image", image, "--verify"},
                                    {{"BRELDRAVO_SIM_FAIL_EXCHANGE", "13"}},
                                    ""});
    EXPECT_EQ(unread.exitCode, 1);
    EXPECT_EQ(unread.out,
              "I2C target 0xa003 byte register 0x0011: read failed (Dravo_ReadI2C), image 0x22\n");
    EXPECT_THAT(unread.err, HasSubstr(", but read back: 1 of 5 registers differ from the image " +
                                      image + " (1 of them could not be read)\n" + kHint));
}

// Each register's cells name their target; a byte write to another target
// is led by a setup that names it, and the chosen address stays as it was.
TEST(Program, WritesEachTargetOfTheImageAndKeepsTheChosenOne) {
    const std::map<std::string, std::string> board = {{"BRELDRAVO_SIM_IMAGE", DRAVO_EXAMPLE_IMAGE}};
    const ToolRun run =
        runTool({{"-q", "run"},
                 board,
                 std::string("program --image ") + DRAVO_EXAMPLE_IMAGE + " 0x0f\nget 0x0f\n"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, MatchesRegex(summary("programmed 3 registers of I2C targets 0xa003 and "
                                              "0xa050",
                                              DRAVO_EXAMPLE_IMAGE, 2) +
                                      "\n0x00\n"));
    EXPECT_THAT(
        run.exchanges,
        ElementsAre(named("0xa003"), byteWrite(0x0f, 0x00), byteRead("0xa003", 0x0f, "ok [00]"),
                    named("0xa003"),
                    "VR_I2C_WRITE_WORD value=0x0000 index=0x000f read-back=0 -> ok []",
                    named("0xa050"), byteWrite(0x0f, 0xff), byteRead("0xa050", 0x0f, "ok [ff]"),
                    byteRead("0xa003", 0x0f, "ok [00]")));

    // An i2cdump table's rows are the chosen target's.
    ScratchDir dir;
    const std::string table =
        dir.write("table",
                  "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n"
                  "00: 51 XX                                              Q               \n");
    const ToolRun chosen = runTool({{"-q", "-a", "0x50", "program", "--image", table}, board, ""});
    EXPECT_EQ(chosen.exitCode, 0) << chosen.err;
    EXPECT_THAT(
        chosen.out,
        MatchesRegex(summary("programmed 1 register of I2C target 0xa050", table, 1) + "\n"));
    EXPECT_THAT(chosen.exchanges, ElementsAre(named("0xa050"), byteWrite(0x00, 0x51),
                                              byteRead("0xa050", 0x00, "ok [51]")));
}

TEST(Program, SpiRowsAreLeftAlone) {
    ScratchDir dir;
    const std::string image = dir.write("image",
                                        "I2C target 0xa003 (hardware address 0xa0, device address "
                                        "0x03): byte registers 0x0000 to 0x0000\n"
                                        "0000: 5a\n"
                                        "SPI registers 0x000 to 0x001\n"
                                        "0000: 00000001 --------\n");
    const ToolRun run = runTool({{"-q", "program", "--image", image}, {}, ""});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err,
              "dravo program: note: 1 SPI register of the image not written (program writes I2C "
              "registers)\n");
    EXPECT_THAT(run.exchanges, SizeIs(3));
}

// A 256-byte EEPROM described to the simulator, with 16-byte pages and a
// write cycle of 5 ms, on a clock of 1 ms an exchange: each write at
// exchange n is answered again at n + 5, so four polls fail and the fifth
// reads the byte written, on any machine.
TEST(Program, AnEepromIsWrittenAsFastAsItsWriteCyclesAllow) {
    ScratchDir dir;
    const auto valueOf = [](int reg) { return (reg * 7 + 1) & 0xff; };
    std::vector<formats::TableCell> cells;
    for (int reg = 0; reg < 0x100; ++reg)
        cells.push_back({formats::TableCell::kValue, static_cast<std::uint16_t>(valueOf(reg))});
    const std::string image =
        dir.write("eeprom.txt", formats::registerTable(0xA050, 0, cells, false));
    const std::map<std::string, std::string> eeprom = {
        {"BRELDRAVO_SIM_CHIPS",
         dir.write("chips", "target 0xa050\neeprom size 256 page 16 write-cycle 5ms\n")},
        {"BRELDRAVO_SIM_CLOCK_STEP", "1ms"}};
    const ToolRun run =
        runTool({{"-q", "program", "--image", image, "--verify", "--timeout", "60s"}, eeprom, ""});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, MatchesRegex(summary("programmed and verified 256 registers of I2C "
                                              "target 0xa050",
                                              image, 256 * 5) +
                                      "\n"));
    ASSERT_THAT(run.exchanges, SizeIs(1 + 256 * 6 + 256));
    EXPECT_EQ(run.exchanges[0], named("0xa050"));
    for (int reg = 0; reg < 0x100; ++reg) {
        char value[8];
        std::snprintf(value, sizeof value, "ok [%02x]", valueOf(reg));
        const std::size_t at = 1 + static_cast<std::size_t>(reg) * 6;
        EXPECT_EQ(run.exchanges[at], byteWrite(reg, valueOf(reg)));
        for (std::size_t poll = 1; poll <= 4; ++poll)
            EXPECT_EQ(run.exchanges[at + poll], byteRead("0xa050", reg, kBusy)) << reg;
        EXPECT_EQ(run.exchanges[at + 5], byteRead("0xa050", reg, value));
        // --verify's read back, after the last write cycle.
        EXPECT_EQ(run.exchanges[1 + 256 * 6 + static_cast<std::size_t>(reg)],
                  byteRead("0xa050", reg, value));
    }

    // With one poll a write, the first write cycle is still going on.
    const ToolRun hurried =
        runTool({{"-q", "program", "--image", image, "--timeout", "0ms"}, eeprom, ""});
    EXPECT_EQ(hurried.exitCode, 1);
    EXPECT_THAT(hurried.err,
                StartsWith("dravo program: I2C target 0xa050 byte register 0x0000 was written, "
                           "but its target did not answer within --timeout 0 ms: Dravo_ReadI2C "
                           "failed on 1 poll; 0 of 256 registers written before it\nhint: "));
    EXPECT_THAT(hurried.exchanges, SizeIs(3));
}

// One object a register written, with its polls, then the result.
TEST(Program, JsonGivesAnEventForEachRegisterWritten) {
    ScratchDir dir;
    const std::string image = dir.write("image", kImage);
    const ToolRun run = runTool({{"--json", "program", "--image", image, "--timeout", "60s"},
                                 {{"BRELDRAVO_SIM_FAIL_EXCHANGE", "3,4"}},
                                 ""});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_THAT(lines, SizeIs(1 + 5 + 1));  // the open, the events, the result
    const std::vector<std::pair<int, int>> written = {
        {0x10, 3}, {0x11, 1}, {0x12, 1}, {0x13, 1}, {0x20, 0}};
    for (std::size_t i = 0; i < written.size(); ++i) {
        const nlohmann::json event = nlohmann::json::parse(lines[1 + i]);
        EXPECT_EQ(event["command"], "program");
        EXPECT_EQ(event["event"], "written");
        EXPECT_EQ(event["address_word"], 0xa003);
        EXPECT_EQ(event["register"], written[i].first);
        EXPECT_EQ(event["width"], i < 4 ? 8 : 16);
        EXPECT_EQ(event["polls"], written[i].second);
    }
    const nlohmann::json result = nlohmann::json::parse(lines.back());
    EXPECT_EQ(result["ok"], true);
    EXPECT_FALSE(result.contains("event"));
    EXPECT_EQ(result["image"], image);
    EXPECT_EQ(result["written"], 5);
    EXPECT_EQ(result["registers"], 5);
    EXPECT_EQ(result["polls"], 6);
    EXPECT_TRUE(result["milliseconds"].is_number());

    // A failure is the result's object, with what was written.
    const ToolRun failed = runTool({{"--json", "-q", "program", "--image", image},
                                    {{"BRELDRAVO_SIM_FAIL_EXCHANGE", "6"}},
                                    ""});
    EXPECT_EQ(failed.exitCode, 1);
    const nlohmann::json last = nlohmann::json::parse(linesOf(failed.out).back());
    EXPECT_EQ(last["ok"], false);
    EXPECT_EQ(last["exit"], 1);
    EXPECT_EQ(last["written"], 2);
    EXPECT_THAT(last["error"].get<std::string>(),
                StartsWith("Dravo_WriteI2C failed writing 0x33 to I2C target 0xa003 byte register "
                           "0x0012; 2 of 5"));
}

// All 65536 byte registers, so that the signal comes during a program.
std::string wholeImage() {
    const std::vector<formats::TableCell> cells(0x10000, {formats::TableCell::kValue, 0x5a});
    return formats::registerTable(0xA003, 0, cells, false);
}

// A signal stops it between two exchanges, never between a write and its
// poll, and says how many registers were written.
TEST(Program, ASignalStopsItBetweenRegistersSayingHowManyWereWritten) {
    ScratchDir dir;
    const std::string image = dir.write("whole", wholeImage());
    std::string script;
    for (int i = 0; i < 8; ++i) script += "program --image " + image + "\n";
    for (const int signal : {SIGINT, SIGTERM}) {
        ToolInput input{{"-q", "run"}, {}, script};
        input.signal = signal;
        input.signalAfterExchanges = kDumpUnderWay;
        const ToolRun run = runTool(input);
        EXPECT_EQ(run.exitCode, 128 + signal) << signal;
        std::smatch found;
        ASSERT_TRUE(std::regex_search(run.err, found,
                                      std::regex("stdin:([0-9]+): program: interrupted after "
                                                 "writing ([0-9]+) of 65536 registers\n")))
            << run.err;
        const std::size_t line = std::stoul(found[1]);
        const std::size_t registers = 65536 * (line - 1) + std::stoul(found[2]);
        const auto writes = std::count_if(run.exchanges.begin(), run.exchanges.end(),
                                          [](const std::string& exchange) {
                                              return exchange.rfind("VR_I2C_WRITE_BYTE", 0) == 0;
                                          });
        EXPECT_EQ(static_cast<std::size_t>(writes), registers) << signal;
        ASSERT_FALSE(run.exchanges.empty());
        EXPECT_THAT(run.exchanges.back(), StartsWith("VR_I2C_READ_BYTE")) << signal;
    }
}

TEST(Program, MistakesAreUsageErrors) {
    ScratchDir dir;
    const std::string image = dir.write("image", kImage);
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"program"}, "missing --image FILE"},
        {{"program", "0x10"}, "missing --image FILE"},
        {{"program", "--image"}, "missing the value of --image"},
        {{"program", "--image", dir.path() + "/none"},
         "register image " + dir.path() + "/none: cannot read it: No such file or directory"},
        {{"program", "--image", image, "0x30-0x40"},
         "no I2C register of the image " + image + " is in RANGE 0x30-0x40"},
        {{"program", "--image", image, "0x20-0x10"}, "LAST out of range: 0x10"},
        {{"program", "--image", image, "1", "2"}, "unexpected argument '2'"},
        {{"program", "--image", image, "--timeout", "5"}, "--timeout is not a duration: '5'"},
        {{"program", "--image", image, "--timeout", "3601s"}, "--timeout out of range: 3601s"},
        {{"program", "--image", image, "-w"}, "unknown option -w"},
    };
    for (const auto& c : cases) {
        const ToolRun run = runTool({c.first, {}, ""});
        EXPECT_EQ(run.exitCode, 2) << c.second;
        EXPECT_THAT(run.err, StartsWith("dravo program: " + c.second)) << c.second;
        EXPECT_TRUE(run.sentNothing()) << c.second;
    }
}

}  // namespace
