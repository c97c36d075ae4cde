// Register maps that belong to a chip: the chip line, 'map FILE DEV',
// --map FILE@DEV, several maps at once with CHIP.REG names, and the maps'
// access marks in every command that touches registers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tool_process.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

const std::map<std::string, std::string> kExampleImage = {
    {"BRELDRAVO_SIM_IMAGE", DRAVO_EXAMPLE_IMAGE}};

// The demo sensor at 0xa003 and the EEPROM at 0xa050 of example-image.txt;
// both name a CTRL.
const char kSensorMap[] =
    "chip SENSOR 0x03\n"
    "CHIP_ID  0x00 byte ro\n"
    "CTRL     0x07 byte\n"
    "CTRL.EN  0\n"
    "COMMAND  0x08 byte wo\n";
const char kEepromMap[] =
    "chip EEPROM 0x50\n"
    "NAME     0x00 byte\n"
    "CTRL     0x0b byte\n";

// The exchanges that read or write a register of this index.
std::vector<std::string> touching(const ToolRun& run, const std::string& index) {
    std::vector<std::string> found;
    for (const std::string& exchange : run.exchanges)
        if (exchange.find("index=" + index) != std::string::npos &&
            exchange.find("WORD_SETUP") == std::string::npos)
            found.push_back(exchange);
    return found;
}

// An image that a script writes before it verifies is read, and its
// registers held to the maps, when the verify line runs: a map loaded after
// the dump keeps verify from reading a write-only register of it.
TEST(ChipMap, AnImageWrittenInTheScriptIsHeldToTheMapsWhenItsLineRuns) {
    ScratchDir dir;
    dir.write("sensor.map", kSensorMap);
    const std::string script = dir.write("check.dravo",
                                         "dump --image saved.txt 0 0xf\n"
                                         "map sensor.map\n"
                                         "verify --image saved.txt\n");
    const ToolRun refused = runTool({{"-q", "run", script}, kExampleImage, ""});
    EXPECT_EQ(refused.exitCode, 2) << refused.err;
    EXPECT_THAT(refused.err, HasSubstr("(COMMAND) is write-only in the map"));
    EXPECT_THAT(refused.err, HasSubstr("check.dravo:3"));
    // The dump read register 8 once; verify sent nothing.
    EXPECT_EQ(touching(refused, "0x0008").size(), 1u) << refused.err;

    const std::string forced = dir.write("forced.dravo",
                                         "dump --image saved.txt 0 0xf\n"
                                         "map sensor.map\n"
                                         "verify -f --image saved.txt\n");
    const ToolRun done = runTool({{"-q", "run", forced}, kExampleImage, ""});
    EXPECT_EQ(done.exitCode, 0) << done.err;
    EXPECT_EQ(touching(done, "0x0008").size(), 2u) << done.err;

    // A map that a later line loads is not this line's.
    const ToolRun saved = runTool(
        {{"-q", "dump", "--image", dir.path() + "/saved.txt", "0", "0xf"}, kExampleImage, ""});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    const std::string before = dir.write("before.dravo",
                                         "verify --image saved.txt\n"
                                         "map sensor.map\n");
    const ToolRun verified = runTool({{"-q", "run", before}, kExampleImage, ""});
    EXPECT_EQ(verified.exitCode, 0) << verified.err;
    EXPECT_EQ(touching(verified, "0x0008").size(), 1u) << verified.err;
}

