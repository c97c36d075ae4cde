// verify --image: the board against a saved register image, one read per
// register, every difference listed; the image's mistakes and limits; the
// image read when its line runs; images of several targets (program too).
#include <regex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tool_process.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::SizeIs;
using ::testing::StartsWith;

namespace {

// The board: target 0xa048 with bytes 0 to 5 and words 0x10 to 0x12.
const char kBoard[] =
    "I2C target 0xa048 (hardware address 0xa0, device address 0x48): byte registers 0x0000 to "
    "0x0005\n"
    "0000: 41 00 ff 07 00 00\n"
    "I2C target 0xa048 (hardware address 0xa0, device address 0x48): word registers 0x0010 to "
    "0x0012\n"
    "0010: beef 0000 1234\n";

// Its saved image: cells that hold no value (XX, --, ----) are not compared.
const char kBoardImage[] =
    "I2C target 0xa048 (hardware address 0xa0, device address 0x48): byte registers 0x0000 to "
    "0x0005\n"
    "       0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n"
    "0000: 41 00 ff 07 XX --                                  A...\n"
    "I2C target 0xa048 (hardware address 0xa0, device address 0x48): word registers 0x0010 to "
    "0x0012\n"
    "       0,8  1,9  2,a  3,b  4,c  5,d  6,e  7,f\n"
    "0010: beef ---- 1234\n";

// Builds the exchange line of one successful byte read as ToolRun::exchanges holds it, without its
// number. bytes is the value in hex without 0x; target goes in as written. A line is about 65
// characters, well within the buffer: readByte("0xa048", 2, "ff") gives "VR_I2C_READ_BYTE
// value=0xa048 index=0x0002 read-back=1 -> ok [ff]".
std::string readByte(const char* target, int reg, const char* bytes) {
    char text[100];
    std::snprintf(text, sizeof text,
                  "VR_I2C_READ_BYTE value=%s index=0x%04x read-back=1 -> ok [%s]", target, reg,
                  bytes);
    return text;
}

// Six registers hold a value in the image: bytes 0 to 3 and words 0x10 and 0x12. They take eight
// exchanges, as each word read has a set-up before it; the cells XX, -- and ---- cause none.
TEST(VerifyImage, AMatchingBoardIsOneReadPerRegister) {
    ScratchDir dir;
    const std::string image = dir.write("image", kBoardImage);
    const ToolRun run = runTool({{"-q", "verify", "--image", image},
                                 {{"BRELDRAVO_SIM_IMAGE", dir.write("board", kBoard)}},
                                 ""});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "6 registers match the image " + image + "\n");
    EXPECT_EQ(run.err, "");
    // The same set-up line comes before both word reads, with index 0 whatever the register. The
    // bytes read back come low byte first, so [ef be] is 0xbeef.
    const std::string setup = "VR_I2C_WORD_SETUP value=0xa048 index=0x0000 read-back=1 -> ok [00]";
    EXPECT_THAT(
        run.exchanges,
        ElementsAre(readByte("0xa048", 0, "41"), readByte("0xa048", 1, "00"),
                    readByte("0xa048", 2, "ff"), readByte("0xa048", 3, "07"), setup,
                    "VR_I2C_READ_WORD value=0xa048 index=0x0010 read-back=2 -> ok [ef be]", setup,
                    "VR_I2C_READ_WORD value=0xa048 index=0x0012 read-back=2 -> ok [34 12]"));
}

