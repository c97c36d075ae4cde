// A session: several commands over one connection, one a line, from a
// script file, from piped standard input, or typed at a terminal.
#pragma once

#include <string>
#include <vector>

#include "board/context.h"

namespace dravo {

struct SessionOptions {
    std::string file;        // empty or "-": standard input
    bool keepGoing = false;  // run on after a failing line
    bool echo = false;       // print each line before running it
};

// A script file is checked whole before its first line runs, so a mistake
// anywhere in it sends nothing. Standard input runs line by line as it
// arrives (a program may feed it), and at a terminal with a prompt, going
// on after failures.
ExitCode runSession(Context& ctx, const SessionOptions& options);

// The words of a line: split at blanks, "double quotes" keep blanks, a word
// starting with # begins a comment. Throws UsageError for an open quote.
std::vector<std::string> splitLine(const std::string& line);

}  // namespace dravo
