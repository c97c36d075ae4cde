// dravo started under the i2c-tools commands' names, through links to it
// that each test makes in a folder of its own: every i2c-tools line of the
// README typed as it stands, with the output the README shows; the names'
// -V and --help; what they refuse, and why; a link of any other name.
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tool_process.h"

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// The names the build makes links and launchers of (tools/dravo/CMakeLists.txt),
// separated by commas.
std::vector<std::string> i2cToolsNames() {
    std::vector<std::string> names;
    std::istringstream list(DRAVO_I2CTOOLS_NAMES);
    for (std::string name; std::getline(list, name, ',');) names.push_back(name);
    return names;
}

// A folder holding a link to the built dravo under each name given.
class LinkFolder {
public:
    explicit LinkFolder(const std::vector<std::string>& names) {
        for (const std::string& name : names)
            if (symlink(DRAVO_PATH, (dir_.path() + "/" + name).c_str()) != 0)
                throw std::runtime_error("cannot link " + name);
    }
    std::string path(const std::string& name) const { return dir_.path() + "/" + name; }
    const std::string& folder() const { return dir_.path(); }

private:
    ScratchDir dir_;
};

// The words after NAME run through the link NAME, on the README's board.
ToolRun runAs(const std::string& name, const std::vector<std::string>& args,
              std::map<std::string, std::string> env = {}) {
    const LinkFolder links({name});
    ToolInput input;
    input.program = links.path(name);
    input.args = args;
    input.env = std::move(env);
    input.env.emplace("BRELDRAVO_SIM_IMAGE", DRAVO_EXAMPLE_IMAGE);
    return runTool(input);
}

// A command line of the README typed by an i2c-tools name, and what the
// README shows it print.
struct ReadmeLine {
    int number;
    std::string command;
    std::vector<std::string> shown;
};

void PrintTo(const ReadmeLine& line, std::ostream* out) {
    *out << "README line " << line.number << ": $ " << line.command;
}

std::string withoutTrailingBlanks(std::string text) {
    text.erase(text.find_last_not_of(" \t") + 1);
    return text;
}

// The README's console lines that start with an i2c-tools name. A line
// that leaves a job in the background ('&') belongs to its block's
// session, which readme_examples runs whole.
std::vector<ReadmeLine> readmeLines() {
    std::ifstream readme(DRAVO_README);
    std::vector<ReadmeLine> lines;
    bool inConsole = false;
    bool collecting = false;
    int number = 0;
    for (std::string text; std::getline(readme, text);) {
        ++number;
        if (text.rfind("```", 0) == 0) {
            inConsole = !inConsole && text == "```console";
            collecting = false;
            continue;
        }
        if (!inConsole) continue;
        if (text.rfind("$ ", 0) == 0) {
            const std::string command = text.substr(2);
            const std::string first = command.substr(0, command.find(' '));
            const std::vector<std::string> names = i2cToolsNames();
            collecting = std::find(names.begin(), names.end(), first) != names.end() &&
                         withoutTrailingBlanks(command).back() != '&';
            if (collecting) lines.push_back({number, command, {}});
        } else if (collecting) {
            lines.back().shown.push_back(withoutTrailingBlanks(text));
        }
    }
    for (ReadmeLine& line : lines)
        while (!line.shown.empty() && line.shown.back().empty()) line.shown.pop_back();
    return lines;
}

class ReadmeI2cToolsLine : public ::testing::TestWithParam<ReadmeLine> {};

// Typed into bash with the links first on PATH, in a folder of its own,
// stdout and stderr as they come.
TEST_P(ReadmeI2cToolsLine, PrintsWhatTheReadmeShows) {
    const ReadmeLine& line = GetParam();
    const LinkFolder links(i2cToolsNames());
    const ScratchDir work;
    const char* path = std::getenv("PATH");
    ToolInput input;
    input.program = "/bin/bash";
    input.args = {"-c", "cd \"$1\" || exit; exec 2>&1\n" + line.command, "bash", work.path()};
    input.env = {{"BRELDRAVO_SIM_IMAGE", DRAVO_EXAMPLE_IMAGE},
                 {"PATH", links.folder() + ":" + (path ? path : "/usr/bin:/bin")}};
    const ToolRun run = runTool(input);
    std::vector<std::string> printed;
    for (const std::string& text : linesOf(run.out)) printed.push_back(withoutTrailingBlanks(text));
    EXPECT_EQ(printed, line.shown) << "README line " << line.number << ": $ " << line.command;
}

INSTANTIATE_TEST_SUITE_P(Readme, ReadmeI2cToolsLine, ::testing::ValuesIn(readmeLines()),
                         [](const ::testing::TestParamInfo<ReadmeLine>& info) {
                             return "line" + std::to_string(info.param.number);
                         });

TEST(I2cToolsNames, TheReadmeShowsEachTypedByItsName) {
    std::set<std::string> shown;
    for (const ReadmeLine& line : readmeLines())
        shown.insert(line.command.substr(0, line.command.find(' ')));
    for (const std::string& name : i2cToolsNames())
        EXPECT_EQ(shown.count(name), 1u) << "no README line typed as " << name;
}

