// Tab at the prompt: the candidates for the word being typed, from the
// command table, the loaded map, or file names; each command's options as
// the bash completion offers them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "base/console.h"
#include "session/line_completion.h"
#include "session/session.h"
#include "tool.h"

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

// What 'dravo grammar' says, the list the bash completion is held to: for
// each command, the option names Tab offers (every form's) and --help.
std::map<std::string, std::set<std::string>> optionsInTheGrammar() {
    dravo::StdoutCapture capture;
    const int code = dravo::run({"grammar"});
    const std::string text = capture.finish();
    EXPECT_EQ(code, 0);
    std::map<std::string, std::set<std::string>> options;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream cut(line);
        for (std::string field; std::getline(cut, field, '\t');) fields.push_back(field);
        if (fields.size() < 2) continue;
        if (fields[0] == "form") options[fields[1]].insert("--help");
        if (fields[0] != "option" || fields.size() < 8 || fields[7] == "-") continue;
        std::istringstream names(fields[7]);
        for (std::string name; std::getline(names, name, ',');) options[fields[1]].insert(name);
    }
    return options;
}

// After each command's name, '-' offers what the bash completion offers.
TEST(LineCompletion, OffersEachCommandsOptionsAsTheBashCompletionDoes) {
    const auto grammar = optionsInTheGrammar();
    ASSERT_FALSE(grammar.empty());
    for (const auto& command : grammar) {
        std::vector<std::string> before;
        std::istringstream words(command.first);
        for (std::string word; words >> word;) before.push_back(word);
        const dravo::Completion completion = dravo::completeWord(before, "-", nullptr);
        const std::set<std::string> offered(completion.words.begin(), completion.words.end());
        EXPECT_EQ(offered, command.second) << "after '" << command.first << "'";
    }
}

TEST(LineCompletion, NoMapNoNames) {
    const dravo::Completion completion = dravo::completeWord({"get"}, "C", nullptr);
    EXPECT_FALSE(completion.files);
    EXPECT_TRUE(completion.words.empty());
}

}  // namespace