TEST(ChipMap, AMapOfOneChipLeavesAnotherChipAlone) {
    ScratchDir dir;
    const std::string sensor = dir.write("sensor.map", kSensorMap);
    // CHIP_ID of the sensor is read-only; register 0 of the EEPROM is not.
    const ToolRun set =
        runTool({{"-q", "--map", sensor, "-a", "0x50", "set", "0", "0x43"}, kExampleImage, ""});
    EXPECT_EQ(set.exitCode, 0) << set.err;
    EXPECT_THAT(set.exchanges,
                ElementsAre("VR_I2C_WORD_SETUP value=0xa050 index=0x0000 read-back=0 -> ok []",
                            "VR_I2C_WRITE_BYTE value=0xa043 index=0x0000 read-back=1 -> ok [00]"));
    // On the sensor it still holds.
    const ToolRun refused =
        runTool({{"-q", "--map", sensor, "set", "0", "0x43"}, kExampleImage, ""});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_THAT(refused.err, HasSubstr("(CHIP_ID) is read-only in the map " + sensor));
    EXPECT_TRUE(refused.sentNothing());

    // dump of the EEPROM reads register 8, which the sensor's map marks
    // write-only; the sensor's dump leaves it out.
    const ToolRun eeprom =
        runTool({{"-q", "--map", sensor, "-a", "0x50", "dump", "0", "0xf"}, kExampleImage, ""});
    EXPECT_EQ(eeprom.exitCode, 0) << eeprom.err;
    EXPECT_THAT(touching(eeprom, "0x0008"),
                ElementsAre("VR_I2C_READ_BYTE value=0xa050 index=0x0008 read-back=1 -> ok [35]"));
    EXPECT_THAT(eeprom.out, HasSubstr("0000: 45 45 50 52 4f 4d 20 30 35 30 00 01 ff ff ff ff"));
    const ToolRun own = runTool({{"-q", "--map", sensor, "dump", "0", "0xf"}, kExampleImage, ""});
    EXPECT_EQ(own.exitCode, 0) << own.err;
    EXPECT_THAT(touching(own, "0x0008"), IsEmpty());
}

TEST(ChipMap, ANameSeveralMapsHoldIsWrittenWithItsChip) {
    ScratchDir dir;
    const std::string sensor = dir.write("sensor.map", kSensorMap);
    const std::string eeprom = dir.write("eeprom.map", kEepromMap);
    const std::vector<std::string> both = {"-q", "--map", sensor, "--map", eeprom};
    const auto with = [&both](std::vector<std::string> command) {
        std::vector<std::string> args = both;
        args.insert(args.end(), command.begin(), command.end());
        return args;
    };
    const ToolRun sensorCtrl = runTool({with({"get", "SENSOR.CTRL"}), kExampleImage, ""});
    EXPECT_EQ(sensorCtrl.exitCode, 0) << sensorCtrl.err;
    EXPECT_EQ(sensorCtrl.out, "0x10\n");
    EXPECT_THAT(sensorCtrl.exchanges,
                ElementsAre("VR_I2C_READ_BYTE value=0xa003 index=0x0007 read-back=1 -> ok [10]"));
    const ToolRun eepromCtrl = runTool({with({"get", "EEPROM.CTRL"}), kExampleImage, ""});
    EXPECT_EQ(eepromCtrl.exitCode, 0) << eepromCtrl.err;
    EXPECT_EQ(eepromCtrl.out, "0x01\n");
    EXPECT_THAT(eepromCtrl.exchanges,
                ElementsAre("VR_I2C_READ_BYTE value=0xa050 index=0x000b read-back=1 -> ok [01]"));
    const ToolRun field = runTool({with({"get", "SENSOR.CTRL.EN"}), kExampleImage, ""});
    EXPECT_EQ(field.exitCode, 0) << field.err;
    EXPECT_EQ(field.out, "0x0\n");

    const ToolRun bare = runTool({with({"get", "CTRL"}), kExampleImage, ""});
    EXPECT_EQ(bare.exitCode, 2);
    EXPECT_THAT(bare.err, StartsWith("dravo get: CTRL is a name in several maps: write "
                                     "SENSOR.CTRL or EEPROM.CTRL\n"));
    EXPECT_TRUE(bare.sentNothing());
    // A line's own -a picks the map of the chip it addresses.
    const ToolRun picked = runTool({with({"-a", "0x50", "get", "CTRL"}), kExampleImage, ""});
    EXPECT_EQ(picked.exitCode, 0) << picked.err;
    EXPECT_THAT(picked.exchanges,
                ElementsAre("VR_I2C_READ_BYTE value=0xa050 index=0x000b read-back=1 -> ok [01]"));
    // A name of one chip with -a of another is refused.
    const ToolRun crossed = runTool({with({"-a", "0x50", "get", "CHIP_ID"}), kExampleImage, ""});
    EXPECT_EQ(crossed.exitCode, 2);
    EXPECT_THAT(crossed.err,
                StartsWith("dravo get: CHIP_ID is a register of chip SENSOR (I2C "
                           "target 0xa003), but the line addresses I2C target 0xa050"));
    EXPECT_TRUE(crossed.sentNothing());

    // dump --map: the map of the chip the line addresses.
    const ToolRun dumped = runTool({{"-q", "--map", sensor, "--map", eeprom, "run"},
                                    kExampleImage,
                                    "dump --map\n-a 0x50 dump --map\n"});
    EXPECT_EQ(dumped.exitCode, 0) << dumped.err;
    EXPECT_THAT(dumped.out, HasSubstr("CHIP_ID  0x0000 byte 0x42   read-only\n"));
    EXPECT_THAT(dumped.out, HasSubstr("NAME  0x0000 byte 0x45\nCTRL  0x000b byte 0x01\n"));
}

