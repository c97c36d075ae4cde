// Terminal input without a line-editing library: a prompt and a plain read.
#include <cstdio>

#include "base/interrupt.h"
#include "session/terminal_input.h"

namespace dravo {

void completeNamesFrom(const ChipMaps*) {}  // no completion without line editing

LineStatus readTerminalLine(const char* prompt, std::string& line) {
    std::fputs(prompt, stdout);
    std::fflush(stdout);
    line.clear();
    for (int c; (c = std::fgetc(stdin)) != EOF;) {
        if (c == '\n') return interruptRequested() ? LineStatus::kCancelled : LineStatus::kLine;
        line += static_cast<char>(c);
    }
    if (interruptRequested()) {
        std::clearerr(stdin);
        std::fputc('\n', stdout);
        return LineStatus::kCancelled;
    }
    return line.empty() ? LineStatus::kEnd : LineStatus::kLine;
}

}  // namespace dravo