// The script changes byte 1 from 0x00 to 0x10 and word 0x12 from 0x1234 to 0x4321, then chooses
// target 3. The differences still name 0xa048, because the image's headers and not the session's
// choice decide where a row is read.
TEST(VerifyImage, ListsEveryDifference) {
    ScratchDir dir;
    const std::string image = dir.write("image", kBoardImage);
    const ToolRun run = runTool({{"-q", "run"},
                                 {{"BRELDRAVO_SIM_IMAGE", dir.write("board", kBoard)}},
                                 "address 0x48\n"
                                 "set 1 0x10\n"
                                 "set -w 0x12 0x4321\n"
                                 "address 3\n"
                                 "verify --image " +
                                     image + "\nset 0x20 1\n"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(
        linesOf(run.out),
        ElementsAre(StartsWith("I2C address word 0xa048"), StartsWith("I2C address word 0xa003"),
                    "I2C target 0xa048 byte register 0x0001: board 0x10, image 0x00",
                    "I2C target 0xa048 word register 0x0012: board 0x4321, image 0x1234"));
    EXPECT_THAT(run.err, StartsWith("stdin:5: verify: 2 of 6 registers differ from the image " +
                                    image + "\n"));
}

// A failed read is a difference, named; the rest is still compared.
TEST(VerifyImage, AFailedReadIsADifference) {
    // The range 0-3 leaves four byte registers at one exchange each, so failing exchange 2 hits
    // register 1. Word registers in the range would shift that number, as each takes two
    // exchanges.
    ScratchDir dir;
    const std::string image = dir.write("image", kBoardImage);
    const ToolRun run = runTool({{"-q", "verify", "--image", image, "0-3"},
                                 {{"BRELDRAVO_SIM_IMAGE", dir.write("board", kBoard)},
                                  {"BRELDRAVO_SIM_FAIL_EXCHANGE", "2"}},
                                 ""});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out,
              "I2C target 0xa048 byte register 0x0001: read failed (Dravo_ReadI2C), image 0x00\n");
    EXPECT_THAT(run.err, StartsWith("dravo verify: 1 of 4 registers differ from the image " +
                                    image + " (1 of them could not be read)\nhint: "));
    // Four exchanges show that registers 2 and 3 were read after the failure, and that the failed
    // read was not repeated.
    EXPECT_THAT(run.exchanges, SizeIs(4));
}

// An i2cdump table names no target: its rows are the chosen target's.
TEST(VerifyImage, AnI2cdumpTableIsTheChosenTargets) {
    ScratchDir dir;
    const std::string board = dir.write("board", kBoard);
    const std::string table =
        dir.write("table",
                  "No size specified (using byte-data access)\n"
                  "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n"
                  "00: 41 00 fe XX                                        A..X            \n");
    // The table's row label is 00, so its cells are registers 0 to 2 of the target that -a
    // chooses, here 0xa048. XX is not compared, which leaves three reads, and register 2 differs:
    // 0xff on the board, 0xfe in the table.
    const ToolRun run = runTool(
        {{"-q", "-a", "0x48", "verify", "--image", table}, {{"BRELDRAVO_SIM_IMAGE", board}}, ""});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "I2C target 0xa048 byte register 0x0002: board 0xff, image 0xfe\n");
    EXPECT_THAT(run.exchanges, SizeIs(3));
}

// Without BRELDRAVO_SIM_IMAGE the simulated board has no target 0xa048, so the read fails and the
// difference carries null for the board's value. The range is the single register 0x12, which
// makes compared 1.
TEST(VerifyImage, JsonListsTheDifferences) {
    ScratchDir dir;
    const std::string image = dir.write("image", kBoardImage);
    const ToolRun run = runTool({{"--json", "-q", "verify", "--image=" + image, "0x12"}, {}, ""});
    EXPECT_EQ(run.exitCode, 1);
    const nlohmann::json result = nlohmann::json::parse(linesOf(run.out).back());
    EXPECT_EQ(result["ok"], false);
    EXPECT_EQ(result["compared"], 1);
    // The lines below index element 0, so the test has to stop here when the list is empty.
    ASSERT_THAT(result["differences"], SizeIs(1));
    EXPECT_EQ(result["differences"][0]["address_word"], 0xa048);
    EXPECT_EQ(result["differences"][0]["register"], 0x12);
    EXPECT_EQ(result["differences"][0]["board"], nullptr);  // no such target without the image
    EXPECT_EQ(result["differences"][0]["image"], 0x1234);
}

// The SPI row holds one value and one empty cell, so the note counts 1 register. It goes to stderr
// and leaves the exit code at 0, as the one I2C register matches the simulator's default board.
TEST(VerifyImage, SpiRowsAreNotCompared) {
    ScratchDir dir;
    const std::string image = dir.write("image",
                                        "I2C target 0xa003 (hardware address 0xa0, device address "
                                        "0x03): byte registers 0x0000 to 0x0000\n"
                                        "0000: 00\n"
                                        "SPI registers 0x000 to 0x001\n"
                                        "0000: 00000001 --------\n");
    const ToolRun run = runTool({{"-q", "verify", "--image", image}, {}, ""});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "1 register match the image " + image + "\n");
    EXPECT_EQ(run.err,
              "dravo verify: note: 1 SPI register of the image not compared (verify compares I2C "
              "registers)\n");
    EXPECT_THAT(run.exchanges, SizeIs(1));
}

