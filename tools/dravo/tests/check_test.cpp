// Checks at the bench: expect (verify) compares a register, detect finds the
// I2C targets, set -m changes only some bits, set -r reads back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tool_process.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

std::map<std::string, std::string> exampleImage() {
    return {{"BRELDRAVO_SIM_IMAGE", DRAVO_EXAMPLE_IMAGE}};
}

// Register 0x10 of the example image holds 0x44, word register 1 0xbeef.
TEST(Expect, AMatchPassesAndAMismatchNamesWhatWasRead) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"expect", "0x10", "0x44"}, 0, "byte register 0x0010: read 0x44 as expected\n", ""},
        {{"verify", "0x10", "0x40", "0xf0"},
         0,
         "byte register 0x0010: read 0x44 as expected under mask 0xf0\n",
         ""},
        {{"expect", "0x10", "0x40"},
         1,
         "",
         "dravo expect: byte register 0x0010: read 0x44, expected 0x40\n"},
        {{"expect", "0x10", "0x40", "0x0f"},
         1,
         "",
         "dravo expect: byte register 0x0010: read 0x44, expected 0x40 under mask 0x0f\n"},
        // Bits of VALUE outside MASK are not compared: 0x4f under 0xf0 is 0x40.
        {{"expect", "0x10", "0x4f", "0xf0"},
         0,
         "byte register 0x0010: read 0x44 as expected under mask 0xf0\n",
         ""},
        {{"expect", "0x10", "0x3f", "0xf0"},
         1,
         "",
         "dravo expect: byte register 0x0010: read 0x44, expected 0x3f under mask 0xf0\n"},
        {{"expect", "-w", "1", "0xbeef"}, 0, "word register 0x0001: read 0xbeef as expected\n", ""},
        {{"verify", "-w", "1", "0xbe00", "0x00ff"},
         1,
         "",
         "dravo verify: word register 0x0001: read 0xbeef, expected 0xbe00 under mask 0x00ff\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"-q"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ToolRun run = runTool({args, exampleImage(), ""});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args[1];
        EXPECT_EQ(run.out, c.out) << c.args[1];
        EXPECT_EQ(run.err, c.err) << c.args[1];
        EXPECT_EQ(run.exchanges.size(), c.args[1] == "-w" ? 2u : 1u) << c.args[1];
    }
}

TEST(Expect, KeepGoingRunsTheWholeScriptAndExitsWithTheWorst) {
    ScratchDir dir;
    const std::string script =
        dir.write("check.dravo", "expect 0x10 0x45\nexpect 0x11 0x72\nget 0x12\n");
    const ToolRun run = runTool({{"-q", "run", "-k", script}, exampleImage(), ""});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "byte register 0x0011: read 0x72 as expected\n0x61\n");
    EXPECT_EQ(run.err, script + ":1: expect: byte register 0x0010: read 0x44, expected 0x45\n");

    const ToolRun stops = runTool({{"-q", "run", script}, exampleImage(), ""});
    EXPECT_EQ(stops.exitCode, 1);
    EXPECT_EQ(stops.exchanges.size(), 1u);
}

TEST(Expect, AFailedReadIsNotAMismatch) {
    const ToolRun run = runTool({{"-q", "-a", "0x51", "expect", "0", "0"}, {}, ""});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err,
                StartsWith("dravo expect: Dravo_ReadI2C failed reading byte register 0x0000 of I2C "
                           "target 0xa051\n"));
}

TEST(Detect, ShowsTheTwoTargetsOfTheExampleImageAsI2cdetectDoes) {
    const ToolRun run = runTool({{"-q", "detect"}, exampleImage(), ""});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "I2C targets behind hardware address 0xa0, device addresses 0x03 to 0x77:\n"
              "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f\n"
              "00:          03 -- -- -- -- -- -- -- -- -- -- -- --\n"
              "10: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- --\n"
              "20: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- --\n"
              "30: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- --\n"
              "40: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- --\n"
              "50: 50 -- -- -- -- -- -- -- -- -- -- -- -- -- -- --\n"
              "60: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- --\n"
              "70: -- -- -- -- -- -- -- --\n"
              "2 answered; 115 gave no answer to two reads, or their exchanges failed (the "
              "board cannot tell the two apart)\n");
    // One byte read of register 0 at each address, a second where none
    // answered, then the hardware address, which the board answers itself,
    // and nothing else: the next byte write names its own target.
    ASSERT_EQ(run.exchanges.size(), 2u + 115u * 2u + 1u);
    EXPECT_EQ(run.exchanges[0],
              "VR_I2C_READ_BYTE value=0xa003 index=0x0000 read-back=1 -> ok [42]");
    EXPECT_EQ(run.exchanges[1],
              "VR_I2C_READ_BYTE value=0xa004 index=0x0000 read-back=1 -> failed (error 31)");
    EXPECT_EQ(run.exchanges[2], run.exchanges[1]);
    EXPECT_EQ(run.exchanges[2u + 115u * 2u - 1u],
              "VR_I2C_READ_BYTE value=0xa077 index=0x0000 read-back=1 -> failed (error 31)");
    EXPECT_EQ(run.exchanges.back(),
              "VR_SET_I2C_HW_ADDRESS value=0x00a0 index=0x0000 read-back=1 -> ok [00]");
}

