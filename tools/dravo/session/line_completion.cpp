#include "session/line_completion.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "cli/command_table.h"

namespace dravo {

namespace {

bool startsWith(const std::string& word, const std::string& start) {
    return word.compare(0, start.size(), start) == 0;
}

// Options whose value is the next word.
bool takesValue(const std::string& option) {
    for (const char* name :
         {"-a", "--address", "--hw", "-m", "--mask", "--timeout", "--interval", "--image"})
        if (option == name) return true;
    return false;
}

// The options a command's synopses show ("[-w]", "[-m MASK]", "[-fyar]"
// gives -f -y -a -r), and --help.
std::vector<std::string> optionsOf(const std::string& name) {
    std::vector<std::string> options = {"--help"};
    for (const CommandSpec& command : commandTable()) {
        if (name != command.name) continue;
        std::istringstream synopsis(command.synopsis);
        for (std::string token; synopsis >> token;) {
            token.erase(std::remove_if(token.begin(), token.end(),
                                       [](char c) { return c == '[' || c == ']' || c == '|'; }),
                        token.end());
            if (token.size() < 2 || token[0] != '-') continue;
            if (token[1] == '-' || token.size() == 2) {
                options.push_back(token);
                continue;
            }
            for (size_t i = 1; i < token.size(); ++i)
                options.push_back(std::string("-") + token[i]);
        }
    }
    std::sort(options.begin(), options.end());
    options.erase(std::unique(options.begin(), options.end()), options.end());
    return options;
}

bool isGroup(const std::string& word) {
    for (const CommandSpec& command : commandTable())
        if (startsWith(command.name, word + " ")) return true;
    return false;
}

// The commands whose first positional word is a register (REG).
bool takesRegister(const std::string& name) {
    for (const char* command : {"get", "set", "expect", "verify", "wait"})
        if (name == command) return true;
    return false;
}

std::vector<std::string> matching(const std::vector<std::string>& candidates,
                                  const std::string& typed) {
    std::vector<std::string> found;
    for (const std::string& word : candidates)
        if (startsWith(word, typed) && std::find(found.begin(), found.end(), word) == found.end())
            found.push_back(word);
    return found;
}

std::vector<std::string> commandWords(const std::string& group) {
    std::vector<std::string> words;
    for (const CommandSpec& command : commandTable()) {
        const std::string name = command.name;
        const size_t space = name.find(' ');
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
        for (const MapField& field : reg.fields) names.push_back(reg.name + "." + field.name);
    }
    return names;
}

}  // namespace

Completion completeWord(const std::vector<std::string>& before, const std::string& typed,
                        const RegisterMap* map) {
    Completion completion;
    // A session line's own -a DEV and --hw HW come before its command.
    size_t at = 0;
    while (at < before.size() && startsWith(before[at], "-")) at += takesValue(before[at]) ? 2 : 1;
    if (at >= before.size()) {
        completion.words = matching(
            startsWith(typed, "-") ? std::vector<std::string>{"-a", "--hw"} : commandWords(""),
            typed);
        return completion;
    }
    std::string name = before[at++];
    if (isGroup(name)) {
        if (at == before.size()) {
            completion.words = matching(commandWords(name), typed);
            return completion;
        }
        name += " " + before[at++];
    }
    if (name == "help") {
        completion.words = matching(commandWords(""), typed);
        return completion;
    }
    if (!before.empty() && before.back() == "--image") {
        completion.files = true;
        return completion;
    }
    if (startsWith(typed, "-")) {
        completion.words = matching(optionsOf(name), typed);
        return completion;
    }
    // Whether a positional word comes before the one typed.
    bool positionalBefore = false;
    for (size_t i = at; i < before.size(); ++i) {
        if (!startsWith(before[i], "-")) {
            positionalBefore = true;
        } else if (takesValue(before[i])) {
            ++i;
        }
    }
    if (name == "run" || name == "map") {
        completion.files = !positionalBefore;
        return completion;
    }
    const bool image = std::find(before.begin(), before.end(), "--image") != before.end();
    if (takesRegister(name) && !positionalBefore && !image) {
        const bool valueOfOption =
            !before.empty() && before.size() > at && takesValue(before.back());
        if (!valueOfOption) completion.words = matching(mapNames(map), typed);
    }
    return completion;
}

}  // namespace dravo
