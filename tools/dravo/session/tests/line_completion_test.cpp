// Tab at the prompt: the candidates for the word being typed, from the
// command table, the loaded map, or file names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "session/line_completion.h"
#include "session/session.h"

using ::testing::ElementsAreArray;

namespace {

struct Case {
    std::string line;  // up to the cursor; the last word is being typed
    std::vector<std::string> words;
    bool files = false;
};

void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.line << '"'; }

class LineCompletion : public ::testing::TestWithParam<Case> {};

TEST_P(LineCompletion, OffersTheCandidatesOfItsPlace) {
    const dravo::RegisterMap map = dravo::RegisterMap::parse(
        "CTRL 0x07 byte\nCTRL.MODE 5:4\nCTRL.EN 0\nCFG 0x02 word\nSTATUS 0x10 byte ro\n",
        "regs.map");
    const Case& c = GetParam();
    const size_t cut = c.line.rfind(' ');
    const std::string typed = cut == std::string::npos ? c.line : c.line.substr(cut + 1);
    const std::vector<std::string> before =
        dravo::splitLine(cut == std::string::npos ? "" : c.line.substr(0, cut));
    const dravo::Completion completion = dravo::completeWord(before, typed, &map);
    EXPECT_EQ(completion.files, c.files);
    EXPECT_THAT(completion.words, ElementsAreArray(c.words));
}

INSTANTIATE_TEST_SUITE_P(
    Dravo, LineCompletion,
    ::testing::Values(Case{"ech", {"echo"}},
                      Case{"i2c", {"i2cget", "i2cset", "i2cdetect", "i2cdump", "i2ctransfer"}},
                      Case{"-a 0x50 wa", {"wait"}},  // after a line's own -a DEV
                      Case{"--h", {"--hw"}}, Case{"buffer to", {"to-i2c"}},
                      Case{"port ", {"get", "set"}}, Case{"help sl", {"sleep"}},
                      // Options from the command's description, and --help.
                      Case{"set -",
                           {"--force", "--help", "--mask", "--read-back", "--word", "--yes", "-f",
                            "-m", "-r", "-w", "-y"}},
                      Case{"get -f", {"-f"}}, Case{"get --f", {"--force"}},
                      Case{"dump --", {"--force", "--help", "--image", "--map", "--word", "--yes"}},
                      Case{"wait 0x10 1 --t", {"--timeout"}}, Case{"verify --i", {"--image"}},
                      Case{"i2cset -", {"--help", "-a", "-f", "-m", "-r", "-y"}},
                      // Register and field names where REG goes.
                      Case{"get C", {"CTRL", "CTRL.MODE", "CTRL.EN", "CFG"}},
                      Case{"set -m 0x30 CT", {"CTRL", "CTRL.MODE", "CTRL.EN"}},
                      Case{"wait --timeout 2s ST", {"STATUS"}}, Case{"expect -w CF", {"CFG"}},
                      Case{"set CTRL ", {}},           // a VALUE goes here
                      Case{"set -m ", {}},             // the mask's value
                      Case{"dump C", {}},              // dump takes numbers
                      Case{"verify --image f C", {}},  // a RANGE, not a register
                      // File names where a file goes.
                      Case{"run ", {}, true}, Case{"run -k st", {}, true}, Case{"map r", {}, true},
                      Case{"verify --image ", {}, true}, Case{"run demo.dravo ", {}, false},
                      Case{"dump -w --image ", {}, true}, Case{"gui --map ", {}, true},
                      Case{"gui --port ", {}, false}));

TEST(LineCompletion, NoMapNoNames) {
    const dravo::Completion completion = dravo::completeWord({"get"}, "C", nullptr);
    EXPECT_FALSE(completion.files);
    EXPECT_TRUE(completion.words.empty());
}

}  // namespace
