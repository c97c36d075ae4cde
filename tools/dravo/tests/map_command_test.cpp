// Register maps in use: --map and 'map FILE', names in get, set and dump
// --map, the map's access, and bad maps refused before anything is sent.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tool_process.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Environment that starts the simulated board from the example image. The tests count on these
// values in it: byte 0x00 is 0x42, byte 0x07 is 0x10, byte 0x10 is 0x44 and word 0x02 is 0x0001. A
// change to that image means new numbers below.
const std::map<std::string, std::string> kExampleImage = {
    {"BRELDRAVO_SIM_IMAGE", DRAVO_EXAMPLE_IMAGE}};

// ID can only be read, CMD only written, CTRL is a byte with two fields and CFG a word with one.
// The order matters too: the listing of dump --map follows it, so CFG comes last although 0x02 is
// below 0x07.
const char kMap[] =
    "ID     0x00 byte ro\n"
    "CTRL   0x07 byte\n"
    "CTRL.EN   0\n"
    "CTRL.MODE 5:4\n"
    "CMD    0x08 byte wo\n"
    "CFG    0x02 word\n"
    "CFG.RATE 3:0\n";

TEST(MapCommand, NamesStandForTheirRegistersAndWidths) {
    ScratchDir dir;
    const std::string map = dir.write("regs.map", kMap);
    const ToolRun get = runTool({{"-q", "--map", map, "get", "CTRL"}, kExampleImage, ""});
    EXPECT_EQ(get.exitCode, 0) << get.err;
    EXPECT_EQ(get.out, "0x10\n");
    EXPECT_THAT(get.exchanges,
                ElementsAre("VR_I2C_READ_BYTE value=0xa003 index=0x0007 read-back=1 -> ok [10]"));

    // A word register is read and written as one, without -w.
    const ToolRun word = runTool(
        {{"-q", "--map=" + map, "run"}, kExampleImage, "get CFG\nset CFG 0x1234\nget -w CFG\n"});
    EXPECT_EQ(word.exitCode, 0) << word.err;
    // Two lines for three commands: set prints nothing, and the second value comes from get -w
    // CFG, which shows that -w is accepted on a register the map calls a word.
    EXPECT_EQ(word.out, "0x0001\n0x1234\n");
    ASSERT_GE(word.exchanges.size(), 2u);
    EXPECT_THAT(word.exchanges[0], StartsWith("VR_I2C_WORD_SETUP"));
    EXPECT_THAT(
        word.exchanges,
        testing::Contains("VR_I2C_WRITE_WORD value=0x1234 index=0x0002 read-back=0 -> ok []"));

    // No image this time: setting a whole register needs no old value, so no read of 0x0007 is
    // expected. The data 0x5a is the low byte of value, and the setup before it names the target.
    const ToolRun set = runTool({{"-q", "--map", map, "set", "CTRL", "0x5a"}, {}, ""});
    EXPECT_EQ(set.exitCode, 0) << set.err;
    EXPECT_THAT(set.exchanges,
                ElementsAre("VR_I2C_WORD_SETUP value=0xa003 index=0x0000 read-back=0 -> ok []",
                            "VR_I2C_WRITE_BYTE value=0xa05a index=0x0007 read-back=1 -> ok [00]"));
}

