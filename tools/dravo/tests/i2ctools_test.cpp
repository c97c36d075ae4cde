// The i2c-tools commands as typed at a Linux bench: their output cell for
// cell, what they send, their failures and their grammar errors.
#include <csignal>
#include <regex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tool_process.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Chip 0x48 holds "A", 0x00, 0xff, 0x07 in byte registers 0 to 3 and 0xbeef
// in word register 0x10; the default target 0xa003 is there too.
const char kImage[] =
    "I2C target 0xa048 (hardware address 0xa0, device address 0x48): byte registers 0x0000 to "
    "0x0003\n"
    "       0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n"
    "0000: 41 00 ff 07\n"
    "I2C target 0xa048 (hardware address 0xa0, device address 0x48): word registers 0x0010 to "
    "0x0010\n"
    "       0,8  1,9  2,a  3,b  4,c  5,d  6,e  7,f\n"
    "0010: beef\n"
    "I2C target 0xa003 (hardware address 0xa0, device address 0x03): byte registers 0x0000 to "
    "0x0000\n"
    "0000: 00\n";

// Builds the exchange line expected for one byte read of chip 0x48, with the outcome passed in as
// text: "ok [41]" for an answer of 0x41. With an empty outcome it ends right after the arrow,
// which lets the long scans compare the request and leave the answer open.
std::string read48(int reg, const char* byte) {
    // The request up to and including the arrow takes 58 characters, so 96 leaves room for the
    // outcomes used here; snprintf would cut a longer one without a sign, and the comparison would
    // then fail.
    char text[96];
    std::snprintf(text, sizeof text, "VR_I2C_READ_BYTE value=0xa048 index=0x%04x read-back=1 -> %s",
                  reg, byte);
    return text;
}

// Word reads of chip 0x48, each led by its word setup, then the chosen
// target named again.
std::vector<std::string> wordReads(const std::vector<std::pair<int, const char*>>& reads) {
    // Each pair is a register and its two answered bytes as logged, low byte first: the word
    // 0xbeef is given as "ef be".
    std::vector<std::string> exchanges;
    for (const auto& read : reads) {
        char text[96];
        std::snprintf(text, sizeof text,
                      "VR_I2C_READ_WORD value=0xa048 index=0x%04x read-back=2 -> ok [%s]",
                      read.first, read.second);
        // The setup has to come before its read in the list, because the exchanges are compared in
        // order. It reads back one byte here, while the setup that leads a write reads back none,
        // so kSetup48 cannot stand in for it.
        exchanges.push_back("VR_I2C_WORD_SETUP value=0xa048 index=0x0000 read-back=1 -> ok [00]");
        exchanges.push_back(text);
    }
    return exchanges;
}

// The setup expected before a write to chip 0x48. A byte write's own request carries the hardware
// address and the data byte (0xa059 for 0x59) but no device address, so this line is what shows
// that the write goes to the right chip.
const char kSetup48[] = "VR_I2C_WORD_SETUP value=0xa048 index=0x0000 read-back=0 -> ok []";
// After a command on another chip, the tool's chosen target (0xa003) is
// named again.
const char kSetup03[] = "VR_I2C_WORD_SETUP value=0xa003 index=0x0000 read-back=0 -> ok []";

// One command line with its expected stdout and its full list of exchanges in order. It stays an
// aggregate so that the tables below can fill it with braces and leave out the last field.
struct Case {
    std::vector<std::string> args;
    std::string out;
    // Compared as a whole, so an extra, missing or reordered exchange fails the case. Where
    // exchangesChecked is false the list is left empty and not looked at.
    std::vector<std::string> exchanges;
    // False for the long scans, whose requests other tests check.
    bool exchangesChecked = true;
};

// GoogleTest finds this overload through the type's namespace and prints the command line when a
// case fails, in place of the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    for (const std::string& arg : c.args) *os << arg << ' ';
}

// Holds no state of its own. Two instantiations below feed it, one for the general cases and one
// for mode i, and they need different prefixes to keep the test names apart.
class I2cTools : public ::testing::TestWithParam<Case> {};

