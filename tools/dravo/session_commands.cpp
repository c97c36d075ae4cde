// run, help, echo: sessions and the tool's own help.
#include <cstdio>

#include "command_table.h"
#include "session.h"

namespace dravo {

namespace {

// Turns the words of run, help and echo into actions: each parser checks its arguments at once and
// returns a lambda that does the work later, given a Context. The lambdas capture by value because
// the parser's locals are gone by the time they run. Usage errors thus surface while parsing,
// before the action has any effect. sessionCommands pairs each parser with its name, synopsis and
// help text.
Action parseRun(Words& words) {
    SessionOptions options;
    options.keepGoing = words.takeFlag("-k", "--keep-going");
    options.echo = words.takeFlag("-x", "--echo");
    words.rejectOtherFlags();
    words.expect({}, 1);
    if (words.count() > 0) options.file = words.at(0);
    return [options](Context& ctx) { return runSession(ctx, options); };
}

// Looks the text up while parsing, so an unknown command is a usage error and the action only has
// to print.
Action parseHelp(Words& words) {
    words.rejectOtherFlags();
    std::string name;
    // Joins the words with single blanks, so that 'help spi get' looks up the two-word name "spi
    // get".
    for (size_t i = 0; i < words.count(); ++i) name += (i ? " " : "") + words.at(i);
    const std::string text = name.empty() ? overviewText() : helpText(name);
    if (text.empty()) throw UsageError("no command '" + name + "' (see 'dravo help')");
    return [text](Context&) {
        std::fputs(text.c_str(), stdout);
        // Flushed so the help comes out before whatever a session does next, even when stdout is a
        // pipe.
        std::fflush(stdout);
        return kSuccess;
    };
}

Action parseEcho(Words& words) {
    words.rejectOtherFlags();
    std::string text;
    // The blank goes before each word but the first; with no words the text stays empty and an
    // empty line is reported.
    for (size_t i = 0; i < words.count(); ++i) text += (i ? " " : "") + words.at(i);
    return [text](Context& ctx) {
        Report report(ctx.command());
        // The text goes in twice, as a named value and as the line to print.
        report.set("text", text).line(text);
        ctx.out.result(report);
        return kSuccess;
    };
}

}  // namespace

std::vector<CommandSpec> sessionCommands() {
    return {
        {"run", "run [-k] [-x] [FILE]", "run a session from FILE or standard input",
         "Runs commands over one board connection, one a line, from FILE or from\n"
         "standard input (FILE '-' or none). Words are split at blanks; \"quotes\" keep\n"
         "blanks; # starts a comment. quit or exit ends the session. The I2C address\n"
         "chosen with 'address' holds until changed.\n"
         "\n"
         "A script FILE is checked whole first: a usage error on any line runs\n"
         "nothing. The first failing line stops the session with its line number and\n"
         "exit code. Standard input runs line by line as it arrives; at a terminal it\n"
         "shows a prompt, offers line editing and goes on after failures.\n"
         "\n"
         "  -k, --keep-going  run on after a failing line; exit with the worst code\n"
         "  -x, --echo        print each line (after 'dravo> ') before running it\n"
         "\n"
         "example: dravo run -x tools/dravo/demo.dravo\n",
         parseRun},
        {"help", "help [COMMAND]", "this overview, or one command's help",
         "Prints the overview, or the help of COMMAND (as 'dravo COMMAND --help').\n"
         "\n"
         "example: dravo help dump\n",
         parseHelp},
        {"echo", "echo [TEXT...]", "print TEXT (for scripts)",
         "Prints its words, for notes in a session's output.\n"
         "\n"
         "example: echo checking the SPI registers\n",
         parseEcho},
    };
}

}  // namespace dravo