TEST(MapCommand, SettingAFieldChangesOnlyItsBits) {
    ScratchDir dir;
    const std::string map = dir.write("regs.map", kMap);
    // CTRL holds 0x10: MODE 1. Setting MODE to 2 reads it and writes 0x20.
    const ToolRun run = runTool({{"-q", "--map", map, "set", "CTRL.MODE", "2"}, kExampleImage, ""});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The new byte is worked out from the old one: 0x10 with bits 5:4 cleared is 0x00, and 2
    // shifted left by 4 gives 0x20. No setup is expected before the write, as the read has just
    // named the same target.
    EXPECT_THAT(run.exchanges,
                ElementsAre("VR_I2C_READ_BYTE value=0xa003 index=0x0007 read-back=1 -> ok [10]",
                            "VR_I2C_WRITE_BYTE value=0xa020 index=0x0007 read-back=1 -> ok [00]"));
    // The byte case shows the neighbours kept: EN set in 0x10 gives 0x11, with MODE still 1. The
    // word case turns 0x0001 into 0x000f.
    const ToolRun en = runTool({{"-q", "--map", map, "run"},
                                kExampleImage,
                                "set CTRL.EN 1\nget CTRL\nset CFG.RATE 0xf\nget CFG\n"});
    EXPECT_EQ(en.exitCode, 0) << en.err;
    EXPECT_EQ(en.out, "0x11\n0x000f\n");

    // A field brings its mask from the map (bits 5:4 are 0x30), so even the same mask given with
    // -m is refused, before any exchange.
    const ToolRun mask =
        runTool({{"--map", map, "set", "-m0x30", "CTRL.MODE", "2"}, kExampleImage, ""});
    EXPECT_EQ(mask.exitCode, 2);
    EXPECT_THAT(mask.err,
                StartsWith("dravo set: a field is its own mask: -m goes with register numbers\n"));
    EXPECT_TRUE(mask.sentNothing());
}