// Runs one case against the image above and compares the exit code, the stdout to the last blank,
// and the exchanges unless the case opts out. Cases that end in a failure belong in
// I2cToolsFailure, since exit code 0 is expected here.
TEST_P(I2cTools, PrintsWhatI2cToolsPrintsAndSendsItsRequests) {
    ScratchDir dir;
    const Case& c = GetParam();
    // The option -q belongs to dravo itself and so goes before the command. The case lists just
    // the i2c-tools words, which keeps PrintTo's output the line as typed.
    std::vector<std::string> args = {"-q"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // The three parts of the input are the arguments, the environment and the text for stdin. The
    // image is written anew for each case, so the writes of one case cannot show up in the reads
    // of another.
    const ToolRun run = runTool({args, {{"BRELDRAVO_SIM_IMAGE", dir.write("image", kImage)}}, ""});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    if (c.exchangesChecked) {
        EXPECT_THAT(run.exchanges, ElementsAreArray(c.exchanges));
    }
}

// The expected values follow from kImage. With mask 0x0f and value 0x35 on a register holding
// 0x41, the high half stays 0x40 and the low half becomes 0x05, so 0x45 is written and read back.
// Registers that the image does not list read as 0x00. A word row holds eight registers, so a dump
// from 0x0e starts in the row labelled 08, at its seventh cell, and a word travels low byte first:
// 0x1234 comes back as [34 12].
INSTANTIATE_TEST_SUITE_P(
    Dravo, I2cTools,
    ::testing::Values(
        Case{{"i2cget", "-y", "1", "0x48", "0x00"}, "0x41\n", {read48(0, "ok [41]")}},
        // Bundled flags, another bus number, a decimal chip, mode b given.
        Case{{"i2cget", "-fy", "7", "72", "3", "b"}, "0x07\n", {read48(3, "ok [07]")}},
        Case{{"i2cget", "-y", "-a", "0", "0x48", "0x10", "w"},
             "0xbeef\n",
             {"VR_I2C_WORD_SETUP value=0xa048 index=0x0000 read-back=1 -> ok [00]",
              "VR_I2C_READ_WORD value=0xa048 index=0x0010 read-back=2 -> ok [ef be]"}},
        // On the default chip nothing needs naming again afterwards.
        Case{{"i2cget", "1", "0x03", "0"},
             "0x00\n",
             {"VR_I2C_READ_BYTE value=0xa003 index=0x0000 read-back=1 -> ok [00]"}},
        // A byte write is led by a word setup naming the chip.
        Case{{"i2cset", "-y", "1", "0x48", "0x10", "0x59"},
             "",
             {kSetup48, "VR_I2C_WRITE_BYTE value=0xa059 index=0x0010 read-back=1 -> ok [00]"}},
        Case{{"i2cset", "-y", "-r", "1", "0x48", "0x10", "0x59", "b"},
             "Value 0x59 written, readback matched\n",
             {kSetup48, "VR_I2C_WRITE_BYTE value=0xa059 index=0x0010 read-back=1 -> ok [00]",
              read48(0x10, "ok [59]")}},
        // -m: only the MASK bits change; the read names the chip.
        Case{{"i2cset", "-y", "-m", "0x0f", "-r", "1", "0x48", "0", "0x35"},
             "Value 0x45 written, readback matched\n",
             {read48(0, "ok [41]"),
              "VR_I2C_WRITE_BYTE value=0xa045 index=0x0000 read-back=1 -> ok [00]",
              read48(0, "ok [45]")}},
        Case{{"i2cset", "-y", "1", "0x48", "0x20", "0x1234", "w"},
             "",
             {kSetup48, "VR_I2C_WRITE_WORD value=0x1234 index=0x0020 read-back=0 -> ok []"}},
        Case{{"i2cset", "-y", "-r", "1", "0x48", "0x10", "0x1234", "w"},
             "Value 0x1234 written, readback matched\n",
             {kSetup48, "VR_I2C_WRITE_WORD value=0x1234 index=0x0010 read-back=0 -> ok []",
              "VR_I2C_WORD_SETUP value=0xa048 index=0x0000 read-back=1 -> ok [00]",
              "VR_I2C_READ_WORD value=0xa048 index=0x0010 read-back=2 -> ok [34 12]"}},
        Case{{"i2cset", "-y", "1", "0x48", "0x20", "1", "2", "3", "i"},
             "",
             {kSetup48, "VR_I2C_WRITE_BYTE value=0xa001 index=0x0020 read-back=1 -> ok [00]",
              "VR_I2C_WRITE_BYTE value=0xa002 index=0x0021 read-back=1 -> ok [00]",
              "VR_I2C_WRITE_BYTE value=0xa003 index=0x0022 read-back=1 -> ok [00]"}},
        // i2cdump's rows keep its trailing blanks; the ASCII column shows
        // '.' for 0x00 and 0xff and '?' for other unprintable bytes.
        Case{{"i2cdump", "-y", "-r", "0-0x13", "1", "0x48", "b"},
             "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n"
             "00: 41 00 ff 07 00 00 00 00 00 00 00 00 00 00 00 00    A..?............\n"
             "10: 00 00 00 00                                        ....            \n",
             {},
             false},
        Case{{"i2cdump", "-fy", "-r", "0x0e-0x11", "1", "0x48", "w"},
             "     0,8  1,9  2,a  3,b  4,c  5,d  6,e  7,f\n"
             "08:                               0000 0000 \n"
             "10: beef 0000                               \n",
             wordReads({{0x0e, "00 00"}, {0x0f, "00 00"}, {0x10, "ef be"}, {0x11, "00 00"}})},
        // Beyond register 0xff the row labels have four digits.
        Case{{"i2cdump", "-y", "-r", "0xfff-0x1000", "1", "0x03", "b"},
             "       0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n"
             "0ff0:                                              00                   .\n"
             "1000: 00                                                 .               \n",
             {"VR_I2C_READ_BYTE value=0xa003 index=0x0fff read-back=1 -> ok [00]",
              "VR_I2C_READ_BYTE value=0xa003 index=0x1000 read-back=1 -> ok [00]"}},
        Case{{"i2cdetect", "-y", "1"},
             "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f\n"
             "00:                         -- -- -- -- -- -- -- -- \n"
             "10: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- \n"
             "20: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- \n"
             "30: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- \n"
             "40: -- -- -- -- -- -- -- -- 48 -- -- -- -- -- -- -- \n"
             "50: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- \n"
             "60: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- \n"
             "70: -- -- -- -- -- -- -- --                         \n",
             {},
             false},
        Case{{"i2cdetect", "-y", "-r", "0", "0x02", "0x04"},
             "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f\n"
             "00:       -- 03 --                                  \n"
             "10:                                                 \n"
             "20:                                                 \n"
             "30:                                                 \n"
             "40:                                                 \n"
             "50:                                                 \n"
             "60:                                                 \n"
             "70:                                                 \n",
             // A second read where the first got no answer, and the board
             // asked to take the hardware address after a scan that ends so.
             {"VR_I2C_READ_BYTE value=0xa002 index=0x0000 read-back=1 -> failed (error 31)",
              "VR_I2C_READ_BYTE value=0xa002 index=0x0000 read-back=1 -> failed (error 31)",
              "VR_I2C_READ_BYTE value=0xa003 index=0x0000 read-back=1 -> ok [00]",
              "VR_I2C_READ_BYTE value=0xa004 index=0x0000 read-back=1 -> failed (error 31)",
              "VR_I2C_READ_BYTE value=0xa004 index=0x0000 read-back=1 -> failed (error 31)",
              "VR_SET_I2C_HW_ADDRESS value=0x00a0 index=0x0000 read-back=1 -> ok [00]"}}));

// Mode i, the I2C block read: a run of byte registers, one read each.
std::string blockOf48(const char* first, int zeros) {
    // The text starts with the values that the image holds, and the count adds the registers after
    // them that read as zero. From register 2 that is "0xff 0x07" and 30 zeros, 32 values in all.
    // Each zero brings its own leading blank, so that no blank is left before the line end.
    std::string text = first;
    for (int i = 0; i < zeros; ++i) text += " 0x00";
    return text + "\n";
}

// Runs the same test body with mode i. A block from 0x1e shows that it may run past 0x1f: register
// 0x1e gives the first value and the 31 zeros reach to 0x3d.
INSTANTIATE_TEST_SUITE_P(
    DravoBlockMode, I2cTools,
    ::testing::Values(
        Case{{"i2cget", "-y", "1", "0x48", "0x00", "i", "4"},
             "0x41 0x00 0xff 0x07\n",
             {read48(0, "ok [41]"), read48(1, "ok [00]"), read48(2, "ok [ff]"),
              read48(3, "ok [07]")}},
        Case{{"i2cget", "-y", "1", "0x48", "2", "i", "1"}, "0xff\n", {read48(2, "ok [ff]")}},
        // 32 registers unless LENGTH says.
        Case{{"i2cget", "-y", "1", "0x48", "0x02", "i"}, blockOf48("0xff 0x07", 30), {}, false},
        Case{{"i2cget", "-y", "1", "0x48", "0x1e", "i", "32"}, blockOf48("0x00", 31), {}, false},
        // The table of mode b, and its exchanges.
        Case{{"i2cdump", "-y", "-r", "0-0x13", "1", "0x48", "i"},
             "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n"
             "00: 41 00 ff 07 00 00 00 00 00 00 00 00 00 00 00 00    A..?............\n"
             "10: 00 00 00 00                                        ....            \n",
             {},
             false},
        Case{{"i2cdump", "-y", "-r", "2-3", "1", "0x48", "i"},
             "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n"
             "00:       ff 07                                          .?            \n",
             {read48(2, "ok [ff]"), read48(3, "ok [07]")}}));

// Checks the counts and the order that the table above leaves unchecked for long blocks: 32 reads
// for an i2cget without LENGTH, 256 for an i2cdump without a range.
TEST(I2cToolsBlockMode, ReadsAsManyRegistersAsAskedWithoutTheNoSizeNote) {
    ScratchDir dir;
    const std::string image = dir.write("image", kImage);
    const ToolRun get = runTool(
        {{"-q", "i2cget", "-y", "1", "0x48", "0x02", "i"}, {{"BRELDRAVO_SIM_IMAGE", image}}, ""});
    EXPECT_EQ(get.exitCode, 0) << get.err;
    // An assertion that ends the test, because the loop below indexes the list up to 31 and would
    // read past the end of a shorter one.
    ASSERT_EQ(get.exchanges.size(), 32u);
    // The prefix of 58 characters covers the request and the arrow, so register 2 + i is checked
    // in order while the answered byte is left to the output tests.
    for (int i = 0; i < 32; ++i)
        EXPECT_THAT(get.exchanges[i], StartsWith(read48(2 + i, "").substr(0, 58)));
    const ToolRun dump =
        runTool({{"-q", "i2cdump", "-y", "1", "0x48", "i"}, {{"BRELDRAVO_SIM_IMAGE", image}}, ""});
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_EQ(dump.exchanges.size(), 256u);
    // The header and 16 rows of 16 registers.
    EXPECT_EQ(linesOf(dump.out).size(), 17u);
    EXPECT_EQ(dump.err, "");  // the mode was given
}

// A failed read stops the block: the values before it are printed.
TEST(I2cToolsBlockMode, AFailedReadStopsTheBlockAndKeepsWhatWasRead) {
    ScratchDir dir;
    // The failing exchange is given by its number, counted from 1. A byte read of a block takes
    // one exchange, so the third is the read of register 0x0002, after registers 0 and 1 gave 0x41
    // and 0x00.
    const ToolRun run = runTool({{"-q", "i2cget", "-y", "1", "0x48", "0", "i", "4"},
                                 {{"BRELDRAVO_SIM_IMAGE", dir.write("image", kImage)},
                                  {"BRELDRAVO_SIM_FAIL_EXCHANGE", "3"}},
                                 ""});
    EXPECT_EQ(run.exitCode, 1);
    // The values read before the failure still end with a line break, so a script gets a whole
    // line along with exit code 1.
    EXPECT_EQ(run.out, "0x41 0x00\n");
    EXPECT_THAT(run.err,
                StartsWith("dravo i2cget: Dravo_ReadI2C failed reading byte register 0x0002 of "
                           "I2C target 0xa048 (the 2 registers before it were read)\nhint: check "
                           "that an I2C target answers at device address 0x48"));
    // The failed read is counted too. A fourth exchange would mean that the block went on to
    // register 3 after the failure.
    EXPECT_EQ(run.exchanges.size(), 3u);
}

TEST(I2cToolsBlockMode, JsonHasTheValues) {
    ScratchDir dir;
    const ToolRun run = runTool({{"--json", "-q", "i2cget", "-y", "1", "0x48", "0", "i", "3"},
                                 {{"BRELDRAVO_SIM_IMAGE", dir.write("image", kImage)}},
                                 ""});
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> lines = linesOf(run.out);
    // Needed before lines.back(), which has no defined result on an empty list.
    ASSERT_FALSE(lines.empty());
    // The result is taken from the last line of stdout, so this test makes no claim about lines
    // that might come before it.
    const nlohmann::json result = nlohmann::json::parse(lines.back());
    EXPECT_EQ(result["command"], "i2cget");
    EXPECT_EQ(result["address_word"], 0xa048);
    EXPECT_EQ(result["register"], 0);
    // The values are JSON numbers, not the "0x41" texts of the plain output, and a block puts them
    // in "values" where a single read uses "value".
    EXPECT_EQ(result["values"], nlohmann::json::array({0x41, 0x00, 0xff}));
}

// LENGTH is accepted with mode i, from 1 to 32, and the block must end by register 0xffff. From
// 0xfff0 there are 0x10000 - 0xfff0 = 16 registers left, so the default of 32 is refused and the
// message names 16 as the limit.
TEST(I2cToolsBlockMode, LengthMistakesAreUsageErrorsAndSendNothing) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"i2cget", "-y", "1", "0x48", "0", "b", "1"},
         "LENGTH is for mode i (an I2C block read), not mode b"},
        {{"i2cget", "-y", "1", "0x48", "0", "w", "2"},
         "LENGTH is for mode i (an I2C block read), not mode w"},
        {{"i2cget", "-y", "1", "0x48", "0", "i", "0"}, "LENGTH out of range: 0 (must be 1 to 32)"},
        {{"i2cget", "-y", "1", "0x48", "0", "i", "33"}, "LENGTH out of range: 33"},
        {{"i2cget", "-y", "1", "0x48", "0", "i", "x"}, "LENGTH is not a number: 'x'"},
        {{"i2cget", "-y", "1", "0x48", "0xfff0", "i"},
         "32 values from DATA-ADDRESS 0xfff0 run past 0xffff (at most 16)"},
        {{"i2cget", "-y", "1", "0x48", "0", "ip"}, "PEC (mode ip) is not available"},
        {{"i2cdump", "-y", "1", "0x48", "ip"}, "PEC (mode ip) is not available"},
    };
    for (const auto& [args, message] : cases) {
        // No options go in front, so args[0] is the command name that the expected message begins
        // with.
        const ToolRun run = runTool({args, {}, ""});
        EXPECT_EQ(run.exitCode, 2) << message;
        // Compares just the beginning, which lets a table entry stop early, as the one for 33 does
        // before the allowed range.
        EXPECT_THAT(run.err, StartsWith("dravo " + args[0] + ": " + message)) << run.err;
        // Exit code 2 marks a mistake in the command line, found before the board is asked for
        // anything; a failed exchange gives 1.
        EXPECT_TRUE(run.sentNothing()) << message;
    }
}

