// Terminal input through libedit's readline interface: editing and history.
#include <cstdio>
#include <cstdlib>
#include <editline/readline.h>

#include "terminal_input.h"

namespace dravo {

bool readTerminalLine(const char* prompt, std::string& line) {
    std::fflush(stdout);
    char* text = readline(prompt);
    if (text == nullptr) return false;
    line = text;
    if (line.find_first_not_of(" \t") != std::string::npos) add_history(text);
    std::free(text);
    return true;
}

}  // namespace dravo
