// run, help, echo: sessions and the tool's own help.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "cli/command_table.h"
#include "base/duration.h"
#include "base/interrupt.h"
#include "session/session.h"

namespace dravo {

namespace {

// The flags must be taken before rejectOtherFlags, which refuses those still left. Without FILE,
// options.file stays empty, which runSession reads as standard input. The action holds its own
// copy of options, since it runs after this function has returned.
Action parseRun(Words& words) {
    SessionOptions options;
    options.keepGoing = words.takeFlag("-k", "--keep-going");
    options.echo = words.takeFlag("-x", "--echo");
    words.rejectOtherFlags();
    words.expect({}, 1);
    if (words.count() > 0) options.file = words.at(0);
    return [options](Context& ctx) { return runSession(ctx, options); };
}

Action parseHelp(Words& words) {
    words.rejectOtherFlags();
    std::string name;
    // Joins the words with single spaces so that a command of two words can be looked up by its
    // full name.
    for (size_t i = 0; i < words.count(); ++i) name += (i ? " " : "") + words.at(i);
    const std::string text = name.empty() ? overviewText() : helpText(name);
    // The text is looked up while parsing, not when the action runs, so an unknown command is a
    // usage error. In a script, which is checked whole first, that keeps every line from running.
    if (text.empty()) throw UsageError("no command '" + name + "' (see 'dravo help')");
    return [text](Context& ctx) {
        ctx.out.text("help", text);
        return kSuccess;
    };
}

// The duration is parsed here rather than in the action, so a malformed one is reported as the
// line is checked and not halfway through a script.
Action parseSleep(Words& words) {
    words.rejectOtherFlags();
    words.expect({"DURATION"}, 1);
    const std::chrono::milliseconds duration = parseDuration(words.at(0));
    return [duration](Context& ctx) {
        // In small steps, so that Ctrl-C ends it soon.
        const auto end = std::chrono::steady_clock::now() + duration;
        // Measures against a fixed end, so steps that oversleep do not add up: 50ms takes steps of
        // about 20, 20 and 10. The steady clock keeps a change of the system time from stretching
        // or cutting the wait. A duration of zero skips the loop.
        for (auto now = std::chrono::steady_clock::now(); now < end;
             now = std::chrono::steady_clock::now()) {
            // Checked before each step, so an interrupt is noticed within about 20ms. It returns a
            // failure, which lets the session see that the wait was cut short.
            if (interruptRequested()) return ctx.fail(interruptedExit(), "interrupted");
            // The type is spelled out because the two arguments are durations of different types,
            // and std::min cannot deduce one from both.
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                end - now, std::chrono::milliseconds(20)));
        }
        Report report(ctx.command());
        // Reports the duration asked for, not the time measured.
        report.set("milliseconds", duration.count());
        ctx.out.result(report);
        return kSuccess;
    };
}

// quit and exit: the session ends before they would run.
Action parseQuit(Words& words) {
    // A bare quit or exit in a session does not get this far, but one with further words does, and
    // expect refuses them here. The action itself does nothing and succeeds.
    words.rejectOtherFlags();
    words.expect({}, 0);
    return [](Context&) { return kSuccess; };
}

Action parseEcho(Words& words) {
    words.rejectOtherFlags();
    std::string text;
    // Blanks between words shrink to one, as the line is already split: a and b typed three blanks
    // apart print as "a b". Quoting the text keeps its blanks.
    for (size_t i = 0; i < words.count(); ++i) text += (i ? " " : "") + words.at(i);
    return [text](Context& ctx) {
        Report report(ctx.command());
        report.set("text", text).line(text);
        ctx.out.result(report);
        return kSuccess;
    };
}

}  // namespace

// Each entry gives the name, usage line, options, arguments, summary, full help and parser, in
// that order. The options and the Holds of the arguments also steer Tab completion: FILE offers
// file names and COMMAND offers command names. The flags listed for run must match those parseRun
// takes, so change both together. quit and exit share one parser, and their entries give them help
// texts of their own.
std::vector<CommandSpec> sessionCommands() {
    return {
        {"run",
         "run [-k] [-x] [FILE]",
         {flagOption("-k", "--keep-going"), flagOption("-x", "--echo")},
         {{"FILE", Holds::kFile}},
         "run a session from FILE or standard input",
         "Runs commands over one board connection, one a line, from FILE or from\n"
         "standard input (FILE '-' or none). Words are split at blanks; \"quotes\" keep\n"
         "blanks; # starts a comment. quit or exit ends the session. The I2C address\n"
         "chosen with 'address' holds until changed; -a DEV and --hw HW at the start\n"
         "of a line hold for that line.\n"
         "\n"
         "A script FILE is checked whole first, up to its quit: a usage error on any\n"
         "line runs nothing. The first failing line stops the session with its line\n"
         "number and exit code; Ctrl-C stops it between two exchanges (exit 130).\n"
         "Relative paths in a script's lines are taken from the script's folder.\n"
         "Standard input runs line by line as it arrives; at a terminal it shows a\n"
         "prompt with line editing, Tab completion of commands and a history file\n"
         "(~/.dravo_history, or DRAVO_HISTORY), goes on after failures, and Ctrl-C\n"
         "drops the line or stops the command and returns to the prompt.\n"
         "\n"
         "  -k, --keep-going  run on after a failing line; exit with the worst code\n"
         "  -x, --echo        print each line (after 'dravo> ') before running it\n"
         "\n"
         "example: dravo run -x tools/dravo/demo.dravo\n",
         parseRun},
        {"help",
         "help [COMMAND]",
         {},
         {{"COMMAND", Holds::kCommand}},
         "this overview, or one command's help",
         "Prints the overview, or the help of COMMAND (as 'dravo COMMAND --help').\n"
         "\n"
         "example: dravo help dump\n",
         parseHelp},
        {"sleep",
         "sleep DURATION",
         {},
         {{"DURATION"}},
         "wait, e.g. 250ms or 2s (for scripts)",
         "Waits DURATION before the next line: a number and ms or s (250ms, 2s,\n"
         "1.5s), at most 3600s. Ctrl-C ends the wait.\n"
         "\n"
         "session example: sleep 250ms\n",
         parseSleep},
        {"quit",
         "quit",
         {},
         {},
         "end the session (also: exit)",
         "Ends the session; the lines after it in a script are neither checked nor\n"
         "run. exit does the same.\n"
         "\n"
         "session example: quit\n",
         parseQuit},
        {"exit",
         "exit",
         {},
         {},
         "end the session (as quit)",
         "Ends the session, as quit does.\n"
         "\n"
         "session example: exit\n",
         parseQuit},
        {"echo",
         "echo [TEXT...]",
         {},
         {{"TEXT"}},
         "print TEXT (for scripts)",
         "Prints its words, for notes in a session's output.\n"
         "\n"
         "session example: echo checking the SPI registers\n",
         parseEcho},
    };
}

}  // namespace dravo