TEST(VerifyImage, ImageMistakesAreUsageErrorsNamingFileAndLine) {
    ScratchDir dir;
    const std::string header = "       0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {header + "0000: 41 zz\n", ", line 2: a cell is not a hex number"},
        {header + "0000:41 00\n", ", line 2: cells out of place"},
        {"just words\n", ", line 1 (the end): no register in it"},
        {header + std::string("0000: 41\0 00\n", 13), ", line 2: the line holds a NUL byte"},
        {header + std::string(1024 * 1024 + 1, 'a') + "\n",
         ", line 2: the line is longer than 1 MiB (1048576 bytes), the most a line may hold"},
        {std::string(16 * 1024 * 1024 + 1, '\n'),
         ", line 16777217: the line takes the file past 16 MiB (16777216 bytes), the most a "
         "file may hold"},
    };
    for (const auto& c : cases) {
        const std::string image = dir.write("image", c.first);
        const ToolRun run = runTool({{"-q", "verify", "--image", image}, {}, ""});
        EXPECT_EQ(run.exitCode, 2) << c.second;
        EXPECT_THAT(run.err, StartsWith("dravo verify: register image " + image + c.second))
            << c.second;
        EXPECT_TRUE(run.sentNothing()) << c.second;
    }
}

// /dev/zero has neither an end nor a line end, so a tool that read the file or the line whole
// before checking it would not finish. Its first byte is a NUL, so that message comes before the
// one for the line's length.
TEST(VerifyImage, EndlessInputIsRefusedAsItArrives) {
    const ToolRun zero = runTool({{"-q", "verify", "--image", "/dev/zero"}, {}, ""});
    EXPECT_EQ(zero.exitCode, 2);
    EXPECT_THAT(
        zero.err,
        StartsWith("dravo verify: register image /dev/zero, line 1: the line holds a NUL byte"));
}

TEST(VerifyImage, ArgumentMistakes) {
    ScratchDir dir;
    const std::string image = dir.write("image", kBoardImage);
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"verify", "--image", dir.path() + "/none"},
         "register image " + dir.path() +
             "/none: cannot read it: No such file or "
             "directory"},
        {{"verify", "--image", dir.path()},
         "register image " + dir.path() + ", line 1: cannot read it: Is a directory"},
        {{"verify", "--image"}, "missing the value of --image"},
        {{"verify", "--image", image, "0x20-0x30"},
         "no I2C register of the image " + image + " is in RANGE 0x20-0x30"},
        {{"verify", "--image", image, "0x20-0x10"}, "LAST out of range: 0x10"},
        {{"verify", "--image", image, "1", "2"}, "unexpected argument '2'"},
        {{"verify", "--image", image, "-w"}, "unknown option -w"},
    };
    for (const auto& c : cases) {
        const ToolRun run = runTool({c.first, {}, ""});
        EXPECT_EQ(run.exitCode, 2) << c.second;
        EXPECT_THAT(run.err, StartsWith("dravo verify: " + c.second)) << c.second;
        EXPECT_TRUE(run.sentNothing()) << c.second;
    }
}

