/*
 * Works out what Tab can offer from the words before the cursor and the start of the word being
 * typed. completeWordFrom steps over the line's leading options, finds the command name, then
 * decides whether the typed word is an option, an option's value or a positional argument. The
 * candidates come from the command table, the option descriptions and the register names passed
 * in, and matching narrows them to the typed start. The two completeWord overloads differ only in
 * where the register names come from.
 */
#include "session/line_completion.h"

#include <algorithm>
#include <cctype>

#include "cli/command_table.h"
#include "cli/options.h"

namespace dravo {

namespace {

// An empty start matches every word, so Tab on nothing typed offers all candidates. A word shorter
// than start does not match.
bool startsWith(const std::string& word, const std::string& start) {
    return word.compare(0, start.size(), start) == 0;
}

void addOffered(const OptionSpec& option, std::vector<std::string>& names) {
    for (const std::string& name : option.offeredNames()) names.push_back(name);
}

// The options a session line may start with (-a DEV, --hw HW).
std::vector<std::string> lineOptions() {
    std::vector<std::string> names;
    for (const GlobalOption& global : globalOptions())
        if (global.reach == Reach::kLine) addOffered(global.option, names);
    return names;
}

bool lineOptionTakesValue(const std::string& word) {
    for (const GlobalOption& global : globalOptions())
        if (global.option.hasName(word)) return global.option.takesValue();
    // An unknown option counts as taking no value, so the caller steps over that one word.
    return false;
}

// The options of every form of a command, and --help.
std::vector<std::string> commandOptions(const std::string& name) {
    std::vector<std::string> options = {"--help"};
    for (const OptionSpec& option : optionsOf(name)) addOffered(option, options);
    // Forms of a command may share options. std::unique drops only neighbouring duplicates, so the
    // sort has to come first.
    std::sort(options.begin(), options.end());
    options.erase(std::unique(options.begin(), options.end()), options.end());
    return options;
}

// The added space makes the whole first word count: "ab" is a group if "ab cd" is in the table,
// but "abc" does not make it one.
bool isGroup(const std::string& word) {
    for (const CommandSpec& command : commandTable())
        if (startsWith(command.name, word + " ")) return true;
    return false;
}

// Keeps the candidates' order and drops repeats, which commandWords produces when several commands
// share a group word.
std::vector<std::string> matching(const std::vector<std::string>& candidates,
                                  const std::string& typed) {
    std::vector<std::string> found;
    for (const std::string& word : candidates)
        if (startsWith(word, typed) && std::find(found.begin(), found.end(), word) == found.end())
            found.push_back(word);
    return found;
}

// The listed commands' first words, or a group's second words.
std::vector<std::string> commandWords(const std::string& group) {
    std::vector<std::string> words;
    for (const CommandSpec& command : commandTable()) {
        const std::string name = command.name;
        if (!isListed(name)) continue;
        const size_t space = name.find(' ');
        // For a name without a space, space is npos and substr returns the whole name. In the
        // group branch the entire first word must equal group; a mere prefix of it selects
        // nothing.
        if (group.empty())
            words.push_back(name.substr(0, space));
        else if (space != std::string::npos && name.compare(0, space, group) == 0)
            words.push_back(name.substr(space + 1));
    }
    return words;
}

std::vector<std::string> mapNames(const RegisterMap* map) {
    std::vector<std::string> names;
    if (map == nullptr) return names;
    for (const MapRegister& reg : map->registers()) {
        names.push_back(reg.name);
        // Fields are offered in dotted form: register CTRL with field EN gives CTRL, then CTRL.EN.
        for (const MapField& field : reg.fields) names.push_back(reg.name + "." + field.name);
    }
    return names;
}

// The candidates for a word that holds this: names, files, or nothing. The
// prompt completes no folders.
void offer(Holds holds, const std::string& typed, const std::vector<std::string>& names,
           Completion& completion) {
    switch (holds) {
    case Holds::kRegister: completion.words = matching(names, typed); break;
    // Sets only the flag and leaves words empty; finding the file names is up to the caller.
    case Holds::kFile: completion.files = true; break;
    case Holds::kCommand: completion.words = matching(commandWords(""), typed); break;
    case Holds::kValue:
    case Holds::kFolder: break;
    }
}

// completeWord, with the register names Tab offers.
Completion completeWordFrom(const std::vector<std::string>& before, const std::string& typed,
                            const std::vector<std::string>& names) {
    Completion completion;
    // A session line's own -a DEV and --hw HW come before its command.
    size_t at = 0;
    // Steps by two over an option with a value, so that the value is not taken for the command: in
    // "-a 0x50 dump", at goes from 0 to 2, the index of dump.
    while (at < before.size() && startsWith(before[at], "-"))
        at += lineOptionTakesValue(before[at]) ? 2 : 1;
    if (at >= before.size()) {
        completion.words =
            matching(startsWith(typed, "-") ? lineOptions() : commandWords(""), typed);
        return completion;
    }
    std::string name = before[at++];
    if (isGroup(name)) {
        if (at == before.size()) {
            completion.words = matching(commandWords(name), typed);
            return completion;
        }
        // Joins both words with one space, the form in which the command table holds a group's
        // commands.
        name += " " + before[at++];
    }
    // The command's words so far, read as its description reads them.
    const std::vector<std::string> words(before.begin() + static_cast<std::ptrdiff_t>(at),
                                         before.end());
    const CommandSpec* form = formFor(name, words);
    if (form == nullptr) {
        if (startsWith(typed, "-")) completion.words = matching({"--help"}, typed);
        return completion;
    }
    const ArgumentScan scan(optionsOf(name), words);
    // Comes before the test for "-", because a word that follows an option wanting a value is that
    // value, even if it starts with a dash.
    if (const OptionSpec* option = scan.pending()) {
        offer(option->holds, typed, names, completion);
        return completion;
    }
    if (startsWith(typed, "-")) {
        completion.words = matching(commandOptions(name), typed);
        return completion;
    }
    // The positional argument being typed.
    const size_t position = scan.positionals().size();
    // The count of finished positionals is the index of the one being typed: with one done,
    // arguments[1] describes it. Past the last described argument nothing is offered.
    if (position < form->arguments.size())
        offer(form->arguments[position].holds, typed, names, completion);
    return completion;
}

}  // namespace

Completion completeWord(const std::vector<std::string>& before, const std::string& typed,
                        const RegisterMap* map) {
    return completeWordFrom(before, typed, mapNames(map));
}

Completion completeWord(const std::vector<std::string>& before, const std::string& typed,
                        const ChipMaps& maps) {
    return completeWordFrom(before, typed, maps.names());
}

}  // namespace dravo
