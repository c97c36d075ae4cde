// Terminal input through libedit's readline interface: editing, Tab
// completion (line_completion.h), and a history kept in ~/.dravo_history
// (DRAVO_HISTORY names another file; an empty one keeps none).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <editline/readline.h>

#include "base/interrupt.h"
#include "session/line_completion.h"
#include "session/session.h"
#include "session/terminal_input.h"

namespace dravo {

namespace {

// Reads one line through libedit and turns the outcome into a LineStatus; on Tab it hands the
// words before the cursor to completeWord. The first read sets the library up and loads the
// history, and a line that is not blank is added to it and written back. libedit's callbacks take
// no context argument, so the maps and the current candidates are kept in file-level variables.
const int kHistoryLines = 1000;

std::string historyFile() {
    if (const char* file = std::getenv("DRAVO_HISTORY")) return file;
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) + "/.dravo_history" : "";
}

// Borrowed, not owned: Tab dereferences it, so the maps must live until another pointer replaces
// it. Null completes without register names.
const ChipMaps* completionMaps = nullptr;
std::vector<std::string> matches;

// Called with state 0, 1, 2 and so on until it returns null; two matches end at state 2. The
// caller frees each string, hence the strdup.
char* nextMatch(const char*, int state) {
    if (static_cast<size_t>(state) >= matches.size()) return nullptr;
    return strdup(matches[static_cast<size_t>(state)].c_str());
}

char** completeLine(const char* typed, int start, int) {
    rl_attempted_completion_over = 1;  // file names only where a file goes
    std::vector<std::string> before;
    try {
        // Splits only what precedes the typed word: for "get -w CT", start is 7 and the split sees
        // "get -w ".
        before = splitLine(std::string(rl_line_buffer, static_cast<size_t>(start)));
    } catch (const UsageError&) {
        return nullptr;  // inside an open quote
    }
    const Completion completion = completionMaps ? completeWord(before, typed, *completionMaps)
                                                 : completeWord(before, typed, nullptr);
    if (completion.files) return rl_completion_matches(typed, rl_filename_completion_function);
    matches = completion.words;
    return rl_completion_matches(typed, nextMatch);
}

void setUp() {
    static bool done = false;
    // Loading the history file a second time would double its entries.
    if (done) return;
    done = true;
    rl_readline_name = "dravo";
    rl_catch_signals = 0;  // Ctrl-C is ours: it drops the line
    rl_attempted_completion_function = completeLine;
    rl_initialize();
    stifle_history(kHistoryLines);
    const std::string file = historyFile();
    if (!file.empty()) read_history(file.c_str());
}

}  // namespace

void completeNamesFrom(const ChipMaps* maps) { completionMaps = maps; }

LineStatus readTerminalLine(const char* prompt, std::string& line) {
    setUp();
    std::fflush(stdout);
    char* text = readline(prompt);
    // readline returns null both at the end of input and when interrupted; only the interrupt flag
    // tells them apart.
    if (text == nullptr) {
        if (!interruptRequested()) return LineStatus::kEnd;
        std::fputc('\n', stdout);
        return LineStatus::kCancelled;
    }
    line = text;
    std::free(text);
    // Checked before the history step, so a line dropped by Ctrl-C is not remembered.
    if (interruptRequested()) return LineStatus::kCancelled;
    if (line.find_first_not_of(" \t") != std::string::npos) {
        add_history(line.c_str());
        const std::string file = historyFile();
        if (!file.empty()) write_history(file.c_str());
    }
    return LineStatus::kLine;
}

}  // namespace dravo