// The dumps' exchanges are one byte (or word) read per register, in order.
TEST(I2cDump, ReadsEachRegisterOnceInOrder) {
    ScratchDir dir;
    const ToolRun run = runTool({{"-q", "i2cdump", "-y", "1", "0x48"},
                                 {{"BRELDRAVO_SIM_IMAGE", dir.write("image", kImage)}},
                                 ""});
    EXPECT_EQ(run.exitCode, 0);
    // Ends the test on a wrong count, so that the loop below does not index past the end of the
    // list.
    ASSERT_EQ(run.exchanges.size(), 256u);  // 256 reads
    // The position in the list has to equal the register number, which catches a skipped, repeated
    // or swapped read that the count alone would miss.
    for (int reg = 0; reg < 256; ++reg)
        EXPECT_THAT(run.exchanges[reg], StartsWith(read48(reg, "").substr(0, 58)));
    EXPECT_EQ(linesOf(run.out).size(), 17u);
    // Without a mode, i2cdump says which access it chose.
    EXPECT_EQ(run.err, "dravo i2cdump: note: No size specified (using byte-data access)\n");
}

// With -a the scan covers 0x00 to 0x7f, so the cells below 0x08 and above 0x77, blank in a plain
// scan, are filled as well. No image is given here, and the chip at 0x03 is the one expected to
// answer.
TEST(I2cDetect, AllAddressesWithA) {
    const ToolRun run = runTool({{"-q", "i2cdetect", "-y", "-a", "1"}, {}, ""});
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[1], "00: -- -- -- 03 -- -- -- -- -- -- -- -- -- -- -- -- ");
    EXPECT_EQ(lines[8], "70: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- ");
    // One read for 0x03, two for each of the other 127 addresses, and one request that sets the
    // hardware address, since the last address, 0x7f, gave no answer: 1 + 254 + 1 = 256.
    EXPECT_EQ(run.exchanges.size(), 1u + 0x7fu * 2u + 1u);  // two reads where none answered
}