TEST(ChipMap, ANameOfABoundMapAddressesItsChip) {
    ScratchDir dir;
    // No chip line: --map FILE@DEV binds it; the chip is named by the file.
    const std::string map = dir.write("rom.map", "NAME 0x00 byte\nNAME.LOW 3:0\n");
    const ToolRun get = runTool({{"-q", "--json", "--map", map + "@0x50", "run"},
                                 kExampleImage,
                                 "get NAME\nget rom.NAME.LOW\nset NAME 0x41\n"});
    EXPECT_EQ(get.exitCode, 0) << get.err;
    // The results after the board's implicit open.
    std::vector<nlohmann::json> results;
    for (const std::string& line : linesOf(get.out))
        if (nlohmann::json::parse(line)["command"] != "open")
            results.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(results.size(), 3u);
    for (const nlohmann::json& result : results)
        EXPECT_EQ(result["address_word"], 0xa050) << result.dump();
    EXPECT_EQ(results[1]["value"], 0x5);
    EXPECT_THAT(get.exchanges,
                ElementsAre("VR_I2C_READ_BYTE value=0xa050 index=0x0000 read-back=1 -> ok [45]",
                            "VR_I2C_READ_BYTE value=0xa050 index=0x0000 read-back=1 -> ok [45]",
                            "VR_I2C_WORD_SETUP value=0xa050 index=0x0000 read-back=0 -> ok []",
                            "VR_I2C_WRITE_BYTE value=0xa041 index=0x0000 read-back=1 -> ok [00]"));

    // FILE@DEV:HW, on a target behind another hardware address.
    const std::string image = dir.write(
        "board.txt",
        "I2C target 0xa250 (hardware address 0xa2, device address 0x50): byte registers 0x0000 "
        "to 0x0000\n"
        "0000: 5a\n");
    const ToolRun hw = runTool(
        {{"-q", "--map", map + "@0x50:0xa2", "get", "NAME"}, {{"BRELDRAVO_SIM_IMAGE", image}}, ""});
    EXPECT_EQ(hw.exitCode, 0) << hw.err;
    EXPECT_EQ(hw.out, "0x5a\n");
    EXPECT_THAT(hw.exchanges, Contains(StartsWith("VR_I2C_READ_BYTE value=0xa250 index=0x0000")));

    // A binding that contradicts the map's chip line, or a chip given twice.
    const std::string sensor = dir.write("sensor.map", kSensorMap);
    const ToolRun conflict = runTool({{"--map", sensor + "@0x50", "get", "CTRL"}, {}, ""});
    EXPECT_EQ(conflict.exitCode, 2);
    EXPECT_THAT(conflict.err, StartsWith("dravo: the map " + sensor +
                                         " is for chip SENSOR at I2C target 0xa003 (its line 1), "
                                         "not I2C target 0xa050"));
    EXPECT_TRUE(conflict.sentNothing());
    const ToolRun twice = runTool({{"--map", sensor, "--map", map + "@3", "get", "0"}, {}, ""});
    EXPECT_EQ(twice.exitCode, 2);
    EXPECT_THAT(twice.err, HasSubstr("a map for I2C target 0xa003 is given already"));
}

