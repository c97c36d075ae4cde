// The commands' descriptions against what else knows of their words: each
// parser takes exactly its command's options, each synopsis and help shows
// them, a global option after the command says where it goes, and the
// words are read as the parsers read them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <set>

#include "cli/command_table.h"
#include "cli/options.h"

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

using dravo::CommandSpec;
using dravo::OptionSpec;

// Runs of separators give no empty words, because a word is stored only once it has a character.
// The separator added to the end of text flushes the last word: "port get" gives "port" and "get".
std::vector<std::string> split(const std::string& text, char separator = ' ') {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text + separator) {
        if (c != separator) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

// Each command's name once, in the table's order.
std::vector<std::string> commandNames() {
    std::vector<std::string> names;
    // A command with several forms has several rows under one name. The linear search drops the
    // repeats and keeps the table's order, which a set would lose.
    for (const CommandSpec& command : dravo::commandTable())
        if (std::find(names.begin(), names.end(), command.name) == names.end())
            names.push_back(command.name);
    return names;
}

// The result points into options, so that vector must outlive it. It is null when no option has
// the name, and the tests use that as their answer to "is it described?".
const OptionSpec* optionNamed(const std::vector<OptionSpec>& options, const std::string& name) {
    for (const OptionSpec& option : options)
        if (option.hasName(name)) return &option;
    return nullptr;
}

// Either name may be null, and a std::string must not be built from a null pointer, hence the
// checks. The short name comes first when there are both.
std::vector<std::string> namesOf(const OptionSpec& option) {
    std::vector<std::string> names;
    if (option.shortName) names.push_back(option.shortName);
    if (option.longName) names.push_back(option.longName);
    return names;
}

// The message parseCommand gives for a command line, or "" if it parses.
std::string messageOf(const std::vector<std::string>& words,
                      dravo::Where where = dravo::Where::kCommandLine) {
    // scope holds only a pointer to maps, so maps must live until parseCommand has returned.
    dravo::ChipMaps maps;
    dravo::LineScope scope;
    scope.maps = &maps;
    try {
        // The parsed action is dropped, so no command runs here. Only the two error types below
        // become a message; another exception would leave this function and fail the test.
        dravo::parseCommand(words, where, &scope);
    } catch (const dravo::CommandError& error) {
        return error.what();
    } catch (const dravo::UsageError& error) {
        return error.what();
    }
    return "";
}

// A group's command has two words in its name, and the parser expects them apart: "buffer get"
// with {"-w"} becomes {"buffer", "get", "-w"}.
std::vector<std::string> withCommand(const std::string& name, std::vector<std::string> rest) {
    std::vector<std::string> words = split(name);
    words.insert(words.end(), rest.begin(), rest.end());
    return words;
}

// Checks the table's own consistency, which the other tests build on: synopses that start with the
// name, options with at least one name, and one form to fall back on.
TEST(CommandForms, EachCommandHasOnePlainFormAndEachRegisterFormAFieldUse) {
    for (const std::string& name : commandNames()) {
        const std::vector<const CommandSpec*>& forms = dravo::formsOf(name);
        size_t plain = 0;
        for (const CommandSpec* form : forms) {
            // A null selector marks the plain form, the one that needs no particular option to be
            // chosen. Another form must list its selector among its own options, or no word of its
            // line could pick it.
            if (form->selector == nullptr) {
                ++plain;
            } else {
                const OptionSpec* selector = optionNamed(form->options, form->selector);
                EXPECT_NE(selector, nullptr) << form->synopsis << ": the selector is its option";
            }
            EXPECT_THAT(form->synopsis, StartsWith(name)) << name;
            EXPECT_TRUE(form->parse != nullptr) << form->synopsis;
            const bool hasRegister =
                std::any_of(form->arguments.begin(), form->arguments.end(),
                            [](const dravo::ArgumentSpec& argument) {
                                return argument.holds == dravo::Holds::kRegister;
                            });
            // Holds in both directions: a form with a register argument must say how it uses
            // fields, and one without must say kNone.
            EXPECT_EQ(hasRegister, form->fieldUse != dravo::FieldUse::kNone) << form->synopsis;
            // Starts empty for each form, so two forms of a command may share an option, but one
            // form may not have the same name twice, be it short or long.
            std::set<std::string> seen;
            for (const OptionSpec& option : form->options) {
                EXPECT_TRUE(option.shortName || option.longName) << form->synopsis;
                if (option.shortName) {
                    EXPECT_THAT(option.shortName, ::testing::MatchesRegex("-[a-zA-Z]"));
                }
                if (option.longName) {
                    EXPECT_THAT(option.longName, ::testing::MatchesRegex("--[a-z][a-z-]*"));
                }
                for (const std::string& optionName : namesOf(option))
                    EXPECT_TRUE(seen.insert(optionName).second)
                        << form->synopsis << ": " << optionName << " twice";
            }
        }
        // With no plain form a line without a selector would match nothing, and with two the
        // choice would be ambiguous.
        EXPECT_EQ(plain, 1u) << name;
    }
}

// "get [-w] REG [COUNT]": its options are the form's, with their values'
// names, and its positional arguments are the form's, in order.
TEST(CommandSynopsis, ShowsTheDescribedOptionsAndArguments) {
    for (const CommandSpec& form : dravo::commandTable()) {
        const std::string synopsis = form.synopsis;
        // Cuts the name off by its length, which is right only because a synopsis starts with its
        // name, as CommandForms checks.
        std::string bare = synopsis.substr(std::strlen(form.name));
        // Brackets only mark what is optional, so they go before the split: "get [-w] REG [COUNT]"
        // leaves the tokens "-w", "REG" and "COUNT".
        bare.erase(
            std::remove_if(bare.begin(), bare.end(), [](char c) { return c == '[' || c == ']'; }),
            bare.end());
        const std::vector<std::string> tokens = split(bare);
        std::vector<std::string> positionals;
        for (size_t i = 0; i < tokens.size(); ++i) {
            const std::string& token = tokens[i];
            if (token == "|") continue;
            if (token[0] != '-') {
                // A repeated argument is described once, without its dots: "WORD..." gives "WORD".
                // Where there are no dots, find returns npos and substr keeps the whole token.
                positionals.push_back(token.substr(0, token.find("...")));
                continue;
            }
            if (const OptionSpec* option = optionNamed(form.options, token)) {
                if (!option->takesValue()) continue;
                ASSERT_LT(i + 1, tokens.size()) << synopsis;
                // Stepping i here consumes the value's name. Otherwise the MASK of "-m MASK" would
                // be taken for a positional in the next round.
                EXPECT_EQ(tokens[++i], option->value) << synopsis << ": the value of " << token;
                continue;
            }
            // A bundle of flags: "-fyar".
            ASSERT_TRUE(dravo::isBundle(token))
                << synopsis << ": shows " << token << ", which its description lacks";
            // Starts at 1 to pass the dash, and looks each letter up as an option of its own:
            // "-fyar" asks for "-f", "-y", "-a" and "-r". Each must be a flag, since a bundle in a
            // synopsis has no room to name a value.
            for (size_t at = 1; at < token.size(); ++at) {
                const OptionSpec* flag = optionNamed(form.options, std::string{'-', token[at]});
                EXPECT_TRUE(flag && !flag->takesValue())
                    << synopsis << ": shows -" << token[at] << ", which its description lacks";
            }
        }
        std::vector<std::string> described;
        for (const dravo::ArgumentSpec& argument : form.arguments)
            described.push_back(argument.name);
        EXPECT_THAT(positionals, ElementsAreArray(described)) << synopsis;
    }
}

// The option lines of a command's help ("  -m MASK      read each ...")
// name its options with their values; every documented option is named in
// a synopsis or the help of its command.
TEST(CommandHelp, NamesEveryDocumentedOptionAsTheDescriptionHasIt) {
    // Groups 1 and 3 are the option's names and group 5 its value's name. The two spaces before
    // the description end the match of the names: "  -m MASK      read" gives "-m", no second
    // name, and "MASK".
    const std::regex optionLine("  (-[-a-z]*)(, (-[-a-z]*))?( ([A-Z][A-Z0-9-]*))?  .*");
    // The character before the dash must not be a letter, digit or dash, so "read-only" names no
    // option while "[-w]" does. Group 2 is the option without that character.
    const std::regex optionToken("(^|[^-A-Za-z0-9])(-[-A-Za-z]+)");
    for (const std::string& name : commandNames()) {
        const std::vector<OptionSpec>& options = dravo::optionsOf(name);
        // One text for all forms of the command, so an option counts as named if any form's
        // synopsis or help shows it.
        std::string text;
        for (const CommandSpec* form : dravo::formsOf(name))
            text += std::string(form->synopsis) + "\n" + (form->help ? form->help : "");
        std::set<std::string> named;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), optionToken);
             it != std::sregex_iterator(); ++it) {
            const std::string token = (*it)[2];
            named.insert(token);
            // A bundle names each of its letters too, so "-fyar" in a synopsis is enough to
            // document "-y".
            if (dravo::isBundle(token))
                for (size_t at = 1; at < token.size(); ++at) named.insert({'-', token[at]});
        }
        for (const OptionSpec& option : options) {
            if (!option.documented) continue;
            const std::vector<std::string> names = namesOf(option);
            // One of the names will do: an option shown only as "-w" need not have its long name
            // in the text.
            EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                                    [&named](const std::string& n) { return named.count(n); }))
                << name << ": its help does not name " << names.front();
        }
        for (const std::string& helpLine : split(text, '\n')) {
            std::smatch match;
            if (!std::regex_match(helpLine, match, optionLine)) continue;
            // Each name on the line must belong to the command. Group 3 is unmatched when the line
            // gives one name only.
            for (const int group : {1, 3}) {
                if (!match[group].matched) continue;
                const OptionSpec* option = optionNamed(options, match[group]);
                ASSERT_NE(option, nullptr) << name << ": its help tells of " << match[group]
                                           << ", which its description lacks";
                // An unmatched group 5 counts as "", so this also fails when a flag's line shows a
                // value or when an option with a value leaves its name out.
                EXPECT_EQ(match[5].matched ? std::string(match[5]) : "",
                          option->takesValue() ? option->value : "")
                    << name << ": " << helpLine;
            }
        }
    }
}

