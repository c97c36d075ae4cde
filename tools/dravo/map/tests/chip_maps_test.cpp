// Maps of chips: the chip line, binding a map to its chip, and what a name
// means when several maps are loaded.
#include "map/chip_maps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "map_refusal.h"

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

using dravo::ChipAddress;
using dravo::ChipMaps;
using dravo::MapError;
using dravo::MapSlot;
using dravo::RegisterMap;

// The parsed map is moved into the shared, const slot that ChipMaps::add takes. A text that breaks
// a rule throws MapError out of here, so the texts passed in must be good maps.
MapSlot mapOf(const std::string& text, const std::string& source) {
    return std::make_shared<const RegisterMap>(RegisterMap::parse(text, source));
}

TEST(ChipLine, NamesTheChipOfTheMap) {
    // The chip line comes after a register and ends in a comment, so the checks below also show
    // that it need not come first and that its comment is dropped.
    const MapSlot sensor = mapOf("CTRL 0x07 byte\nchip SENSOR 0x03  # the sensor\n", "s.map");
    // Stops the test here if there is no chip, because the next lines dereference the optional.
    ASSERT_TRUE(sensor->chip());
    EXPECT_EQ(sensor->chip()->name, "SENSOR");
    EXPECT_EQ(sensor->chip()->device, 0x03);
    EXPECT_EQ(sensor->chip()->hw, 0xa0);  // the library's default
    EXPECT_EQ(sensor->chip()->line, 2u);
    // CTRL is the one register: a chip line adds none.
    EXPECT_EQ(sensor->registers().size(), 1u);
    const MapSlot eeprom = mapOf("chip EEPROM 0x50 0xa2\nNAME 0 byte\n", "e.map");
    EXPECT_EQ(eeprom->chip()->hw, 0xa2);
    // A register named chip is a register, as it always was.
    const MapSlot named = mapOf("chip 0x10 byte\nchip.EN 0\n", "c.map");
    // Both kinds of line start with the word chip. Here an address follows it, where a chip line
    // has a name, so chip is taken as a register and can have fields.
    EXPECT_FALSE(named->chip());
    EXPECT_NE(named->find("chip.EN").field, nullptr);
}

TEST(ChipLine, AMistakeIsRefusedWithItsLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"chip S-1 3\nA 0 byte\n",
         "regs.map:1: 'S-1' is not a chip name (a letter or _ first, then letters, digits or _)"},
        {"chip SENSOR\nA 0 byte\n", "regs.map:1: missing the device address of chip SENSOR"},
        {"chip SENSOR 0x100\nA 0 byte\n",
         "regs.map:1: DEV out of range: 0x100 (must be 0 to 0xff) for chip SENSOR"},
        {"chip SENSOR 3 0xa0 x\nA 0 byte\n",
         "regs.map:1: unexpected 'x' after the hardware address of SENSOR"},
        {"chip A 3\nchip B 4\nX 0 byte\n", "regs.map:2: the map already names its chip on line 1"},
        {"chip CTRL 3\nCTRL 7 byte\n",
         "regs.map:1: the chip's name CTRL is also the name of the register on line 2"},
        {"chip SENSOR 3\n", "regs.map: no register in the map"},
    };
    for (const auto& [text, message] : cases) EXPECT_EQ(mapRefusal(text), message) << text;
}

