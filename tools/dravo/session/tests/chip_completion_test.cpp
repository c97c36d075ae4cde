// Tab at the prompt with the maps of several chips: bare names, and CHIP.REG
// where a chip's map is loaded.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "session/line_completion.h"

using ::testing::ElementsAre;

namespace {

TEST(ChipCompletion, OffersTheNamesOfEveryMapAndTheirChipsNames) {
    dravo::ChipMaps maps;
    maps.add(std::make_shared<const dravo::RegisterMap>(dravo::RegisterMap::parse(
                 "chip SENSOR 3\nCTRL 7 byte\nCTRL.EN 0\n", "sensor.map")),
             {});
    maps.add(std::make_shared<const dravo::RegisterMap>(
                 dravo::RegisterMap::parse("CTRL 0xb byte\nSTATUS 1 byte\n", "rom.map")),
             dravo::ChipAddress{0xa0, 0x50});
    EXPECT_THAT(dravo::completeWord({"get"}, "C", maps).words, ElementsAre("CTRL", "CTRL.EN"));
    EXPECT_THAT(dravo::completeWord({"-a", "0x50", "set"}, "S", maps).words,
                ElementsAre("STATUS", "SENSOR.CTRL", "SENSOR.CTRL.EN"));
    EXPECT_THAT(dravo::completeWord({"expect"}, "rom.", maps).words,
                ElementsAre("rom.CTRL", "rom.STATUS"));
    EXPECT_THAT(dravo::completeWord({"dump"}, "C", maps).words, ElementsAre());
}

}  // namespace