// Each option (by each of its names) is taken by its command's parser: the
// line may fail for another reason, not for the option. (A parser that took
// another option, or left one of its command's, would abort.)
TEST(CommandParser, TakesEveryOptionItsDescriptionLists) {
    for (const CommandSpec& form : dravo::commandTable()) {
        for (const OptionSpec& option : form.options) {
            for (const std::string& optionName : namesOf(option)) {
                std::vector<std::string> rest = {optionName};
                // "x" need not be a valid value. A complaint about the value itself passes,
                // because only the messages that refuse the option are ruled out below.
                if (option.takesValue()) rest.push_back("x");
                const std::vector<std::string> words = withCommand(form.name, rest);
                const std::string message = messageOf(words);
                EXPECT_THAT(message, Not(StartsWith("unknown option"))) << form.synopsis;
                EXPECT_THAT(message, Not(HasSubstr("goes before the command"))) << form.synopsis;
                if (option.takesValue()) {
                    // The option is now the last word, so nothing is left to be its value, and the
                    // parser must say so before it complains of anything else.
                    EXPECT_THAT(messageOf(withCommand(form.name, {optionName})),
                                StartsWith("missing the value of "))
                        << form.synopsis << " " << optionName;
                }
            }
        }
    }
}

// The options of other commands are unknown to a command that lacks them.
TEST(CommandParser, RefusesTheOptionsItsDescriptionLacks) {
    // Collects the option names of all commands, to try each on every command that lacks it.
    std::set<std::string> all;
    for (const CommandSpec& form : dravo::commandTable())
        for (const OptionSpec& option : form.options)
            for (const std::string& optionName : namesOf(option)) all.insert(optionName);
    // Global names are taken out because, after a command, they get a message of their own, not
    // "unknown option" (see GlobalOptions below).
    for (const dravo::GlobalOption& global : dravo::globalOptions())
        for (const std::string& optionName : namesOf(global.option)) all.erase(optionName);
    for (const std::string& name : commandNames()) {
        for (const std::string& optionName : all) {
            if (optionNamed(dravo::optionsOf(name), optionName)) continue;
            // The option is the only word after the name, so required arguments may be missing as
            // well. The exact comparison makes sure the unknown option is what gets reported.
            EXPECT_EQ(messageOf(withCommand(name, {optionName})), "unknown option " + optionName)
                << name;
        }
    }
}

