// Terminal input without a line-editing library: a prompt and a plain read.
#include <cstdio>

#include "terminal_input.h"

namespace dravo {

bool readTerminalLine(const char* prompt, std::string& line) {
    std::fputs(prompt, stdout);
    std::fflush(stdout);
    line.clear();
    for (int c; (c = std::fgetc(stdin)) != EOF;) {
        if (c == '\n') return true;
        line += static_cast<char>(c);
    }
    return !line.empty();
}

}  // namespace dravo