TEST(ChipMap, TheMapCommandTellsTheChip) {
    ScratchDir dir;
    const std::string sensor = dir.write("sensor.map", kSensorMap);
    const std::string plain = dir.write("plain.map", "CTRL 0x07 byte\n");
    const ToolRun chip = runTool({{"map", sensor}, {}, ""});
    EXPECT_EQ(chip.exitCode, 0) << chip.err;
    EXPECT_EQ(chip.out, "register map " + sensor +
                            ": 3 registers, 1 field, for chip SENSOR (I2C target 0xa003)\n");
    EXPECT_TRUE(chip.sentNothing());
    const ToolRun bound = runTool({{"--json", "map", plain, "0x50", "0xa2"}, {}, ""});
    ASSERT_EQ(bound.exitCode, 0) << bound.err;
    const nlohmann::json result = nlohmann::json::parse(bound.out);
    EXPECT_EQ(result["chip"], "plain");
    EXPECT_EQ(result["address_word"], 0xa250);
    const ToolRun unbound = runTool({{"map", plain}, {}, ""});
    EXPECT_EQ(unbound.out, "register map " + plain + ": 1 register, 0 fields\n");
}

TEST(ChipMap, AScriptBindsItsMapAndFollowsItsAddressLines) {
    ScratchDir dir;
    dir.write("rom.map", "ID 0x00 byte ro\nCTRL 0x07 byte\n");
    // The map beside the script, bound to the EEPROM: its name reads there.
    const std::string named = dir.write("named.dravo", "map rom.map 0x50\nget CTRL\nget 0\n");
    const ToolRun run = runTool({{"-q", "run", named}, kExampleImage, ""});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("0x30\n0x42\n"));
    EXPECT_THAT(run.exchanges,
                ElementsAre("VR_I2C_READ_BYTE value=0xa050 index=0x0007 read-back=1 -> ok [30]",
                            "VR_I2C_READ_BYTE value=0xa003 index=0x0000 read-back=1 -> ok [42]"));

    // Register 0 is read-only on the EEPROM only: after 'address 0x50' the
    // script is refused whole, after 'address 0x03' (or with the line's own
    // -a 3) it runs.
    const std::string bad =
        dir.write("bad.dravo", "map rom.map 0x50\nset 0 0x41\naddress 0x50\nset 0 0x42\n");
    const ToolRun refused = runTool({{"-q", "run", bad}, kExampleImage, ""});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_THAT(refused.err, HasSubstr("bad.dravo:4: set: byte register 0x0000 (ID) is read-only"));
    EXPECT_TRUE(refused.sentNothing());
    const std::string good = dir.write(
        "good.dravo", "map rom.map 0x50\naddress 0x50\n-a 3 set 0 0x41\naddress 3\nset 0 0x42\n");
    const ToolRun ran = runTool({{"-q", "run", good}, kExampleImage, ""});
    EXPECT_EQ(ran.exitCode, 0) << ran.err;
    EXPECT_THAT(ran.exchanges,
                Contains("VR_I2C_WRITE_BYTE value=0xa042 index=0x0000 read-back=1 -> ok [00]"));
}

TEST(ChipMap, AMapWithoutAChipHoldsOnTheAddressedTargetAsBefore) {
    ScratchDir dir;
    const std::string map = dir.write("regs.map", "ID 0x00 byte ro\nCTRL 0x07 byte\n");
    const ToolRun get =
        runTool({{"-q", "--map", map, "-a", "0x50", "get", "CTRL"}, kExampleImage, ""});
    EXPECT_EQ(get.exitCode, 0) << get.err;
    EXPECT_THAT(get.exchanges,
                ElementsAre("VR_I2C_READ_BYTE value=0xa050 index=0x0007 read-back=1 -> ok [30]"));
    const ToolRun set = runTool({{"-q", "--map", map, "-a", "0x50", "set", "0", "1"}, {}, ""});
    EXPECT_EQ(set.exitCode, 2);
    EXPECT_THAT(set.err,
                StartsWith("dravo set: byte register 0x0000 (ID) is read-only in the map " + map +
                           ": it cannot be set; -f sets it anyway\n"));
    EXPECT_TRUE(set.sentNothing());
    // A chip's own map wins over it on that chip.
    const std::string sensor = dir.write("sensor.map", kSensorMap);
    const ToolRun own = runTool({{"-q", "--map", map, "--map", sensor, "get", "ID"}, {}, ""});
    EXPECT_EQ(own.exitCode, 2);
    EXPECT_THAT(own.err, HasSubstr("I2C target 0xa003 has a map of its own"));
}