// A script file is checked whole before it runs, yet its image commands
// read the image as it is when their line runs: the lines before may have
// written it, whatever the file held before the run (or that there was none).
TEST(VerifyImage, AScriptComparesWithTheImageAsItIsWhenItsLineRuns) {
    // What the file holds before the run. Read too early, the first and last state would end in a
    // usage error, exit code 2, instead of the comparison. An empty text means that no file is
    // written, not an empty one.
    const std::vector<std::pair<std::string, std::string>> before = {
        {"no file", ""},
        {"the board as it was",
         "I2C target 0xa003 (hardware address 0xa0, device address 0x03): byte registers 0x0000 "
         "to 0x000f\n"
         "0000: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"},
        {"no image", "just words\n"},
    };
    for (const auto& state : before) {
        for (const bool fromFile : {true, false}) {
            ScratchDir dir;
            const std::string image = dir.path() + "/g.txt";
            if (!state.second.empty()) dir.write("g.txt", state.second);
            // dump saves registers 0 to 0x0f of the default target, 16 of them, with 0x00 in
            // register 3; set then changes the board and not the file, so verify finds one
            // difference.
            const std::string lines = "dump --image " + image +
                                      " 0 0x0f\nset 3 0x55\nverify --image " + image + " 0-0x0f\n";
            const std::string script = dir.write("s.dravo", lines);
            const ToolRun run = fromFile ? runTool({{"-q", "run", script}, {}, ""})
                                         : runTool({{"-q", "run"}, {}, lines});
            const std::string what = state.first + (fromFile ? ", script file" : ", stdin");
            EXPECT_EQ(run.exitCode, 1) << what << ": " << run.err;
            EXPECT_THAT(linesOf(run.out),
                        ::testing::Contains(
                            "I2C target 0xa003 byte register 0x0003: board 0x55, image 0x00"))
                << what;
            EXPECT_THAT(run.err, StartsWith((fromFile ? script : std::string("stdin")) +
                                            ":3: verify: 1 of 16 registers differ from the image " +
                                            image + "\n"))
                << what;
        }
    }
}

// program --image in a script writes the image as the lines before left it.
TEST(VerifyImage, AScriptProgramsTheImageAsItIsWhenItsLineRuns) {
    const std::vector<std::pair<std::string, std::string>> before = {
        {"no file", ""},
        {"another image",
         "I2C target 0xa003 (hardware address 0xa0, device address 0x03): byte registers 0x0010 "
         "to 0x0010\n"
         "0010: 42\n"},
    };
    for (const auto& state : before) {
        ScratchDir dir;
        const std::string image = dir.path() + "/g.txt";
        if (!state.second.empty()) dir.write("g.txt", state.second);
        // The file gets 0x00 from register 0x10, set puts 0x77 on the board, and program writes
        // the file's 0x00 back.
        const std::string script = dir.write(
            "s.dravo", "dump --image " + image + " 0x10 0x10\nset 0x10 0x77\nprogram --image " +
                           image + "\nget 0x10\n");
        const ToolRun run = runTool({{"-q", "run", script}, {}, ""});
        EXPECT_EQ(run.exitCode, 0) << state.first << ": " << run.err;
        const std::vector<std::string> out = linesOf(run.out);
        ASSERT_FALSE(out.empty()) << state.first;
        EXPECT_THAT(out, ::testing::Contains(StartsWith(
                             "programmed 1 register of I2C target 0xa003 from " + image + " (")))
            << state.first;
        // 0x00 tells the outcomes apart: 0x77 would mean that program wrote nothing, 0x42 that it
        // wrote the old image.
        EXPECT_EQ(out.back(), "0x00") << state.first;
    }
}