// "get 1 --json": each global option after a command says where it goes,
// on the command line and on a session line.
TEST(GlobalOptions, AfterTheCommandSayWhereTheyGo) {
    for (const dravo::GlobalOption& global : dravo::globalOptions()) {
        // Options with reach kAlone are left out, so this test says nothing about their message.
        if (global.reach == dravo::Reach::kAlone) continue;
        for (const std::string& optionName : namesOf(global.option)) {
            std::vector<std::string> words = {"get", "1", optionName};
            // The words carry a real value, "2", but the message shows the value's name from the
            // description, so shown is built apart from words.
            std::string shown = optionName;
            if (global.option.takesValue()) {
                words.push_back("2");
                shown += std::string(" ") + global.option.value;
            }
            EXPECT_EQ(
                messageOf(words),
                "option " + optionName + " goes before the command: dravo " + shown + " get ...");
            // An option that reaches one line can stand before the command on that session line,
            // so its hint has no "dravo". The others hold for the whole session and belong where
            // it is started, hence "dravo ... run".
            EXPECT_EQ(
                messageOf(words, dravo::Where::kSession),
                global.reach == dravo::Reach::kLine
                    ? "option " + optionName + " goes before the command: " + shown + " get ..."
                    : "option " + optionName + " applies to the whole session: dravo " + shown +
                          " run ...");
        }
    }
}

