// The start-up settings read from the environment: each variable's effect,
// and a malformed one (or an image that cannot be read) leaving no board.
#include <map>
#include <string>
#include <vector>

#include "../src/state.h"
#include "sim_fixture.h"

namespace {

// What lookup serves in place of the process environment. It is shared by the cases, so start
// replaces it whole and TearDown empties it.
std::map<std::string, std::string> environment;

// An unset variable reads as an empty string, so the settings code can't tell it from one set to
// nothing.
std::string lookup(const char* name) {
    const auto found = environment.find(name);
    return found == environment.end() ? "" : found->second;
}

class StartEnvironment : public SimulatorTest {
protected:
    // Puts the message box delivery back to Print before the base class resets the simulator, so a
    // case that changes it can't affect the next.
    void TearDown() override {
        environment.clear();
        sim::setMessageBoxDelivery(sim::MessageBoxDelivery::Print);
        SimulatorTest::TearDown();
    }

    // Applies `settings` to a fresh state, as at start.
    std::vector<std::string> start(std::map<std::string, std::string> settings) {
        environment = std::move(settings);
        return sim::applyStartEnvironment(sim::state(), lookup);
    }

    // An entry whose interface list is empty doesn't count as a board.
    static bool boardPresent() {
        for (const sim::ClassEntry& entry : sim::state().classes)
            if (!entry.interfaces.empty()) return true;
        return false;
    }
};

TEST_F(StartEnvironment, NothingSetKeepsTheDefaultBoard) {
    EXPECT_TRUE(start({}).empty());
    EXPECT_TRUE(boardPresent());
    EXPECT_TRUE(sim::state().exchangeFaults.empty());
}

TEST_F(StartEnvironment, WellFormedSettingsTakeEffect) {
    const ImageFile image("start-image.txt", "00: 5a\n");
    // The failure list becomes a map keyed by exchange number, here 3 and 17. The empty item
    // between the two semicolons of the INF list is skipped, whereas an empty item in the failure
    // list is refused.
    const std::vector<std::string> problems =
        start({{"BRELDRAVO_SIM_BOARD", "present"},
               {"BRELDRAVO_SIM_FAIL_EXCHANGE", "3,17"},
               {"BRELDRAVO_SIM_PLACED_INF", "C:\\a.inf;;C:\\b.inf"},
               {"BRELDRAVO_SIM_IMAGE", image.path()}});
    // The message is evaluated only on failure, so front() is never called on an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_TRUE(boardPresent());
    const auto& faults = sim::state().exchangeFaults;
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_TRUE(faults.at(3).fail);
    EXPECT_TRUE(faults.at(17).fail);
    EXPECT_EQ(sim::state().placedInfs, (sim::InfPaths{"C:\\a.inf", "C:\\b.inf"}));
    // The image's only byte, at offset 00, lands in register 0 of I2C target 0xA003.
    EXPECT_EQ(sim::i2cByte(0xA003, 0), 0x5A);
}

TEST_F(StartEnvironment, AbsentBoardHasNoInterface) {
    EXPECT_TRUE(start({{"BRELDRAVO_SIM_BOARD", "absent"}}).empty());
    EXPECT_FALSE(boardPresent());
}

#ifndef _WIN32
TEST_F(StartEnvironment, AnEndlessImageIsRefusedAtItsFirstByte) {
    EXPECT_EQ(start({{"BRELDRAVO_SIM_IMAGE", "/dev/zero"}}),
              std::vector<std::string>{
                  "BRELDRAVO_SIM_IMAGE=/dev/zero, line 1: the line holds a NUL byte"});
    EXPECT_FALSE(boardPresent());
}
#endif

struct Malformed {
    const char* name;
    const char* variable;
    const char* value;
    const char* problem;  // nullptr: the failure list's own problem
};

const char* const kNotAList = ": not a list of exchange numbers (1, 2, ...) separated by commas";

class MalformedSetting : public StartEnvironment,
                         public ::testing::WithParamInterface<Malformed> {};

TEST_P(MalformedSetting, IsNamedAndLeavesNoBoard) {
    const Malformed& c = GetParam();
    // A null problem is built from the case: FailureZero expects "BRELDRAVO_SIM_FAIL_EXCHANGE=0"
    // followed by kNotAList.
    const std::string problem =
        c.problem ? c.problem : std::string(c.variable) + "=" + c.value + kNotAList;
    // Comparing the whole list also checks that the setting is reported just once.
    EXPECT_EQ(start({{c.variable, c.value}}), std::vector<std::string>{problem});
    EXPECT_FALSE(boardPresent());
    EXPECT_TRUE(sim::state().exchangeFaults.empty()) << "a malformed list plans nothing";
}

// Zero is refused because exchange numbers start at 1, and 4294967296 is 2 to the power 32, one
// past the largest 32-bit unsigned value. For "3,x" the valid first item isn't kept either.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedSetting,
    ::testing::Values(
        Malformed{"BoardWord", "BRELDRAVO_SIM_BOARD", "gone",
                  "BRELDRAVO_SIM_BOARD=gone: not \"absent\" or \"present\""},
        Malformed{"FailureWord", "BRELDRAVO_SIM_FAIL_EXCHANGE", "3,x",
                  "BRELDRAVO_SIM_FAIL_EXCHANGE=3,x: not a list of exchange numbers (1, 2, ...) "
                  "separated by commas"},
        Malformed{"FailureZero", "BRELDRAVO_SIM_FAIL_EXCHANGE", "0", nullptr},
        Malformed{"FailureEmptyItem", "BRELDRAVO_SIM_FAIL_EXCHANGE", "1,,2", nullptr},
        Malformed{"FailureTrailingComma", "BRELDRAVO_SIM_FAIL_EXCHANGE", "1,", nullptr},
        Malformed{"FailureNegative", "BRELDRAVO_SIM_FAIL_EXCHANGE", "-1", nullptr},
        Malformed{"FailureTooLarge", "BRELDRAVO_SIM_FAIL_EXCHANGE", "4294967296", nullptr},
        Malformed{"BoxesWord", "BRELDRAVO_SIM_MESSAGE_BOXES", "yes",
                  "BRELDRAVO_SIM_MESSAGE_BOXES=yes: not \"print\" or \"show\""},
        Malformed{
            "ImageMissing", "BRELDRAVO_SIM_IMAGE", "no-such-image.txt",
            "BRELDRAVO_SIM_IMAGE=no-such-image.txt: cannot read it: No such file or directory"}),
    [](const ::testing::TestParamInfo<Malformed>& info) { return std::string(info.param.name); });

}  // namespace