// What no line before it writes is read at the check as well: a missing or
// malformed image stops the script before anything is sent.
TEST(VerifyImage, AScriptsImageThatNoLineBeforeWritesIsCheckedFirst) {
    // lines may start with MALFORMED, a mark for the loop below and not part of the script;
    // without it the image file does not exist.
    struct Case {
        std::string lines;  // IMAGE stands for the image's path
        std::string message;
    };
    const std::vector<Case> cases = {
        {"get 0\nverify --image IMAGE\n", ":2: verify: register image IMAGE: cannot read it"},
        {"verify --image IMAGE\ndump --image IMAGE 0 0\n",
         ":1: verify: register image IMAGE: cannot read it"},
        {"get 0\nprogram --image IMAGE\n", ":2: program: register image IMAGE: cannot read it"},
        {"MALFORMED get 0\nverify --image IMAGE\n",
         ":2: verify: register image IMAGE, line 1 (the end): no register in it"},
        {"MALFORMED get 0\nprogram --image IMAGE\n",
         ":2: program: register image IMAGE, line 1 (the end): no register in it"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        const std::string image = dir.path() + "/g.txt";
        std::string lines = std::regex_replace(c.lines, std::regex("IMAGE"), image);
        if (lines.rfind("MALFORMED ", 0) == 0) {
            dir.write("g.txt", "just words\n");
            lines.erase(0, 10);
        }
        const std::string script = dir.write("s.dravo", lines);
        const ToolRun run = runTool({{"-q", "run", script}, {}, ""});
        EXPECT_EQ(run.exitCode, 2) << c.lines;
        EXPECT_THAT(run.err,
                    StartsWith(script + std::regex_replace(c.message, std::regex("IMAGE"), image)))
            << c.lines;
        EXPECT_TRUE(run.sentNothing()) << c.lines;
    }
}

// An image that a line before was to write but did not is missed when the
// line runs: a usage error there, the lines before having run.
TEST(VerifyImage, AnImageMissingWhenItsLineRunsIsAUsageErrorThen) {
    ScratchDir dir;
    const std::string image = dir.path() + "/no-folder/g.txt";
    const std::string script =
        dir.write("s.dravo", "dump --image " + image + " 0 0\nverify --image " + image + "\n");
    const ToolRun run = runTool({{"-q", "run", "-k", script}, {}, ""});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(linesOf(run.err),
                ElementsAre(StartsWith(script + ":1: dump: cannot write the image " + image),
                            script + ":2: verify: register image " + image +
                                ": cannot read it: No such file or directory"));
    // The trace shows an open or an exchange: the failure came while running, not at the check
    // before it.
    EXPECT_FALSE(run.sentNothing());
}

// An image whose rows name target 0xa050 before 0xa003: each register is
// read from its own target, the difference names the right one, and the
// line after reads the session's own target again, wherever the image's
// targets leave off.
const char kTwoTargetBoard[] =
    "I2C target 0xa050 (hardware address 0xa0, device address 0x50): byte registers 0x0000 to "
    "0x0001\n"
    "0000: 50 51\n"
    "I2C target 0xa003 (hardware address 0xa0, device address 0x03): byte registers 0x0000 to "
    "0x0001\n"
    "0000: 03 04\n"
    "I2C target 0xa048 (hardware address 0xa0, device address 0x48): byte registers 0x0000 to "
    "0x0001\n"
    "0000: 48 49\n";

// The same bytes as the board's first two targets, so an unchanged board matches. Target 0xa048 is
// on the board but not here, which gives the tests a session target that the image does not touch.
const char kTwoTargetImage[] =
    "I2C target 0xa050 (hardware address 0xa0, device address 0x50): byte registers 0x0000 to "
    "0x0001\n"
    "0000: 50 51\n"
    "I2C target 0xa003 (hardware address 0xa0, device address 0x03): byte registers 0x0000 to "
    "0x0001\n"
    "0000: 03 04\n";

// A target the session may be on. On kTwoTargetBoard register 0 holds the device address itself,
// 0x48 on 0xa048, so the value that get 0 prints tells which target was read.
struct OwnTarget {
    const char* device;  // "" for the default
    const char* word;
    const char* firstByte;  // its register 0
};
const std::vector<OwnTarget> kOwnTargets = {
    {"", "0xa003", "0x03"},      // the image's last target
    {"0x48", "0xa048", "0x48"},  // none of the image's
    {"0x50", "0xa050", "0x50"},  // the image's first
};

// No line for the default target, as a new session is already on 0xa003. A line that is returned
// makes the tool print one line of its own, which the tests remove before comparing.
std::string addressLine(const OwnTarget& own) {
    return *own.device ? std::string("address ") + own.device + "\n" : "";
}

TEST(VerifyImage, AnImageOfTwoTargetsIsComparedTargetByTargetAndLeavesTheChoice) {
    struct Differing {
        const char* device;
        const char* line;
    };
    const std::vector<Differing> differing = {
        {"0x50", "I2C target 0xa050 byte register 0x0001: board 0x99, image 0x51"},
        {"3", "I2C target 0xa003 byte register 0x0001: board 0x99, image 0x04"},
    };
    ScratchDir dir;
    const std::string board = dir.write("board", kTwoTargetBoard);
    const std::string image = dir.write("image", kTwoTargetImage);
    for (const OwnTarget& own : kOwnTargets) {
        for (const Differing& d : differing) {
            const std::string what = std::string("own ") + own.word + ", differing -a " + d.device;
            // -k is needed because verify fails on the difference, and the get after it is what
            // shows the session's target. The -a before set counts for that line alone.
            const ToolRun run = runTool({{"-q", "run", "-k"},
                                         {{"BRELDRAVO_SIM_IMAGE", board}},
                                         addressLine(own) + "-a " + d.device +
                                             " set 1 0x99\nverify --image " + image + "\nget 0\n"});
            EXPECT_EQ(run.exitCode, 1) << what << ": " << run.err;
            std::vector<std::string> out = linesOf(run.out);
            if (*own.device) out.erase(out.begin());  // address's line
            EXPECT_THAT(out, ElementsAre(d.line, own.firstByte)) << what;
            ASSERT_GE(run.exchanges.size(), 5u) << what;
            // verify's four reads and the read of get 0; the write made by set lies before them.
            const std::vector<std::string> last(run.exchanges.end() - 5, run.exchanges.end());
            // The changed register reads 99 on the target that set wrote and keeps its value on
            // the other: with 0x50, register 1 gives 99 there and 04 on 0xa003. The + 2 below
            // skips the 0x of firstByte.
            const bool on50 = std::string(d.device) == "0x50";
            EXPECT_THAT(
                last,
                ElementsAre(readByte("0xa050", 0, "50"), readByte("0xa050", 1, on50 ? "99" : "51"),
                            readByte("0xa003", 0, "03"), readByte("0xa003", 1, on50 ? "04" : "99"),
                            readByte(own.word, 0, own.firstByte + 2)))
                << what;
        }
    }
}

// program --image of the same order writes each target its own registers
// and leaves the session's target chosen, with --verify too.
TEST(VerifyImage, ProgramOfTwoTargetsWritesTargetByTargetAndLeavesTheChoice) {
    // None of these bytes is on the board beforehand, so a register that was not written, or was
    // written on the wrong target, shows.
    const char image[] =
        "I2C target 0xa050 (hardware address 0xa0, device address 0x50): byte registers 0x0000 "
        "to 0x0001\n"
        "0000: 5a 5b\n"
        "I2C target 0xa003 (hardware address 0xa0, device address 0x03): byte registers 0x0000 "
        "to 0x0001\n"
        "0000: 3a 3b\n";
    ScratchDir dir;
    const std::string board = dir.write("board", kTwoTargetBoard);
    const std::string path = dir.write("image", image);
    for (const OwnTarget& own : kOwnTargets) {
        for (const char* verify : {"", " --verify"}) {
            const std::string what = std::string("own ") + own.word + verify;
            const ToolRun run = runTool({{"-q", "run"},
                                         {{"BRELDRAVO_SIM_IMAGE", board}},
                                         addressLine(own) + "program --image " + path + verify +
                                             "\nget 0\n-a 0x50 get 0 2\n-a 3 get 0 2\n"});
            EXPECT_EQ(run.exitCode, 0) << what << ": " << run.err;
            std::vector<std::string> out = linesOf(run.out);
            if (*own.device) out.erase(out.begin());
            // What get 0 finds after program: the image's byte on 0xa050 or 0xa003, and 0x48 on
            // 0xa048, which the image does not name.
            const std::string ownByte = std::string(own.word) == "0xa050"   ? "0x5a"
                                        : std::string(own.word) == "0xa003" ? "0x3a"
                                                                            : "0x48";
            EXPECT_THAT(out, ElementsAre(StartsWith("program"), ownByte, "0x5a 0x5b", "0x3a 0x3b"))
                << what;
            // The exchange of get 0: a read of the session's own target.
            ASSERT_GE(run.exchanges.size(), 5u) << what;
            // The two reads of two registers at the end take four exchanges, so get 0 is the fifth
            // from the end, with --verify or without.
            EXPECT_EQ(run.exchanges[run.exchanges.size() - 5],
                      readByte(own.word, 0, ownByte.c_str() + 2))
                << what;
        }
    }
}

// Without --image, verify is still expect, register names included.
TEST(VerifyImage, VerifyWithoutAnImageIsExpect) {
    ScratchDir dir;
    // The map gives the name CTRL to byte register 0x10, and the default board reads 0x00 there.
    // The output is the text of expect and shows the number, not CTRL.
    const std::string map = dir.write("regs.map", "CTRL 0x10 byte\n");
    const ToolRun run = runTool({{"-q", "--map", map, "verify", "CTRL", "0"}, {}, ""});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "byte register 0x0010: read 0x00 as expected\n");
}

}  // namespace