// One ChipMaps is used throughout, so each step relies on the maps added before it.
TEST(ChipMapsBinding, AMapIsBoundByItsChipLineOrByDev) {
    ChipMaps maps;
    EXPECT_TRUE(maps.empty());
    const auto sensor = maps.add(mapOf("chip SENSOR 3\nCTRL 7 byte\n", "dir/s.map"), {});
    ASSERT_TRUE(sensor);
    // The word has the hardware address in its high byte and the device in its low byte: the
    // default 0xa0 with device 3 gives 0xa003.
    EXPECT_EQ(sensor->address.word(), 0xa003);
    // No chip line: the file's stem names the chip.
    const auto rom = maps.add(mapOf("ID 0 byte\n", "dir/rom.map"), ChipAddress{0xa2, 0x50});
    ASSERT_TRUE(rom);
    EXPECT_EQ(rom->name, "rom");
    EXPECT_EQ(rom->address.word(), 0xa250);
    // With neither a chip line nor a bind, add returns an empty result and keeps the map as the
    // unbound one. That is not an error, and it does not count among the chips.
    EXPECT_FALSE(maps.add(mapOf("X 1 byte\n", "any.map"), {}));
    EXPECT_EQ(maps.chips().size(), 2u);
    EXPECT_EQ(maps.forTarget({0xa0, 3})->source(), "dir/s.map");
    EXPECT_EQ(maps.forTarget({0xa2, 0x50})->source(), "dir/rom.map");
    // Both bytes of the target must match. Device 0x50 is bound under hardware address 0xa2, so
    // 0xa050 falls back to the unbound map.
    EXPECT_EQ(maps.forTarget({0xa0, 0x50})->source(), "any.map");  // no map of its own
    // A later map of the same chip replaces it; another chip's adds.
    maps.add(mapOf("chip SENSOR2 3\nCTRL 7 byte\n", "s2.map"), {});
    // SENSOR2 has another name but the same target, 0xa003. The target decides what is replaced,
    // so the count stays at 2.
    EXPECT_EQ(maps.chips().size(), 2u);
    EXPECT_EQ(maps.forTarget({0xa0, 3})->source(), "s2.map");
    maps.add(mapOf("Y 1 byte\n", "other.map"), {});
    // There is one unbound map at a time: other.map takes the place of any.map.
    EXPECT_EQ(maps.unbound()->source(), "other.map");
}

TEST(ChipMapsBinding, ABindingThatCannotHoldIsRefused) {
    // Turns the outcome of add into text. The maps come by reference, so a binding accepted in one
    // step is still there for the next.
    const auto message = [](ChipMaps& maps, const std::string& text, const std::string& source,
                            std::optional<ChipAddress> bind) -> std::string {
        try {
            maps.add(mapOf(text, source), bind);
        } catch (const MapError& error) {
            return error.what();
        }
        return "(accepted)";
    };
    ChipMaps maps;
    EXPECT_THAT(message(maps, "chip SENSOR 3\nA 0 byte\n", "s.map", ChipAddress{0xa0, 0x50}),
                StartsWith("the map s.map is for chip SENSOR at I2C target 0xa003 (its line 1), "
                           "not I2C target 0xa050"));
    // A chip line and a bind may both be given if they agree. This step also leaves SENSOR bound
    // to 0xa003, which the last refusal below needs.
    EXPECT_EQ(message(maps, "chip SENSOR 3\nA 0 byte\n", "s.map", ChipAddress{0xa0, 3}),
              "(accepted)");
    // The stem would become the chip's name, and the hyphen in it is not allowed in a name.
    EXPECT_THAT(message(maps, "A 0 byte\n", "dir/eeprom-24c02.map", ChipAddress{0xa0, 0x50}),
                StartsWith("the map dir/eeprom-24c02.map names no chip, and its file's name "
                           "'eeprom-24c02' cannot stand for one"));
    // This stem is a good name, but SENSOR already stands for 0xa003 and cannot also mean 0xa051.
    EXPECT_THAT(message(maps, "A 0 byte\n", "other/SENSOR.map", ChipAddress{0xa0, 0x51}),
                StartsWith("the map other/SENSOR.map names chip SENSOR, which is already the name "
                           "of SENSOR (I2C target 0xa003)"));
}

// SENSOR (0xa003) and EEPROM (0xa050) share CTRL; the unbound map names
// GAIN and ID, which EEPROM names too.
class ChipMapsNames : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no test sees another's maps. The order of
    // these calls is the order in which the refusals below list the maps.
    ChipMapsNames() {
        maps.add(mapOf("chip SENSOR 3\nCHIP_ID 0 byte ro\nCTRL 7 byte\nCTRL.EN 0\n", "s.map"), {});
        maps.add(mapOf("chip EEPROM 0x50\nCTRL 0xb byte\nID 0 byte\n", "e.map"), {});
        maps.add(mapOf("GAIN 5 byte\nID 1 byte\n", "u.map"), {});
    }
    ChipMaps maps;
};

// One lookup and its outcome. The hardware address is 0xa0 in all cases, so the device alone sets
// the target.
struct NameCase {
    std::string name;
    std::uint8_t device;  // the target the line addresses
    bool own;             // by its own -a
    std::string found;    // "MAP REG[.FIELD] @WORD" (no @: the addressed target), or the refusal
};