// "echo" follows the option in each spelling and must be left over as the command. A value taken
// wrongly would either swallow it or stay in front of it.
TEST(GlobalOptions, EachIsParsedByItsNamesAndValues) {
    for (const dravo::GlobalOption& global : dravo::globalOptions()) {
        for (const std::string& optionName : namesOf(global.option)) {
            std::vector<std::vector<std::string>> spellings;
            if (!global.option.takesValue())
                spellings = {{optionName, "echo"}};
            else if (optionName[1] == '-')
                spellings = {{optionName, "0x10", "echo"}, {optionName + "=0x10", "echo"}};
            else
                spellings = {{optionName, "0x10", "echo"}, {optionName + "0x10", "echo"}};
            for (const std::vector<std::string>& args : spellings) {
                const dravo::GlobalOptions options = dravo::parseGlobalOptions(args);
                EXPECT_THAT(options.command, ElementsAreArray({"echo"})) << args[0];
            }
            if (global.option.takesValue()) {
                EXPECT_THROW(dravo::parseGlobalOptions({optionName}), dravo::UsageError);
            }
        }
        EXPECT_THAT(dravo::globalOptionsHelp(), HasSubstr(global.help));
    }
}

// How words read against a command's options, as its parser takes them.
struct Reading {
    // The cases below fill these fields by position, so their order matters. The last two have
    // defaults and may be left out of a case.
    std::string command;
    std::vector<std::string> words;
    std::vector<std::string> positionals;
    std::vector<std::string> given;  // options given, each by its long name (or short)
    std::string mask = "";           // set's -m value
    std::string unknown = "";        // the first word no option reads
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of Reading. A failure
// then shows the line as typed, such as "set -w CTRL 1", instead of the object's bytes.
void PrintTo(const Reading& r, std::ostream* os) {
    *os << r.command;
    for (const std::string& word : r.words) *os << ' ' << word;
}

class ArgumentReading : public ::testing::TestWithParam<Reading> {};

TEST_P(ArgumentReading, FindsTheOptionsAndPositionals) {
    const Reading& r = GetParam();
    const std::vector<OptionSpec>& options = dravo::optionsOf(r.command);
    const dravo::ArgumentScan scan(options, r.words);
    std::vector<std::string> positionals;
    for (const size_t at : scan.positionals()) positionals.push_back(r.words[at]);
    EXPECT_THAT(positionals, ElementsAreArray(r.positionals));
    std::vector<std::string> given;
    // Asks for each option under one name, the long one if it has one, so "-w" and "--word" both
    // read as "--word". The result follows the description's order, not the line's, hence the
    // unordered match below.
    for (const OptionSpec& option : options)
        if (scan.gives(option.longName ? option.longName : option.shortName))
            given.push_back(option.longName ? option.longName : option.shortName);
    EXPECT_THAT(given, ::testing::UnorderedElementsAreArray(r.given));
    // Asked by the short name even where the line uses "--mask", so this also checks that both
    // names lead to the same value. A line without a mask compares as "".
    EXPECT_EQ(scan.valueOf("-m").value_or(""), r.mask);
    // Only the first unknown word is compared; a case with more would not show the rest.
    EXPECT_EQ(scan.unknown().empty() ? "" : scan.unknown().front(), r.unknown);
}

// An option with a value takes the next word even if it looks like a flag: in "-m -r CTRL" the
// mask is "-r", and read-back is not given. Of a repeated option the last value counts, so
// "--mask=0x0f -m 0x30" reads 0x30. An unknown option's value cannot be told from an argument, so
// "regs.map" after "--map" is listed as a positional.
INSTANTIATE_TEST_SUITE_P(
    Dravo, ArgumentReading,
    ::testing::Values(
        Reading{"set", {"-w", "CTRL", "1"}, {"CTRL", "1"}, {"--word"}},
        Reading{"set", {"-wr", "0x10", "1"}, {"0x10", "1"}, {"--word", "--read-back"}},
        // A value's option may end a bundle, and a value may be attached.
        Reading{
            "set", {"-rm", "0x30", "CTRL", "1"}, {"CTRL", "1"}, {"--read-back", "--mask"}, "0x30"},
        Reading{"set", {"-m0x30", "CTRL"}, {"CTRL"}, {"--mask"}, "0x30"},
        Reading{"set", {"--mask=0x0f", "-m", "0x30", "CTRL"}, {"CTRL"}, {"--mask"}, "0x30"},
        Reading{"set", {"-m", "-r", "CTRL"}, {"CTRL"}, {"--mask"}, "-r"},
        // Negative numbers and words after "--" are positionals.
        Reading{"set", {"0x10", "-1", "--", "-w"}, {"0x10", "-1", "-w"}, {}},
        // What no option reads: an unknown letter of a bundle, a global option.
        Reading{"set", {"-wz", "1", "2"}, {"1", "2"}, {"--word"}, "", "-z"},
        Reading{"get", {"--map", "regs.map", "0x10"}, {"regs.map", "0x10"}, {}, "", "--map"},
        Reading{"get", {"--word=1", "0x10"}, {"0x10"}, {}, "", "--word=1"},
        Reading{"i2cset",
                {"-fyar", "1", "0x48", "0", "1"},
                {"1", "0x48", "0", "1"},
                {"-f", "-y", "-a", "-r"}},
        Reading{"i2cdump", {"-fr", "0-0x1f", "1", "0x48"}, {"1", "0x48"}, {"-f", "--range"}},
        // A form's option chooses the form, and its value is not a positional.
        Reading{"verify", {"--image", "board.txt", "0-0x1f"}, {"0-0x1f"}, {"--image"}}));

// "-m" as the last word is both pending and missing its value. A "--" after it ends the wait
// without giving a value, so nothing is pending but the value is still missing.
TEST(ArgumentReading, AValueStillToComeIsPending) {
    const std::vector<OptionSpec>& options = dravo::optionsOf("set");
    EXPECT_NE(dravo::ArgumentScan(options, {"-m"}).pending(), nullptr);
    EXPECT_NE(dravo::ArgumentScan(options, {"-m"}).missingValue(), nullptr);
    EXPECT_EQ(dravo::ArgumentScan(options, {"-m", "--"}).pending(), nullptr);
    EXPECT_NE(dravo::ArgumentScan(options, {"-m", "--"}).missingValue(), nullptr);
    EXPECT_EQ(dravo::ArgumentScan(options, {"-m", "1"}).pending(), nullptr);
    // The std::string makes this a comparison of text; two char pointers would be compared as
    // addresses.
    EXPECT_EQ(dravo::formFor("verify", {"--image", "f"})->selector, std::string("--image"));
    EXPECT_EQ(dravo::formFor("verify", {"-w", "1", "2"})->selector, nullptr);
    // After "--" the word "--image" is a positional, so it does not select the form, and the plain
    // one is returned.
    EXPECT_EQ(dravo::formFor("verify", {"--", "--image"})->selector, nullptr);
    EXPECT_EQ(dravo::formFor("frob", {}), nullptr);
}

}  // namespace
