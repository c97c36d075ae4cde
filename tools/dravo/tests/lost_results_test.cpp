// Nothing read is lost: a failed register read or write is named, what was
// read before it is shown, a dump goes on past it, and the exit code is 1.
// Every register is read exactly once (reading clears some registers).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "tool_process.h"

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Makes chosen USB exchanges fail through the simulator's environment variable and checks what the
// tool still prints, which registers it names and how many exchanges it sent. The argument is a
// comma-separated list of exchange numbers, counted from 1, so each test works out which register
// a number falls on. Byte reads take one exchange each; word reads and writes take a setup and
// then the transfer. Dumps carry on after a failure, while get and set stop at it, and the
// exchange counts prove both.
std::map<std::string, std::string> failing(const std::string& exchanges) {
    return {{"BRELDRAVO_SIM_FAIL_EXCHANGE", exchanges}};
}

// Matches the index as the exchange log prints it. The trailing space ends the match after the
// four digits; 13 characters and the NUL fit in the 16 bytes.
std::string indexOf(unsigned reg) {
    char text[16];
    std::snprintf(text, sizeof text, "index=0x%04x ", reg);
    return text;
}

// Adds a bool per line, so a line that holds the part twice still counts once.
size_t countOf(const std::vector<std::string>& lines, const std::string& part) {
    size_t n = 0;
    for (const std::string& line : lines) n += line.find(part) != std::string::npos;
    return n;
}

TEST(LostResults, ADumpShowsAFailedCellAsXXAndGoesOn) {
    // Exchange 200 reads register 0xc7.
    const ToolRun run = runTool({{"-q", "dump"}, failing("200"), ""});
    EXPECT_EQ(run.exitCode, 1);
    const std::vector<std::string> lines = linesOf(run.out);
    // Two heading lines and 16 rows of 16 registers, so the row for 0x00c0 is at index 2 + 0xc.
    ASSERT_EQ(lines.size(), 2u + 16u) << run.out;
    EXPECT_EQ(lines[2 + 0xc],
              "00c0: 00 00 00 00 00 00 00 XX 00 00 00 00 00 00 00 00    .......X........");
    EXPECT_EQ(lines.back(),
              "00f0: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00    ................");
    EXPECT_THAT(
        run.err,
        StartsWith("dravo dump: Dravo_ReadI2C failed reading 1 of 256 byte registers of I2C "
                   "target 0xa003: 0x00c7\n"));
    // Exactly 256 exchanges, each with its own index in order: the failed register was not tried
    // again and none was skipped.
    ASSERT_EQ(run.exchanges.size(), 256u);
    for (unsigned reg = 0; reg < 256; ++reg)
        EXPECT_THAT(run.exchanges[reg], HasSubstr(indexOf(reg))) << reg;
}

TEST(LostResults, AWordDumpMarksOnlyTheFailedWords) {
    // Word registers 0x20..0x27: exchange 4 is the read of 0x21, exchange 7
    // the setup before 0x23; either failure loses only its own word.
    const ToolRun run = runTool({{"-q", "dump", "-w", "0x20", "0x27"}, failing("4,7"), ""});
    EXPECT_EQ(run.exitCode, 1);
    // Exchanges 1 and 2 belong to 0x20, 3 and 4 to 0x21, 5 and 6 to 0x22. The failed setup 7 has
    // no read after it, so 0x24 starts at exchange 8.
    EXPECT_THAT(run.out, HasSubstr("\n0020: 0000 XXXX 0000 XXXX 0000 0000 0000 0000\n"));
    EXPECT_THAT(
        run.err,
        StartsWith("dravo dump: Dravo_ReadI2CWord failed reading 2 of 8 word registers of I2C "
                   "target 0xa003: 0x0021, 0x0023\n"));
    EXPECT_EQ(run.exchanges.size(), 2u * 8u - 1u);  // no read after the failed setup
}

// Neighbouring failures are joined into one range, unlike the separate registers of the word dump
// above. The second row shows that the dump went on after a whole row of failures.
TEST(LostResults, ADumpOfAnAbsentTargetNamesEveryRegisterAsOneRange) {
    const ToolRun run = runTool({{"-q", "-a", "0x51", "dump", "0", "0x1f"}, {}, ""});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(
        run.out,
        HasSubstr("0010: XX XX XX XX XX XX XX XX XX XX XX XX XX XX XX XX    XXXXXXXXXXXXXXXX\n"));
    EXPECT_THAT(
        run.err,
        StartsWith("dravo dump: Dravo_ReadI2C failed reading 32 of 32 byte registers of I2C "
                   "target 0xa051: 0x0000 to 0x001f\n"));
}

