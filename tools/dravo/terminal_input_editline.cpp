// Terminal input through libedit's readline interface: editing, Tab
// completion of command names, and a history kept in ~/.dravo_history
// (DRAVO_HISTORY names another file; an empty one keeps none).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <editline/readline.h>

#include "command_table.h"
#include "interrupt.h"
#include "terminal_input.h"

namespace dravo {

namespace {

const int kHistoryLines = 1000;

// A DRAVO_HISTORY that is set wins even when empty. The empty result, also given without a HOME,
// makes both callers skip the file.
std::string historyFile() {
    if (const char* file = std::getenv("DRAVO_HISTORY")) return file;
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) + "/.dravo_history" : "";
}

// The command words that complete what was typed: the first word of each
// command, and the second of a group's after its first.
std::vector<std::string> completions(const std::string& before, const std::string& typed) {
    std::vector<std::string> found;
    for (const CommandSpec& command : commandTable()) {
        const std::string name = command.name;
        const size_t space = name.find(' ');
        std::string word;
        if (before.find_first_not_of(' ') == std::string::npos)
            word = name.substr(0, space);
        else if (space != std::string::npos && before == name.substr(0, space) + " ")
            word = name.substr(space + 1);
        else
            continue;
        if (word.compare(0, typed.size(), typed) == 0 && (found.empty() || found.back() != word))
            found.push_back(word);
    }
    return found;
}

// Filled by completeLine and read by nextMatch, whose callback signature has no room for a
// context.
std::vector<std::string> matches;

char* nextMatch(const char* typed, int state) {
    if (state == 0) {
        const std::string line(rl_line_buffer, static_cast<size_t>(rl_point));
        const std::string before = line.substr(0, line.size() - std::strlen(typed));
        matches = completions(before, typed);
    }
    if (static_cast<size_t>(state) >= matches.size()) return nullptr;
    return strdup(matches[static_cast<size_t>(state)].c_str());
}

char** completeCommand(const char* typed, int, int) {
    rl_attempted_completion_over = 1;  // no file names
    return rl_completion_matches(typed, nextMatch);
}

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    rl_readline_name = "dravo";
    rl_catch_signals = 0;  // Ctrl-C is ours: it drops the line
    rl_attempted_completion_function = completeCommand;
    rl_initialize();
    stifle_history(kHistoryLines);
    const std::string file = historyFile();
    if (!file.empty()) read_history(file.c_str());
}

}  // namespace

LineStatus readTerminalLine(const char* prompt, std::string& line) {
    setUp();
    std::fflush(stdout);
    char* text = readline(prompt);
    // Null means either end of input or a Ctrl-C; the interrupt flag tells them apart.
    if (text == nullptr) {
        if (!interruptRequested()) return LineStatus::kEnd;
        std::fputc('\n', stdout);
        return LineStatus::kCancelled;
    }
    line = text;
    // Freed only after line has its own copy.
    std::free(text);
    if (interruptRequested()) return LineStatus::kCancelled;
    if (line.find_first_not_of(" \t") != std::string::npos) {
        add_history(line.c_str());
        const std::string file = historyFile();
        // Written after each line rather than at the end, so the history survives a session that
        // ends abruptly.
        if (!file.empty()) write_history(file.c_str());
    }
    return LineStatus::kLine;
}

}  // namespace dravo