TEST(MapCommand, GettingAFieldReadsItsRegisterOnce) {
    ScratchDir dir;
    const std::string map = dir.write("regs.map", kMap);
    const ToolRun run =
        runTool({{"-q", "--map", map, "run"}, kExampleImage, "get CTRL.MODE\nget CFG.RATE\n"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // A field is shifted down to bit 0 before printing: bits 5:4 of 0x10 are 1, and bits 3:0 of
    // 0x0001 are 1.
    EXPECT_EQ(run.out, "0x1\n0x1\n");
    ASSERT_EQ(run.exchanges.size(), 3u);  // CTRL; CFG's setup and read
    EXPECT_EQ(run.exchanges[0],
              "VR_I2C_READ_BYTE value=0xa003 index=0x0007 read-back=1 -> ok [10]");

    std::map<std::string, std::string> env = kExampleImage;
    env["BRELDRAVO_SIM_FAIL_EXCHANGE"] = "1";
    const ToolRun failed = runTool({{"-q", "--map", map, "get", "CTRL.MODE"}, env, ""});
    EXPECT_EQ(failed.exitCode, 1);
    // Nothing may look like a value on standard output when the read failed. The error names the
    // register CTRL and not the field, as the whole register is what is read.
    EXPECT_EQ(failed.out, "");
    EXPECT_THAT(failed.err,
                StartsWith("dravo get: Dravo_ReadI2C failed reading byte register 0x0007 (CTRL) of "
                           "I2C target 0xa003\n"));
}

TEST(MapCommand, ExpectComparesAFieldUnderItsMask) {
    ScratchDir dir;
    const std::string map = dir.write("regs.map", kMap);
    const ToolRun match =
        runTool({{"-q", "--map", map, "expect", "CTRL.MODE", "1"}, kExampleImage, ""});
    EXPECT_EQ(match.exitCode, 0) << match.err;
    EXPECT_EQ(match.out, "CTRL.MODE (bits 5:4 of byte register 0x0007): read 0x1 as expected\n");
    // verify with a register and a value makes the same comparison as expect. A mismatch exits 1,
    // whereas a line that is refused exits 2.
    const ToolRun differs =
        runTool({{"-q", "--map", map, "verify", "CTRL.MODE", "2"}, kExampleImage, ""});
    EXPECT_EQ(differs.exitCode, 1);
    EXPECT_THAT(differs.err, StartsWith("dravo verify: CTRL.MODE (bits 5:4 of byte register "
                                        "0x0007): read 0x1, expected 0x2\n"));
    // A word register's field, and a whole register with its own mask.
    const ToolRun word = runTool(
        {{"-q", "--map", map, "run"}, kExampleImage, "expect CFG.RATE 1\nexpect CTRL 0x10 0xf0\n"});
    EXPECT_EQ(word.exitCode, 0) << word.err;
    ASSERT_FALSE(word.exchanges.empty());
    EXPECT_THAT(word.exchanges[0], StartsWith("VR_I2C_WORD_SETUP"));

    // A word after VALUE is a mask for whole registers only; a field already has its own, so this
    // is a usage error.
    const ToolRun twoMasks =
        runTool({{"--map", map, "expect", "CTRL.MODE", "1", "0xff"}, kExampleImage, ""});
    EXPECT_EQ(twoMasks.exitCode, 2);
    EXPECT_THAT(twoMasks.err,
                StartsWith("dravo expect: unexpected argument '0xff' (a field takes one VALUE; "
                           "CTRL.MODE is bits 5:4)\n"));
}

TEST(MapCommand, AFieldOfAWriteOnlyRegisterCannotBeSetAlone) {
    ScratchDir dir;
    const std::string map = dir.write("cmd.map", "CMD 0x08 byte wo\nCMD.GO 0\n");
    // Changing one bit of CMD means reading the other seven first, and the map forbids that read.
    // The refusal comes from the map alone, so no image is needed.
    const ToolRun field = runTool({{"--map", map, "set", "CMD.GO", "1"}, {}, ""});
    EXPECT_EQ(field.exitCode, 2);
    EXPECT_THAT(
        field.err,
        StartsWith("dravo set: register CMD is write-only in the map: setting CMD.GO reads it "
                   "first; set the whole register\n"));
    EXPECT_TRUE(field.sentNothing());
    // The whole register has no other bits to keep, so the same map lets it through: the setup,
    // then the write of 0x01, and no read.
    const ToolRun whole = runTool({{"-q", "--map", map, "set", "CMD", "1"}, {}, ""});
    EXPECT_EQ(whole.exitCode, 0) << whole.err;
    EXPECT_THAT(whole.exchanges,
                ElementsAre("VR_I2C_WORD_SETUP value=0xa003 index=0x0000 read-back=0 -> ok []",
                            "VR_I2C_WRITE_BYTE value=0xa001 index=0x0008 read-back=1 -> ok [00]"));
}

// -f lets a command past the map's access; write-only cells of a dump are
// not read unless -f, and show as --.
TEST(MapCommand, ForceOverridesTheAccessAndDumpLeavesWriteOnlyCellsUnread) {
    ScratchDir dir;
    const std::string map = dir.write("regs.map", kMap);
    // The cases name a register by number and by name, and give the option as -f, bundled as -fy
    // and spelled --force. With no image the registers read as 0, so expect -f 8 0 matches and
    // exits 0.
    for (const std::vector<std::string>& words :
         std::vector<std::vector<std::string>>{{"set", "-f", "0", "1"},
                                               {"set", "-fy", "ID", "1"},
                                               {"get", "-f", "8"},
                                               {"get", "--force", "CMD"},
                                               {"expect", "-f", "8", "0"}}) {
        std::vector<std::string> args = {"-q", "--map", map};
        args.insert(args.end(), words.begin(), words.end());
        const ToolRun run = runTool({args, {}, ""});
        EXPECT_EQ(run.exitCode, 0) << words[0] << " " << words[1] << ": " << run.err;
        EXPECT_FALSE(run.exchanges.empty()) << words[0];
    }

    const ToolRun dump = runTool({{"-q", "--map", map, "dump", "0", "0xf"}, {}, ""});
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
    // Two lines come before the first row. The unread cell keeps its place, -- among the bytes and
    // - in the text column, so the later columns stay aligned with their registers.
    EXPECT_EQ(linesOf(dump.out).at(2),
              "0000: 00 00 00 00 00 00 00 00 -- 00 00 00 00 00 00 00    ........-.......");
    EXPECT_EQ(dump.exchanges.size(), 15u);  // 0x08 was not read
    // Such a dump still loads as a register image: -- leaves 0x08 as it is.
    const std::string image = dir.write("image.txt", dump.out);
    // Reads 0x07 to 0x09 without --map, so no access rule stops the read of 0x08, which still
    // gives 0x00.
    const ToolRun loaded = runTool({{"-q", "get", "7", "3"}, {{"BRELDRAVO_SIM_IMAGE", image}}, ""});
    EXPECT_EQ(loaded.exitCode, 0) << loaded.err;
    EXPECT_EQ(loaded.out, "0x00 0x00 0x00\n");
    const ToolRun forced = runTool({{"-q", "--map", map, "dump", "-f", "0", "0xf"}, {}, ""});
    EXPECT_EQ(forced.exchanges.size(), 16u);
    const ToolRun json = runTool({{"--json", "--map", map, "dump", "0", "0xf"}, {}, ""});
    // JSON marks the gap twice: null holds position 8 in values, so that index still equals
    // address in this dump from 0, and not_read lists the address.
    EXPECT_THAT(json.out, HasSubstr("\"values\":[0,0,0,0,0,0,0,0,null,0,0,0,0,0,0,0],"
                                    "\"not_read\":[8]}"));
}

TEST(MapCommand, AccessAndUnknownNamesAreUsageErrorsThatSendNothing) {
    ScratchDir dir;
    const std::string map = dir.write("regs.map", kMap);
    struct Case {
        // The command comes first. The failure messages below print words[1], so each case needs
        // at least two words.
        std::vector<std::string> words;
        std::string message;
    };
    // A run is checked over all its registers before it starts: get 0x06 4 covers 0x06 to 0x09,
    // and set -m from 0x06 with three values covers 0x06 to 0x08, so both meet CMD at 0x08. set -m
    // and set -r are refused for the read they need, hence "cannot be read" for a set. MODE has
    // two bits, so 4 is the first value beyond its range.
    const Case cases[] = {
        {{"set", "ID", "1"},
         "dravo set: register ID is read-only in the map: it cannot be set; -f sets it anyway\n"},
        {{"get", "CMD"},
         "dravo get: register CMD is write-only in the map: it cannot be read; -f reads it "
         "anyway\n"},
        // Numbers keep the map's access too, in every register of a run.
        {{"set", "0", "1"},
         "dravo set: byte register 0x0000 (ID) is read-only in the map " + map +
             ": it cannot be set; -f sets it anyway\n"},
        {{"set", "-m", "0xff", "0x06", "1", "2", "3"},
         "dravo set: byte register 0x0008 (CMD) is write-only in the map " + map +
             ": it cannot be read; -f reads it anyway\n"},
        {{"get", "0x08"},
         "dravo get: byte register 0x0008 (CMD) is write-only in the map " + map +
             ": it cannot be read; -f reads it anyway\n"},
        {{"get", "0x06", "4"},
         "dravo get: byte register 0x0008 (CMD) is write-only in the map " + map +
             ": it cannot be read; -f reads it anyway\n"},
        {{"expect", "-y", "8", "1"},
         "dravo expect: byte register 0x0008 (CMD) is write-only in the map " + map +
             ": it cannot be read; -f reads it anyway\n"},
        {{"set", "-r", "8", "1"},
         "dravo set: byte register 0x0008 (CMD) is write-only in the map " + map +
             ": it cannot be read; -f reads it anyway\n"},
        {{"get", "GAIN"}, "dravo get: no register GAIN in the map " + map + "\n"},
        {{"get", "ff"},
         "dravo get: no register ff in the map " + map +
             " (a number is decimal, or hex with 0x)\n"},
        {{"get", "CTRL.RANGE"},
         "dravo get: register CTRL has no field RANGE in the map " + map + "\n"},
        {{"get", "-w", "CTRL"},
         "dravo get: register CTRL is a byte register in the map; -w is for word registers\n"},
        {{"get", "CTRL.MODE", "2"}, "dravo get: unexpected argument '2' (a field is read alone)\n"},
        {{"set", "CTRL.MODE", "4"},
         "dravo set: VALUE out of range: 4 (must be 0 to 0x3 for CTRL.MODE, bits 5:4)\n"},
        {{"set", "CTRL.MODE", "1", "2"},
         "dravo set: unexpected argument '2' (a field takes one VALUE; CTRL.MODE is bits 5:4)\n"},
        {{"set", "CTRL.MODE"}, "dravo set: missing VALUE\n"},
        {{"set", "CMD.X", "1"}, "dravo set: register CMD has no field X in the map " + map + "\n"},
        {{"dump", "--map", "0x10"}, "dravo dump: dump --map takes no other arguments\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--map", map};
        args.insert(args.end(), c.words.begin(), c.words.end());
        const ToolRun run = runTool({args, {}, ""});
        EXPECT_EQ(run.exitCode, 2) << c.words[1];
        EXPECT_THAT(run.err, StartsWith(c.message)) << c.words[1];
        EXPECT_TRUE(run.sentNothing()) << c.words[1];
    }

    const ToolRun noMap = runTool({{"get", "CTRL"}, {}, ""});
    EXPECT_EQ(noMap.exitCode, 2);
    EXPECT_THAT(noMap.err,
                StartsWith("dravo get: REG is not a number: 'CTRL', and no register map is loaded; "
                           "give a register map with --map FILE or 'map FILE'\n"));
    EXPECT_TRUE(noMap.sentNothing());
}

TEST(MapCommand, ABadMapIsAUsageErrorNamingItsFileAndLine) {
    ScratchDir dir;
    const std::string bad = dir.write("bad.map", "CTRL 7 byte\nCTRL.EN 0\nCTRL.ON 0\n");
    const ToolRun global = runTool({{"--map", bad, "get", "0"}, {}, ""});
    EXPECT_EQ(global.exitCode, 2);
    // Compared whole: a bad --map is reported under plain dravo and not under the command get, and
    // no usage text follows.
    EXPECT_EQ(global.err, "dravo: " + bad + ":3: CTRL.ON (bit 0) overlaps CTRL.EN (bit 0)\n");
    EXPECT_TRUE(global.sentNothing());

    const ToolRun missing = runTool({{"--map", dir.path() + "/none.map", "get", "0"}, {}, ""});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(missing.err, "dravo: cannot read the register map " + dir.path() +
                               "/none.map: No such file or directory\n");

    // In a script the whole script is refused, before its first line runs.
    const std::string script = dir.write("steps.dravo", "set 0x10 1\nmap bad.map\nget CTRL\n");
    const ToolRun run = runTool({{"run", script}, {}, ""});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.err, StartsWith(script + ":2: map: " + bad +
                                    ":3: CTRL.ON (bit 0) overlaps CTRL.EN (bit 0)\n"));
    EXPECT_THAT(
        run.err,
        HasSubstr(script + ":3: get: REG is not a number: 'CTRL', and no register map is loaded"));
    EXPECT_TRUE(run.sentNothing());
}

TEST(MapCommand, AScriptLoadsAMapBesideItAndALaterMapReplacesIt) {
    ScratchDir dir;
    dir.write("regs.map", kMap);
    dir.write("other.map", "CTRL 0x10 byte\n");
    const std::string script =
        dir.write("steps.dravo", "map regs.map\nget CTRL\nmap other.map\nget CTRL\n");
    const ToolRun run = runTool({{"-q", "run", script}, kExampleImage, ""});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The same name gives two registers: 0x07 holding 0x10 under the first map, 0x10 holding 0x44
    // under the second. The count of 1 register shows that the maps are not merged. The summaries
    // appear even with -q.
    EXPECT_EQ(run.out, "register map " + dir.path() +
                           "/regs.map: 4 registers, 3 fields\n"
                           "0x10\n"
                           "register map " +
                           dir.path() +
                           "/other.map: 1 register, 0 fields\n"
                           "0x44\n");
}

TEST(MapCommand, DumpListsTheMapWithItsFieldsDecoded) {
    ScratchDir dir;
    const std::string map = dir.write("regs.map", kMap);
    const ToolRun run = runTool({{"-q", "--map", map, "dump", "--map"}, kExampleImage, ""});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Fields are decoded from the register's single read: 0x10 gives EN 0 and MODE 1. CMD keeps
    // its row, with ---- in place of a value.
    EXPECT_EQ(run.out,
              "ID    0x0000 byte 0x42   read-only\n"
              "CTRL  0x0007 byte 0x10\n"
              "  .EN    bit 0     0x0\n"
              "  .MODE  bits 5:4  0x1\n"
              "CMD   0x0008 byte ----   write-only\n"
              "CFG   0x0002 word 0x0001\n"
              "  .RATE  bits 3:0  0x1\n");
    // One read per readable register; the write-only one is not read.
    EXPECT_EQ(run.exchanges.size(), 2u + 2u);
}

TEST(MapCommand, DumpGoesOnPastAFailedRegisterAndNamesIt) {
    ScratchDir dir;
    const std::string map = dir.write("regs.map", kMap);
    std::map<std::string, std::string> env = kExampleImage;
    env["BRELDRAVO_SIM_FAIL_EXCHANGE"] = "2";  // ID, then CTRL
    const ToolRun run = runTool({{"-q", "--map", map, "dump", "--map"}, env, ""});
    EXPECT_EQ(run.exitCode, 1);
    // A failed register shows XX, unlike the ---- of one left unread on purpose, and its fields
    // are listed without values.
    EXPECT_THAT(run.out, HasSubstr("CTRL  0x0007 byte XX\n  .EN    bit 0\n  .MODE  bits 5:4\n"));
    EXPECT_THAT(run.out, HasSubstr("CFG   0x0002 word 0x0001\n"));
    EXPECT_THAT(run.err,
                StartsWith("dravo dump: reading failed for CTRL (0x0007) of I2C target 0xa003\n"));
}

TEST(MapCommand, DumpInJsonGivesEachRegisterWithNullWhereNotRead) {
    ScratchDir dir;
    const std::string map = dir.write("regs.map", kMap);
    std::map<std::string, std::string> env = kExampleImage;
    env["BRELDRAVO_SIM_FAIL_EXCHANGE"] = "2";  // CTRL
    const ToolRun run = runTool({{"--json", "--map", map, "dump", "--map"}, env, ""});
    EXPECT_EQ(run.exitCode, 1);
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;  // the open, then the dump
    const nlohmann::json dump = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(dump["ok"], false);
    EXPECT_EQ(dump["failed"], nlohmann::json::array({"CTRL"}));
    // dump is const, so [] does not insert a null for a missing key as it would on a mutable
    // object; the keys used below must exist.
    const nlohmann::json& registers = dump["registers"];
    ASSERT_EQ(registers.size(), 4u);
    EXPECT_EQ(registers[0]["name"], "ID");
    EXPECT_EQ(registers[0]["value"], 0x42);
    EXPECT_EQ(registers[0]["access"], "read-only");
    // The failed read and the write-only register both come out as null; the failed list, which
    // holds CTRL alone, tells them apart.
    EXPECT_TRUE(registers[1]["value"].is_null());
    EXPECT_TRUE(registers[1]["fields"]["MODE"].is_null());
    EXPECT_TRUE(registers[2]["value"].is_null());  // write-only, not read
    EXPECT_EQ(registers[3]["width"], 16);
    EXPECT_EQ(registers[3]["fields"]["RATE"], 1);
}

TEST(MapCommand, TheDemoSetsAFieldByNameThroughTheMapBesideIt) {
    // No --map here: the script loads its own map, which calls bit 0 ENABLE and not EN as kMap
    // does. The example image starts CTRL at 0x10, so reading MODE as 2, and the register as 0x20,
    // shows that the script's set took effect.
    const ToolRun run = runTool({{"-q", "run", DRAVO_DEMO_SCRIPT}, kExampleImage, ""});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out,
                HasSubstr("CTRL.MODE (bits 5:4 of byte register 0x0007): read 0x2 as expected\n"));
    EXPECT_THAT(run.out, HasSubstr("CTRL         0x0007 byte 0x20\n"
                                   "  .ENABLE    bit 0     0x0\n"
                                   "  .RESET     bit 1     0x0\n"
                                   "  .MODE      bits 5:4  0x2\n"));
}

}  // namespace