// A byte write goes to the target the board last selected; after detect (and
// after a line's own -a) that is the chosen target again, not the last one
// tried, so a write lands where the user meant it.
TEST(Detect, LeavesByteWritesGoingToTheChosenTarget) {
    const ToolRun run = runTool({{"-q", "run"},
                                 exampleImage(),
                                 "detect 0x50 0x50\nset 0x10 0x99\n-a 0x50 get 0\nset 0x11 0x98\n"
                                 "get 0x10 2\n-a 0x50 get 0x10 2\n"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(linesOf(run.out),
                ::testing::ElementsAre(
                    "I2C targets behind hardware address 0xa0, device addresses 0x50 to 0x50:",
                    "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f", "50: 50", "1 answered",
                    "0x45", "0x99 0x98", "0x00 0x00"));
}

TEST(Detect, GivesTheListInJsonAndKeepsTheChosenAddress) {
    const ToolRun run =
        runTool({{"--json", "run"}, exampleImage(), "address 0x50\ndetect 0 0x10\nget 0\n"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out;
    EXPECT_EQ(
        lines[2],
        "{\"command\":\"detect\",\"line\":2,\"ok\":true,\"hw_address\":160,\"first\":0,\"last\":16,"
        "\"found\":[3],\"no_answer\":16,\"second_try\":0,\"not_probed\":0}");
    // The get after it reads the chosen target at 0x50 again.
    EXPECT_THAT(lines[3], HasSubstr("\"address_word\":41040,"));
    EXPECT_THAT(lines[3], HasSubstr("\"values\":[69]"));
}

TEST(SetMask, ChangesOnlyTheMaskedBits) {
    const ToolRun run =
        runTool({{"-q", "run"}, exampleImage(), "set -m 0x0f 0x10 0x3a\nget 0x10\n"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "0x4a\n");  // 0x44 with its low nibble from 0x3a
    EXPECT_THAT(run.exchanges,
                ElementsAre("VR_I2C_READ_BYTE value=0xa003 index=0x0010 read-back=1 -> ok [44]",
                            "VR_I2C_WRITE_BYTE value=0xa04a index=0x0010 read-back=1 -> ok [00]",
                            "VR_I2C_READ_BYTE value=0xa003 index=0x0010 read-back=1 -> ok [4a]"));
}

TEST(SetMask, AFailedReadWritesNothingToItsRegister) {
    const ToolRun run = runTool({{"-q", "set", "-m", "0xff00", "-w", "0x20", "1", "2"},
                                 {{"BRELDRAVO_SIM_FAIL_EXCHANGE", "6"}},
                                 ""});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(
        run.err,
        StartsWith("dravo set: Dravo_ReadI2CWord failed reading word register 0x0021 of I2C target "
                   "0xa003 to change its -m bits; not written (the register before it was "
                   "written)\n"));
    EXPECT_EQ(run.exchanges.size(), 6u);
}

TEST(SetReadBack, ReadsEachRegisterBackAfterItsWrite) {
    const ToolRun run = runTool({{"-q", "set", "-r", "0x10", "1", "2"}, {}, ""});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.exchanges,
                ElementsAre("VR_I2C_WORD_SETUP value=0xa003 index=0x0000 read-back=0 -> ok []",
                            "VR_I2C_WRITE_BYTE value=0xa001 index=0x0010 read-back=1 -> ok [00]",
                            "VR_I2C_READ_BYTE value=0xa003 index=0x0010 read-back=1 -> ok [01]",
                            "VR_I2C_WRITE_BYTE value=0xa002 index=0x0011 read-back=1 -> ok [00]",
                            "VR_I2C_READ_BYTE value=0xa003 index=0x0011 read-back=1 -> ok [02]"));

    const ToolRun failed =
        runTool({{"-q", "set", "-rw", "0x10", "1"}, {{"BRELDRAVO_SIM_FAIL_EXCHANGE", "4"}}, ""});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_THAT(
        failed.err,
        StartsWith("dravo set: Dravo_ReadI2CWord failed reading back word register 0x0010 of "
                   "I2C target 0xa003 (it was written)\n"));
}

// Registers that do not keep what is written (BRELDRAVO_SIM_CHIPS on the
// example image: 0x00 holds 0x42, 0x07 0x10, 0x10 0x44, word 0 0x1234):
// the read-back names both values, exit 1; i2cset -r warns as i2cset does
// first. A write the chip does not acknowledge fails before any read-back.
TEST(SetReadBack, NamesWhatTheRegisterKeptOfTheWrite) {
    ScratchDir dir;
    unsigned written = 0;
    const auto chips = [&](const std::string& statement) {
        return dir.write("chips" + std::to_string(++written) + ".txt",
                         "target 0xa003\n" + statement + "\n");
    };
    struct Case {
        std::string chips;  // the statement for target 0xa003
        std::vector<std::string> args;
        int exitCode;
        std::string out;
        std::string err;
        size_t exchanges;
    };
    const std::string mismatch = "Warning - data mismatch - wrote ";
    const std::string notAnswering =
        "hint: check that an I2C target answers at device address 0x03 behind hardware address "
        "0xa0 (choose others with -a DEV and --hw HW before the command; 'dravo detect' lists "
        "the targets)\n";
    const std::vector<Case> cases = {
        {"read-only 0x00",
         {"set", "-r", "0", "0x43"},
         1,
         "",
         "dravo set: byte register 0x0000: wrote 0x43, read back 0x42\n",
         3},
        {"read-only 0x00",
         {"i2cset", "-y", "-r", "1", "0x03", "0", "0x43"},
         1,
         mismatch + "0x43, read back 0x42\n",
         "dravo i2cset: byte register 0x0000 of I2C target 0xa003: wrote 0x43, read back 0x42\n",
         3},
        // The run stops at the register that did not keep its value.
        {"read-only 0x10 bits 0xf0",
         {"set", "-r", "0x0f", "0x01", "0x5a", "0x03"},
         1,
         "",
         "dravo set: byte register 0x0010: wrote 0x5a, read back 0x4a\n",
         5},
        {"read-only word 0x00",
         {"set", "-r", "-w", "0", "0x4321"},
         1,
         "",
         "dravo set: word register 0x0000: wrote 0x4321, read back 0x1234\n",
         4},
        {"read-only word 0x00",
         {"i2cset", "-y", "-r", "1", "0x03", "0", "0x4321", "w"},
         1,
         mismatch + "0x4321, read back 0x1234\n",
         "dravo i2cset: word register 0x0000 of I2C target 0xa003: wrote 0x4321, read back "
         "0x1234\n",
         4},
        {"read-only 0x00 nack",
         {"set", "-r", "0", "0x43"},
         1,
         "",
         "dravo set: Dravo_WriteI2CWord (the word setup that names the target) or Dravo_WriteI2C "
         "failed writing 0x43 to byte register 0x0000 of I2C target 0xa003; nothing written\n" +
             notAnswering,
         2},
        {"self-clearing 0x07 bits 0x02",
         {"set", "-r", "7", "0x12"},
         1,
         "",
         "dravo set: byte register 0x0007: wrote 0x12, read back 0x10\n",
         3},
        {"self-clearing 0x07 bits 0x02",
         {"i2cset", "-y", "-r", "1", "0x03", "7", "0x12"},
         1,
         mismatch + "0x12, read back 0x10\n",
         "dravo i2cset: byte register 0x0007 of I2C target 0xa003: wrote 0x12, read back 0x10\n",
         3},
        // Status bits: a 1 clears bit 2, a 0 leaves it set.
        {"write-1-clears 0x10 bits 0x0f",
         {"set", "-r", "0x10", "0x44"},
         1,
         "",
         "dravo set: byte register 0x0010: wrote 0x44, read back 0x40\n",
         3},
        {"write-1-clears 0x10 bits 0x0f",
         {"i2cset", "-y", "-r", "1", "0x03", "0x10", "0x40"},
         1,
         mismatch + "0x40, read back 0x44\n",
         "dravo i2cset: byte register 0x0010 of I2C target 0xa003: wrote 0x40, read back 0x44\n",
         3},
        // A register without a statement keeps what is written.
        {"read-only 0x00",
         {"i2cset", "-y", "-r", "1", "0x03", "0x05", "0x12"},
         0,
         "Value 0x12 written, readback matched\n",
         "",
         3},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"-q"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ToolRun run = runTool({args,
                                     {{"BRELDRAVO_SIM_IMAGE", DRAVO_EXAMPLE_IMAGE},
                                      {"BRELDRAVO_SIM_CHIPS", chips(c.chips)}},
                                     ""});
        const std::string what = c.chips + ": " + c.args[0] + " " + c.args.back();
        EXPECT_EQ(run.exitCode, c.exitCode) << what;
        EXPECT_EQ(run.out, c.out) << what;
        EXPECT_EQ(run.err, c.err) << what;
        EXPECT_EQ(run.exchanges.size(), c.exchanges) << what;
    }
}

// A byte write carries no device address: the board writes the target its
// last read or word setup named. Each set names its chosen target first
// with a word setup, whatever happened before: an address
// change, a line's own -a, detect, a failed setup, a reopen.
std::vector<std::string> targetsNamedBeforeByteWrites(const ToolRun& run) {
    std::vector<std::string> named;
    for (size_t i = 0; i < run.exchanges.size(); ++i) {
        if (run.exchanges[i].rfind("VR_I2C_WRITE_BYTE", 0) != 0) continue;
        const bool led = i > 0 && run.exchanges[i - 1].rfind("VR_I2C_WORD_SETUP", 0) == 0;
        named.push_back(led ? run.exchanges[i - 1].substr(18, 12) : "not named");
    }
    return named;
}

TEST(SetByte, NamesItsTargetFirstAfterEveryChange) {
    struct Case {
        const char* what;
        std::string script;
        std::vector<std::string> named;  // "value=0xa003" before each byte write
        std::string out;                 // the read-backs at the end
    };
    const std::string readBack = "get 0x10\n-a 0x50 get 0x10\n";
    const std::vector<Case> cases = {
        {"address",
         "set 0x10 0x11\naddress 0x50\nset 0x10 0x22\naddress 3\nset 0x11 0x33\n" + readBack,
         {"value=0xa003", "value=0xa050", "value=0xa003"},
         "0x11\n0x22\n"},
        {"a line's own -a",
         "-a 0x50 set 0x10 0x22\nset 0x10 0x11\n" + readBack,
         {"value=0xa050", "value=0xa003"},
         "0x11\n0x22\n"},
        {"detect",
         "set 0x10 0x11\ndetect\nset 0x10 0x12\n" + readBack,
         {"value=0xa003", "value=0xa003"},
         "0x12\n0x00\n"},
        {"a failed setup",
         "-a 0x51 set 0x10 0x22\nset 0x10 0x11\n" + readBack,
         {"value=0xa003"},
         "0x11\n0x00\n"},
        {"a reopen",
         "address 0x50\nset 0x10 0x22\nopen\nset 0x10 0x23\naddress 3\n" + readBack,
         {"value=0xa050", "value=0xa050"},
         "0x44\n0x23\n"},
        {"-m's read names it",
         "set -m 0xff 0x10 0x11\nset 0x10 0x12\n" + readBack,
         {"not named", "value=0xa003"},
         "0x12\n0x00\n"},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        // From standard input and from a script file alike.
        const std::string script = dir.write("names.dravo", c.script);
        for (const ToolInput& input :
             {ToolInput{{"-q", "run", "-k"}, exampleImage(), c.script},
              ToolInput{{"-q", "run", "-k", script}, exampleImage(), ""}}) {
            const ToolRun run = runTool(input);
            EXPECT_EQ(targetsNamedBeforeByteWrites(run), c.named) << c.what;
            EXPECT_EQ(
                run.out.substr(run.out.size() < c.out.size() ? 0 : run.out.size() - c.out.size()),
                c.out)
                << c.what << "\n"
                << run.out << run.err;
        }
    }
}

// Another hardware address: the same setup names the target behind it
// (none answers there on the simulated board).
TEST(SetByte, NamesATargetBehindAnotherHardwareAddress) {
    const ToolRun run = runTool({{"-q", "--hw", "0xa2", "set", "0x10", "1", "2"}, {}, ""});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.exchanges, ElementsAre("VR_I2C_WORD_SETUP value=0xa203 index=0x0000 "
                                           "read-back=0 -> failed (error 31)"));
}

// No target answers at 0x51: the setup is refused and nothing is written,
// where the board would otherwise have written device 3.
TEST(SetByte, WritesNothingWhenNoTargetAnswersAtTheChosenAddress) {
    const ToolRun run = runTool({{"-q", "-a", "0x51", "set", "0x10", "0x99"}, exampleImage(), ""});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err,
                StartsWith("dravo set: Dravo_WriteI2CWord (the word setup that names the target) "
                           "or Dravo_WriteI2C failed writing 0x99 to byte register 0x0010 of I2C "
                           "target 0xa051; nothing written\nhint: check that an I2C target "
                           "answers at device address 0x51"));
    EXPECT_THAT(run.exchanges, ElementsAre("VR_I2C_WORD_SETUP value=0xa051 index=0x0000 "
                                           "read-back=0 -> failed (error 31)"));
}

}  // namespace