TEST(LostResults, GetPrintsTheValuesBeforeTheFailureAndNamesIt) {
    ScratchDir dir;
    const std::string image = dir.write("image", "0010: 01 02 03 04 05 06 07 08\n");
    // Exchange 5 is the fifth byte, 0x0014. The image gives the first four registers distinct
    // values, so the output shows they are the ones really read.
    const ToolRun run =
        runTool({{"-q", "get", "0x10", "8"},
                 {{"BRELDRAVO_SIM_IMAGE", image}, {"BRELDRAVO_SIM_FAIL_EXCHANGE", "5"}},
                 ""});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "0x01 0x02 0x03 0x04\n");
    EXPECT_THAT(
        run.err,
        StartsWith("dravo get: Dravo_ReadI2C failed reading byte register 0x0014 of I2C target "
                   "0xa003 (the 4 registers before it were read)\n"));
    // The run stops at the failure, as the library's would.
    ASSERT_EQ(run.exchanges.size(), 5u);
    EXPECT_THAT(run.exchanges.back(), EndsWith("-> failed (error 31)"));

    // Setup and read of 0x10 are exchanges 1 and 2, those of 0x11 are 3 and 4, so the second read
    // fails and one value is left to print.
    const ToolRun words = runTool({{"-q", "get", "-w", "0x10", "3"}, failing("4"), ""});
    EXPECT_EQ(words.exitCode, 1);
    EXPECT_EQ(words.out, "0x0000\n");
    EXPECT_THAT(
        words.err,
        StartsWith("dravo get: Dravo_ReadI2CWord failed reading word register 0x0011 of I2C "
                   "target 0xa003 (the register before it was read)\n"));
}

TEST(LostResults, SetNamesTheRegisterThatFailedAndHowManyWereWritten) {
    // Exchange 1 names the target; 4 is the third write.
    const ToolRun run = runTool({{"-q", "set", "0x10", "1", "2", "3", "4", "5"}, failing("4"), ""});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(
        run.err,
        StartsWith("dravo set: Dravo_WriteI2C failed writing 0x03 to byte register 0x0012 of "
                   "I2C target 0xa003 (the 2 registers before it were written)\n"));
    // The target setup and three writes: nothing was sent for 0x0013 and 0x0014 after the failure.
    EXPECT_EQ(run.exchanges.size(), 4u);

    const ToolRun words =
        runTool({{"-q", "set", "-w", "0x20", "0x1234", "0x5678"}, failing("4"), ""});
    EXPECT_EQ(words.exitCode, 1);
    EXPECT_THAT(words.err,
                StartsWith("dravo set: Dravo_WriteI2CWord failed writing 0x5678 to word register "
                           "0x0021 of I2C target 0xa003 (the register before it was written)\n"));
    // Each word write has its own setup, so the fourth exchange is the write of the second word.
    EXPECT_EQ(countOf(words.exchanges, "VR_I2C_WORD_SETUP"), 2u);
}

TEST(LostResults, JsonGivesFailedCellsAsNullAndSaysWhichFailed) {
    const ToolRun dump = runTool({{"--json", "dump", "0x10", "0x13"}, failing("3"), ""});
    EXPECT_EQ(dump.exitCode, 1);
    const std::vector<std::string> lines = linesOf(dump.out);
    // The implicit open, the dump's one row, then what failed.
    ASSERT_EQ(lines.size(), 3u) << dump.out;
    // The row says "ok":true although it holds a null. A reader has to look at the closing object
    // to learn that the dump failed.
    EXPECT_EQ(lines[1],
              "{\"command\":\"dump\",\"ok\":true,\"address_word\":40963,\"register\":16,"
              "\"width\":8,\"last\":19,\"values\":[0,0,null,0]}");
    // Exchange 3 is register 0x12, or 18. "read" is 4 here with one failure among them, so it
    // includes the failed register.
    EXPECT_THAT(
        lines[2],
        StartsWith("{\"command\":\"dump\",\"ok\":false,\"register\":16,\"last\":19,\"read\":4,"
                   "\"failed\":[18],\"exit\":1,"
                   "\"error\":\"Dravo_ReadI2C failed reading 1 of 4 byte registers"));
    EXPECT_EQ(dump.err, "");

    const ToolRun get = runTool({{"--json", "get", "0x10", "4"}, failing("3"), ""});
    EXPECT_EQ(get.exitCode, 1);
    ASSERT_EQ(linesOf(get.out).size(), 2u) << get.out;
    // A failed get gives one object, not a row and a closing one. Its values end with the null of
    // the register where it stopped, so the fourth register has no entry.
    EXPECT_THAT(
        linesOf(get.out).back(),
        StartsWith(
            "{\"command\":\"get\",\"ok\":false,\"address_word\":40963,\"register\":16,\"width\":8,"
            "\"values\":[0,0,null],\"failed\":[18],\"exit\":1,"));
}

// One call per register sends what one run would; the byte writes are led
// by the word setup that names their target.
TEST(LostResults, ByteRunsSendTheSameExchangesAsOneLibraryRun) {
    const ToolRun run = runTool({{"-q", "run"}, {}, "set 0x10 0xaa 0xbb\nget 0x10 2\n"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "0xaa 0xbb\n");
    // A byte write carries only the high byte of the target, 0xa0, beside its data, as in 0xa0aa.
    // The setup before it supplies the full word 0xa003. One setup serves both writes, and the
    // reads carry the full word themselves.
    EXPECT_THAT(run.exchanges,
                ElementsAre("VR_I2C_WORD_SETUP value=0xa003 index=0x0000 read-back=0 -> ok []",
                            "VR_I2C_WRITE_BYTE value=0xa0aa index=0x0010 read-back=1 -> ok [00]",
                            "VR_I2C_WRITE_BYTE value=0xa0bb index=0x0011 read-back=1 -> ok [00]",
                            "VR_I2C_READ_BYTE value=0xa003 index=0x0010 read-back=1 -> ok [aa]",
                            "VR_I2C_READ_BYTE value=0xa003 index=0x0011 read-back=1 -> ok [bb]"));
}

}  // namespace