// The build's list of names is the tool's: its commands named i2c...
TEST(I2cToolsNames, AreTheCommandTablesI2cCommands) {
    ToolInput input;
    input.args = {"grammar"};
    const ToolRun run = runTool(input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::set<std::string> table;
    for (const std::string& line : linesOf(run.out)) {
        std::istringstream fields(line);
        std::string kind, command;
        std::getline(fields, kind, '\t');
        std::getline(fields, command, '\t');
        if (kind == "form" && command.rfind("i2c", 0) == 0) table.insert(command);
    }
    const std::vector<std::string> names = i2cToolsNames();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), table)
        << "reconfigure the build: its names come from the commands' sources";
}

TEST(I2cToolsNames, AnswerVersionAndHelpAsTheCommand) {
    for (const std::string& name : i2cToolsNames()) {
        for (const char* option : {"-V", "--version"}) {
            const ToolRun run = runAs(name, {option});
            EXPECT_EQ(run.exitCode, 0) << name << " " << option << ": " << run.err;
            EXPECT_THAT(run.out, StartsWith(name + " version ")) << name << " " << option;
            EXPECT_THAT(run.out, HasSubstr("(dravo ")) << name << " " << option;
            EXPECT_TRUE(run.sentNothing()) << name << " " << option;
        }
        for (const char* option : {"-h", "--help"}) {
            const ToolRun run = runAs(name, {option});
            EXPECT_EQ(run.exitCode, 0) << name << " " << option << ": " << run.err;
            EXPECT_THAT(run.out, StartsWith("usage: dravo " + name + " ")) << name << " " << option;
        }
    }
}

// -F and -l, which i2cdetect has: refused by each of them with the reason,
// before anything is sent.
TEST(I2cToolsNames, RefuseWhatTheBoardCannotServeWithTheReason) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"-F", "1"}, "-F is not available: the board lists no adapter functionality"},
        {{"-l"}, "-l is not available: the board has no list of I2C buses"},
        {{"-y", "-l"}, "-l is not available"},
        {{"-yF", "1"}, "-F is not available"},
    };
    for (const std::string& name : i2cToolsNames()) {
        for (const auto& [args, reason] : cases) {
            const ToolRun run = runAs(name, args);
            const std::string line = name + " " + args.front();
            EXPECT_EQ(run.exitCode, 2) << line;
            EXPECT_THAT(run.err, StartsWith("dravo " + name + ": " + reason)) << line;
            EXPECT_TRUE(run.out.empty()) << line;
            EXPECT_TRUE(run.sentNothing()) << line;
        }
    }
}

// Under a name only i2c-tools' words: dravo's own options are not taken
// there (the environment's settings are).
TEST(I2cToolsNames, TakeTheCommandsWordsOnly) {
    struct Case {
        std::string name;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        int exitCode;
        std::string out;
        std::string err;  // what stderr starts with
    };
    const std::vector<Case> cases = {
        {"i2cget", {"-y", "1", "0x50", "0x00"}, {}, 0, "0x45\n", ""},
        {"i2cget",
         {"--json", "-y", "1", "0x50", "0x00"},
         {},
         2,
         "",
         "dravo i2cget: option --json goes before the command"},
        {"i2cget", {"-a", "1", "0x50", "0x00"}, {}, 0, "0x45\n", ""},
        {"i2cdump", {"--map", "x.map", "1", "0x50"}, {}, 2, "", "dravo i2cdump: option --map"},
        {"i2cget",
         {"-y", "1", "0x50", "0x00"},
         {{"BRELDRAVO_SIM_FAIL_EXCHANGE", "1"}},
         1,
         "",
         "dravo i2cget: "},
        {"i2cget", {"-y", "1", "0x50"}, {}, 2, "", "dravo i2cget: missing DATA-ADDRESS"},
    };
    for (const Case& c : cases) {
        const ToolRun run = runAs(c.name, c.args, c.env);
        const std::string line = c.name + " " + c.args.front();
        EXPECT_EQ(run.exitCode, c.exitCode) << line << ": " << run.err;
        EXPECT_EQ(run.out, c.out) << line;
        EXPECT_THAT(run.err, StartsWith(c.err)) << line;
        // -q: no connection lines of the library.
        EXPECT_THAT(run.err, ::testing::Not(HasSubstr("DeviceName"))) << line;
    }
}

// Any other name is dravo: a link named as a command but not an i2c-tools
// one, or near one.
TEST(I2cToolsNames, AnyOtherNameIsDravo) {
    for (const char* name : {"dravo-i2cget", "i2cget.exe", "I2CGET", "get", "i2c"}) {
        const ToolRun run = runAs(name, {"--version"});
        EXPECT_EQ(run.exitCode, 0) << name << ": " << run.err;
        EXPECT_THAT(run.out, StartsWith("dravo ")) << name;
    }
}

}  // namespace