// Each command that reads or writes registers keeps the map's marks: a
// read-only register (0x00) is not written, a write-only one (0x08) not
// read, unless -f; with the sensor's map, and with the same map unbound.
TEST(ChipMap, EveryCommandKeepsTheAccessMarksUnlessForced) {
    ScratchDir dir;
    const std::string sensor = dir.write("sensor.map", kSensorMap);
    const std::string unbound = dir.write(
        "unbound.map", std::string(kSensorMap).substr(std::string(kSensorMap).find('\n') + 1));
    const std::string image = dir.write(
        "image.txt",
        "I2C target 0xa003 (hardware address 0xa0, device address 0x03): byte registers 0x0008 "
        "to 0x0008\n"
        "0008: 00\n");
    const std::string rom = dir.write(
        "rom.txt",
        "I2C target 0xa003 (hardware address 0xa0, device address 0x03): byte registers 0x0000 "
        "to 0x0000\n"
        "0000: 42\n");
    struct Case {
        std::vector<std::string> before;  // the command up to where -f goes
        std::vector<std::string> after;
        bool writes;          // it would write read-only 0x00, else read write-only 0x08
        std::string index;    // the index of its exchanges with that register
        bool refused = true;  // else it runs and leaves the register out
    };
    const std::vector<Case> cases = {
        {{"get"}, {"8"}, false, "0x0008"},
        {{"set"}, {"0", "0x43"}, true, "0x0000"},
        {{"set"}, {"-m", "0x01", "8", "1"}, false, "0x0008"},
        {{"dump"}, {"0", "0xf"}, false, "0x0008", false},
        {{"wait"}, {"--timeout", "0s", "8", "0"}, false, "0x0008"},
        {{"verify", "--image", image}, {}, false, "0x0008"},
        {{"program", "--image", rom}, {}, true, "0x0000"},
        {{"i2cget"}, {"-y", "1", "0x03", "8"}, false, "0x0008"},
        {{"i2cset"}, {"-y", "1", "0x03", "0", "0x43"}, true, "0x0000"},
        {{"i2cset"}, {"-y", "-m", "0x01", "1", "0x03", "8", "1"}, false, "0x0008"},
        {{"i2cdump"}, {"-y", "-r", "0-0xf", "1", "0x03"}, false, "0x0008", false},
        {{"i2ctransfer"}, {"-y", "1", "w1@0x03", "8", "r1"}, false, "0x0008"},
        {{"i2ctransfer"}, {"-y", "1", "w2@0x03", "0", "0x43"}, true, "0x0000"},
        // A buffer move's index is its first register and its count.
        {{"buffer", "to-i2c"}, {"0", "1"}, true, "0x0001"},
        {{"buffer", "from-i2c"}, {"8", "1"}, false, "0x0801"},
    };
    for (const std::string& map : {unbound, sensor}) {
        for (const Case& c : cases) {
            for (const bool force : {false, true}) {
                std::vector<std::string> args = {"-q", "--map", map};
                args.insert(args.end(), c.before.begin(), c.before.end());
                if (force) args.push_back("-f");
                args.insert(args.end(), c.after.begin(), c.after.end());
                const ToolRun run = runTool({args, kExampleImage, ""});
                const std::string what = map + ": " + c.before[0] +
                                         (c.before.size() > 1 ? " " + c.before[1] : "") +
                                         (force ? " -f" : "") + " " + c.index;
                if (force) {
                    EXPECT_EQ(run.exitCode, 0) << what << ": " << run.err;
                    EXPECT_THAT(touching(run, c.index), Not(IsEmpty())) << what;
                } else if (c.refused) {
                    EXPECT_EQ(run.exitCode, 2) << what << ": " << run.err;
                    EXPECT_THAT(run.err, HasSubstr(c.writes ? "is read-only in the map"
                                                            : "is write-only in the map"))
                        << what;
                    EXPECT_TRUE(run.sentNothing()) << what;
                } else {
                    EXPECT_EQ(run.exitCode, 0) << what << ": " << run.err;
                    EXPECT_THAT(touching(run, c.index), IsEmpty()) << what;
                }
            }
        }
    }
}

}  // namespace