// Injected failures: XX cells and exit 1, a failed read prints no value, a
// failed write names its register.
TEST(I2cToolsFailure, EachCommandReportsTheFailedExchange) {
    ScratchDir dir;
    // One image file serves the whole table. A case below writes 0x10 to register 2 and a later
    // dump still expects 0xff there, so the cases rely on a run leaving the file as it was.
    const std::string image = dir.write("image", kImage);
    // The field failExchange lists the numbers of the exchanges to fail, counted from 1 and
    // separated by commas; err is the message up to the hint that each case shares.
    struct Failing {
        std::vector<std::string> args;
        std::string failExchange;
        std::string out;
        std::string err;
    };
    // The numbers follow each command's order of exchanges. An i2cset sends the word setup first,
    // the write second and the -r read-back third; with -m the first is the read of the old value.
    // A dump goes on after a failure, unlike a block i2cget: failing 2 and 4 of four byte reads
    // loses registers 0x0001 and 0x0003, shown as XX and as X in the ASCII column. In a word dump
    // exchange 2 is the read of the first register, after its setup.
    const std::vector<Failing> cases = {
        {{"i2cget", "-y", "1", "0x48", "2"},
         "1",
         "",
         "dravo i2cget: Dravo_ReadI2C failed reading byte register 0x0002 of I2C target 0xa048\n"},
        {{"i2cset", "-y", "1", "0x48", "2", "0x10"},
         "2",
         "",
         "dravo i2cset: Dravo_WriteI2CWord (the word setup that names the target) or "
         "Dravo_WriteI2C failed writing 0x10 to byte register 0x0002 of I2C target 0xa048; "
         "nothing written\n"},
        {{"i2cset", "-y", "1", "0x48", "2", "0x10"},
         "1",
         "",
         "dravo i2cset: Dravo_WriteI2CWord (the word setup that names the target) or "
         "Dravo_WriteI2C failed writing 0x10 to byte register 0x0002 of I2C target 0xa048; "
         "nothing written\n"},
        {{"i2cset", "-y", "-m", "1", "1", "0x48", "2", "0x10"},
         "1",
         "",
         "dravo i2cset: Dravo_ReadI2C failed reading byte register 0x0002 of I2C target 0xa048 "
         "to change its -m bits; not written\n"},
        {{"i2cset", "-y", "-r", "1", "0x48", "2", "0x10"},
         "3",
         "",
         "dravo i2cset: Dravo_ReadI2C failed reading back byte register 0x0002 of I2C target "
         "0xa048 (it was written)\n"},
        {{"i2cdump", "-y", "-r", "0-3", "1", "0x48", "b"},
         "2,4",
         "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n"
         "00: 41 XX ff XX                                        AX.X            \n",
         "dravo i2cdump: Dravo_ReadI2C failed reading 2 of 4 byte registers of I2C target "
         "0xa048: 0x0001, 0x0003\n"},
        {{"i2cdump", "-y", "-r", "0x10-0x11", "1", "0x48", "w"},
         "2",
         "     0,8  1,9  2,a  3,b  4,c  5,d  6,e  7,f\n"
         "10: XXXX 0000                               \n",
         "dravo i2cdump: Dravo_ReadI2CWord failed reading 1 of 2 word registers of I2C target "
         "0xa048: 0x0010\n"},
    };
    for (const Failing& c : cases) {
        // Adds -q in a copy, so that c.args[0] stays the command name used in the failure
        // messages.
        std::vector<std::string> args = {"-q"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ToolRun run = runTool(
            {args,
             {{"BRELDRAVO_SIM_IMAGE", image}, {"BRELDRAVO_SIM_FAIL_EXCHANGE", c.failExchange}},
             ""});
        EXPECT_EQ(run.exitCode, 1) << c.args[0] << " " << c.failExchange;
        // Compared in full even when empty: a failed i2cget or i2cset must leave stdout bare,
        // while a dump still prints its table.
        EXPECT_EQ(run.out, c.out) << c.args[0] << " " << c.failExchange;
        // The hint must follow the message directly, so text slipped in between the two fails the
        // case.
        EXPECT_THAT(run.err, StartsWith(c.err + "hint: check that an I2C target answers at device "
                                                "address 0x48"))
            << c.args[0] << " " << c.failExchange;
    }
}

// A chip that is not there: i2cget fails, i2cdetect shows --.
TEST(I2cToolsFailure, AnAbsentChip) {
    // No image is set, so the simulator's default board answers, and it has no chip at 0x50. The
    // command line itself is right, hence exit code 1 and not the 2 of a usage error.
    const ToolRun get = runTool({{"-q", "i2cget", "-y", "1", "0x50", "0"}, {}, ""});
    EXPECT_EQ(get.exitCode, 1);
    EXPECT_EQ(get.out, "");
    EXPECT_THAT(get.err, StartsWith("dravo i2cget: Dravo_ReadI2C failed reading byte register "
                                    "0x0000 of I2C target 0xa050\n"));
}

// Each mistake has to be found while the line is parsed. A check made after the first exchange
// would break the last expectation, and with i2cset could leave a register changed.
TEST(I2cToolsGrammar, MistakesAreUsageErrorsAndSendNothing) {
    struct Wrong {
        std::vector<std::string> args;
        std::string message;
    };
    // The ranges meet at their edges: a chip address or byte value of 0x100, and a register or
    // word value of 0x10000, are each one past the largest that fits. Two values from register
    // 0xffff would need 0x10000 for the second. In a range such as 0x20-0x10 the end may not lie
    // below the start, and the same holds for i2cdetect's FIRST and LAST.
    const std::vector<Wrong> cases = {
        {{"i2cget", "-y"}, "missing I2CBUS"},
        {{"i2cget", "-y", "1"}, "missing CHIP-ADDRESS"},
        {{"i2cget", "-y", "1", "0x48"},
         "missing DATA-ADDRESS: the board reads a register by its address (it has no "
         "receive-byte read)"},
        {{"i2cget", "-y", "x", "0x48", "0"}, "I2CBUS is not a number"},
        {{"i2cget", "-y", "1", "0x100", "0"}, "CHIP-ADDRESS out of range: 0x100"},
        {{"i2cget", "-y", "1", "0x48", "0x10000"}, "DATA-ADDRESS out of range: 0x10000"},
        {{"i2cget", "-y", "1", "0x48", "0", "c"},
         "invalid MODE 'c': the board has b (byte register), w (word register)"},
        {{"i2cget", "-y", "1", "0x48", "0", "bp"}, "PEC (mode bp) is not available"},
        {{"i2cget", "-y", "1", "0x48", "0", "i", "1", "1"}, "unexpected argument '1'"},
        {{"i2cget", "-x", "1", "0x48", "0"}, "unknown option -x"},
        {{"i2cset", "-y", "1"}, "missing CHIP"},
        {{"i2cset", "-y", "1", "0x48", "0x10"}, "missing VALUE"},
        {{"i2cdump", "-y", "1", "256"}, "ADDRESS out of range: 256"},
        {{"i2cset", "-y", "1", "0x48", "0x10", "0x100"}, "VALUE out of range: 0x100"},
        {{"i2cset", "-y", "1", "0x48", "0x10", "0x10000", "w"}, "VALUE out of range: 0x10000"},
        {{"i2cset", "-y", "-m", "0x100", "1", "0x48", "0x10", "1"}, "MASK out of range: 0x100"},
        {{"i2cset", "-y", "-m"}, "missing the value of -m"},
        {{"i2cset", "-y", "1", "0x48", "0x10", "1", "2"},
         "several VALUEs are a block of byte registers: end the line with mode i"},
        {{"i2cset", "-y", "-m", "1", "1", "0x48", "0x10", "1", "2", "i"},
         "-m is for one register (mode b or w), not a block"},
        {{"i2cset", "-y", "1", "0x48", "0xffff", "1", "2", "i"}, "2 values from DATA-ADDRESS"},
        {{"i2cset", "-y", "1", "0x48", "0x10", "1", "s"}, "invalid MODE 's'"},
        {{"i2cdump", "-y", "1"}, "missing ADDRESS"},
        {{"i2cdump", "-y", "-r", "0x20", "1", "0x48"}, "invalid range '0x20'"},
        {{"i2cdump", "-y", "-r", "0x20-0x10", "1", "0x48"}, "LAST out of range: 0x10"},
        {{"i2cdump", "-y", "1", "0x48", "b", "1"}, "BANK is not available"},
        {{"i2cdump", "-y", "1", "0x48", "s"}, "invalid MODE 's'"},
        {{"i2cdetect", "-y"}, "missing I2CBUS"},
        {{"i2cdetect", "-y", "-q", "1"}, "-q is not available: the board has no quick write"},
        {{"i2cdetect", "-y", "1", "3"}, "missing LAST"},
        {{"i2cdetect", "-y", "1", "0x10", "3"}, "LAST out of range: 3"},
        {{"i2cdetect", "-F", "1"}, "-F is not available: the board lists no adapter functionality"},
    };
    for (const Wrong& c : cases) {
        const ToolRun run = runTool({c.args, {}, ""});
        EXPECT_EQ(run.exitCode, 2) << c.message;
        EXPECT_THAT(run.err, StartsWith("dravo " + c.args[0] + ": " + c.message)) << c.message;
        // The usage text must start on a line of its own and be that of the command typed, not
        // dravo's general one.
        EXPECT_THAT(run.err, HasSubstr("\nusage: dravo " + c.args[0] + " ")) << c.message;
        EXPECT_TRUE(run.sentNothing()) << c.message;
    }
}

// In a session the chip holds for its line only; the session's target is
// named again before its next byte write, at every change of address.
TEST(I2cToolsSession, ByteWritesAfterAChipLineNameTheSessionTarget) {
    ScratchDir dir;
    // The command "run" takes its lines from stdin and works through them in one process, so the
    // chip named last carries over from line to line, which separate runs could not show.
    const ToolRun run = runTool({{"-q", "run"},
                                 {{"BRELDRAVO_SIM_IMAGE", dir.write("image", kImage)}},
                                 "set 0x10 0x11\n"
                                 "i2cset -y 1 0x48 0x10 0x22\n"
                                 "set 0x11 0x33\n"
                                 "address 0x48\n"
                                 "i2cget -y 1 0x03 0\n"
                                 "set 0x12 0x44\n"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The write requests hold 0xa0 and the data byte, so each change of chip shows as a setup
    // before the next write. The line "address 0x48" sends nothing by itself. The i2cget of 0x03
    // needs no setup, because a byte read carries the address in its own request (0xa003), but the
    // write after it names 0x48 again: without that setup, 0x44 could land in chip 0x03.
    EXPECT_THAT(
        run.exchanges,
        ElementsAre(kSetup03, "VR_I2C_WRITE_BYTE value=0xa011 index=0x0010 read-back=1 -> ok [00]",
                    kSetup48, "VR_I2C_WRITE_BYTE value=0xa022 index=0x0010 read-back=1 -> ok [00]",
                    kSetup03, "VR_I2C_WRITE_BYTE value=0xa033 index=0x0011 read-back=1 -> ok [00]",
                    "VR_I2C_READ_BYTE value=0xa003 index=0x0000 read-back=1 -> ok [00]", kSetup48,
                    "VR_I2C_WRITE_BYTE value=0xa044 index=0x0012 read-back=1 -> ok [00]"));
}

// A single read gives its result as "value", here the whole word as a number with its bytes
// already put in order: [ef be] becomes 0xbeef.
TEST(I2cToolsJson, OneObjectPerCommand) {
    ScratchDir dir;
    const ToolRun run = runTool({{"--json", "-q", "i2cget", "-y", "1", "0x48", "0x10", "w"},
                                 {{"BRELDRAVO_SIM_IMAGE", dir.write("image", kImage)}},
                                 ""});
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_FALSE(lines.empty());
    const nlohmann::json result = nlohmann::json::parse(lines.back());
    EXPECT_EQ(result["command"], "i2cget");
    EXPECT_EQ(result["ok"], true);
    EXPECT_EQ(result["address_word"], 0xa048);
    EXPECT_EQ(result["value"], 0xbeef);
}

// A stopped i2cdump's table: the header, then the rows of the whole table
// up to register done - 1, the last one cut after its cells read.
std::string firstRegistersOf(const std::string& table, size_t done, bool wide) {
    // A row shows 8 words or 16 bytes. A cell is its hex digits and one blank, so both kinds of
    // row are 40 or 48 columns wide after the label.
    const size_t perRow = wide ? 8 : 16;
    const size_t cellWidth = wide ? 5 : 3;
    const std::vector<std::string> lines = linesOf(table);
    // The header is kept even when done is 0, in which case the loop adds no row. The at() calls
    // throw if the table is shorter than done asks for, which fails the test instead of reading
    // past the end.
    std::string text = lines.at(0) + "\n";
    for (size_t row = 0; row * perRow < done; ++row) {
        std::string line = lines.at(row + 1);
        // How many cells of this row were read: with done = 20 in a byte table, row 0 keeps
        // min(16, 20) = 16 and row 1 keeps min(16, 4) = 4.
        const size_t kept = std::min(perRow, done - row * perRow);
        const size_t cells = 6;  // after "abcd: "
        // Blanks the unread cells and keeps the line's length, since a cut row is padded to full
        // width. With 4 cells kept in a byte row, columns 18 to 53 are cleared.
        for (size_t i = cells + kept * cellWidth; i < cells + perRow * cellWidth; ++i)
            line[i] = ' ';
        // The ASCII column starts three blanks after the cells, at column 6 + 48 + 3 = 57, with
        // one character a register; 4 kept cells clear it from column 61 on. Word rows have no
        // such column.
        if (!wide)  // the ASCII column
            for (size_t i = cells + perRow * cellWidth + 3 + kept; i < line.size(); ++i)
                line[i] = ' ';
        text += line + "\n";
    }
    return text;
}

// i2cdumps of all 65536 registers of the default chip in a script, so that
// the signal comes during one; each row goes out as it is read.
TEST(I2cDumpSignal, EachSignalStopsBetweenExchangesAndKeepsEveryRowRead) {
    struct Stopped {
        int signal;
        const char* mode;
    };
    // Covers the three signals and both modes without running each pairing, as one pass dumps all
    // registers several times over.
    for (const Stopped& c : {Stopped{SIGTERM, "b"}, Stopped{SIGHUP, "w"}, Stopped{SIGINT, "b"},
                             Stopped{SIGTERM, "w"}}) {
        const bool wide = std::string(c.mode) == "w";
        const std::string line = std::string("i2cdump -y -r 0-0xffff 1 0x03 ") + c.mode + "\n";
        // The same dump left undisturbed serves as the reference: what the stopped run prints must
        // be made of whole copies of it and one cut copy.
        const ToolRun whole = runTool({{"-q", "run"}, {}, line});
        ASSERT_EQ(whole.exitCode, 0) << whole.err;
        std::string script;
        // Eight dumps in a row give the signal a long stretch to land in. Which of them it stops
        // is not fixed, so the test reads that from the message afterwards.
        for (int i = 0; i < 8; ++i) script += line;
        ToolInput input{{"-q", "run"}, {}, script};
        input.signal = c.signal;
        // The signal waits for a number of exchanges and not for a time, so a slow or fast machine
        // does not move it to before the first dump.
        input.signalAfterExchanges = kDumpUnderWay;
        const ToolRun run = runTool(input);
        // The shell convention for a process ended by a signal: 143 for SIGTERM (15), 130 for
        // SIGINT (2), 129 for SIGHUP (1).
        EXPECT_EQ(run.exitCode, 128 + c.signal) << c.signal << c.mode;
        std::smatch found;
        // Must match before going on, since the line number and the register count that it
        // captures are the base of the checks below.
        ASSERT_TRUE(std::regex_search(
            run.err, found,
            std::regex("stdin:([0-9]+): i2cdump: interrupted after ([0-9]+) of 65536 registers\n")))
            << run.err;
        // Script lines count from 1, so the dumps before the stopped one number stoppedLine - 1
        // and must have been printed whole.
        const size_t stoppedLine = std::stoul(found[1]);
        const size_t done = std::stoul(found[2]);
        // A count of 65536 would mean that the dump had finished and should not have been reported
        // as interrupted.
        EXPECT_LT(done, 65536u);
        std::string expected;
        for (size_t i = 1; i < stoppedLine; ++i) expected += whole.out;
        expected += firstRegistersOf(whole.out, done, wide);
        EXPECT_EQ(run.out, expected) << c.signal << c.mode;
        // One read a register (a word read led by its word setup), none after the stop.
        EXPECT_EQ(run.exchanges.size(), (wide ? 2 : 1) * (65536 * (stoppedLine - 1) + done))
            << c.signal << c.mode;
    }
}

TEST(I2cDumpSignal, JsonRowsAreWholeObjectsUpToTheStop) {
    ToolInput input{{"--json", "-q", "i2cdump", "-y", "-r", "0-0xffff", "1", "0x03", "w"}, {}, ""};
    input.signal = SIGTERM;
    // One dump alone ends soon after it begins: the signal comes while its
    // rows fill a pipe that nobody reads yet, so it cannot end first.
    input.signalWhenOutBlocks = true;
    const ToolRun run = runTool(input);
    EXPECT_EQ(run.exitCode, 128 + SIGTERM);
    // Counts the values in the row objects so far. As the dump starts at register 0, it is also
    // the register at which the next row has to begin.
    size_t values = 0;
    nlohmann::json last;
    for (const std::string& line : linesOf(run.out)) {
        last = nlohmann::json::parse(line);  // throws on a cut line
        // Picks out the row objects. The object that reports the stop has "ok" false and is left
        // in last when the loop ends; a key that is missing reads as null here and does not match.
        if (last["command"] == "i2cdump" && last["ok"] == true) {
            // A lost, repeated or swapped row shows up here, because its first register no longer
            // equals the number of values before it.
            EXPECT_EQ(last["register"], values);
            values += last["values"].size();
        }
    }
    EXPECT_EQ(last["command"], "i2cdump");
    EXPECT_EQ(last["ok"], false);
    EXPECT_EQ(last["exit"], 128 + SIGTERM);
    // The message and the "read" field must both agree with the values really printed, so a reader
    // of the stream can tell where to resume.
    EXPECT_EQ(last["error"], "interrupted after " + std::to_string(values) + " of 65536 registers");
    EXPECT_EQ(last["read"], values);
}

TEST(I2cToolsHelp, SaysAnyBusMeansTheBoard) {
    // Help is asked for without an I2CBUS or a chip, so it has to be answered before the missing
    // arguments are noticed; otherwise the exit code would be 2.
    for (const char* command : {"i2cdetect", "i2cget", "i2cset", "i2cdump"}) {
        const ToolRun run = runTool({{command, "--help"}, {}, ""});
        EXPECT_EQ(run.exitCode, 0) << command;
        EXPECT_THAT(run.out, HasSubstr("any I2CBUS number means the board")) << command;
        EXPECT_TRUE(run.sentNothing()) << command;
    }
}

}  // namespace