TEST_F(ChipMapsNames, ANameFindsItsMapAndChip) {
    // Without its own -a, a line may move to the chip that has the name, so CTRL is ambiguous even
    // on SENSOR's target; with it, only the addressed target counts. The unbound map takes part
    // only where the target has no map of its own: ID on device 3 can only be EEPROM's, while on
    // 0x60 both maps offer it.
    const std::vector<NameCase> cases = {
        {"CHIP_ID", 3, false, "s.map CHIP_ID @a003"},
        {"CHIP_ID", 0x50, false, "s.map CHIP_ID @a003"},  // the line runs on SENSOR
        {"CHIP_ID", 0x50, true,
         "CHIP_ID is a register of chip SENSOR (I2C target 0xa003), but the line addresses I2C "
         "target 0xa050 with its own -a or --hw"},
        {"CTRL", 3, false, "CTRL is a name in several maps: write SENSOR.CTRL or EEPROM.CTRL"},
        {"CTRL", 0x50, true, "e.map CTRL @a050"},
        {"CTRL.EN", 0x60, false, "s.map CTRL.EN @a003"},
        {"SENSOR.CTRL.EN", 0x50, false, "s.map CTRL.EN @a003"},
        {"EEPROM.CTRL", 3, false, "e.map CTRL @a050"},
        {"EEPROM.CTRL", 3, true,
         "EEPROM.CTRL is a register of chip EEPROM (I2C target 0xa050), but the line addresses "
         "I2C target 0xa003"},
        {"GAIN", 0x60, false, "u.map GAIN"},
        {"GAIN", 3, false,
         "no register GAIN in the maps s.map and e.map; the map u.map names it, but I2C target "
         "0xa003 has a map of its own"},
        {"ID", 3, false, "e.map ID @a050"},  // the unbound map is not SENSOR's
        {"ID", 0x60, false,
         "ID is a name in several maps: write EEPROM.ID, or start the line with its target's -a "
         "DEV for the map u.map"},
        {"ID", 0x60, true, "u.map ID"},
        {"SENSOR.NOPE", 3, false, "no register NOPE in the map s.map"},
        {"CTRL.NOPE", 3, false, "register CTRL has no field NOPE in the map s.map"},
        {"NOPE", 0x60, false, "no register NOPE in the maps s.map, e.map and u.map"},
    };
    for (const NameCase& c : cases) {
        // Declared outside the try so that a register found and a refusal end up in the same
        // string for one comparison.
        std::string found;
        try {
            const dravo::NamedRegister named = maps.find(c.name, {0xa0, c.device}, c.own);
            found = named.map->source() + " " + named.found.reg->name +
                    (named.found.field ? "." + named.found.field->name : "");
            // The name returned has lost its chip qualifier: SENSOR.CTRL.EN comes back as CTRL.EN.
            // This must run before the target is appended, because substr takes everything after
            // the first space.
            EXPECT_EQ(named.name, found.substr(found.find(' ') + 1)) << c.name;
            // A register from the unbound map has no chip, so its text gets no @ part.
            if (named.chip) {
                char word[8];
                std::snprintf(word, sizeof word, "%04x", named.chip->address.word());
                found += std::string(" @") + word;
            }
        } catch (const dravo::UsageError& error) {
            found = error.what();
        }
        // Matching the start lets a case leave out the end of a long message. The unary plus makes
        // the uint8_t an int, which prints as a number and not as a character.
        EXPECT_THAT(found, StartsWith(c.found)) << c.name << " on 0x" << std::hex << +c.device;
    }
}

TEST_F(ChipMapsNames, TabOffersBareAndQualifiedNames) {
    const std::vector<std::string> names = maps.names();
    for (const char* name : {"GAIN", "ID", "CHIP_ID", "CTRL", "CTRL.EN", "SENSOR.CTRL.EN",
                             "SENSOR.CHIP_ID", "EEPROM.CTRL", "EEPROM.ID"})
        EXPECT_THAT(names, testing::Contains(std::string(name)));
    // Two maps name CTRL, but the bare name is offered once.
    EXPECT_EQ(std::count(names.begin(), names.end(), "CTRL"), 1);
    // A map without a chip has no qualifier to offer; its file's stem does not serve as one.
    EXPECT_THAT(names, testing::Not(testing::Contains(std::string("u.GAIN"))));
}

}  // namespace
