/*
 * Runs command lines over one Context, from a script file or from standard input. runSession picks
 * the path; both split a line with splitLine, turn it into a ParsedCommand with parseLine and hand
 * that to runCommand. runFile parses the whole script before running anything, while runStream
 * finishes one line before it reads the next. Errors go to ctx.out, so its origin must be set to
 * the current line before that line is split, parsed or run.
 */
#include "session.h"

#include <cstdio>
#include <optional>

#include "command_table.h"
#include "console.h"
#include "map_commands.h"
#include "terminal_input.h"

namespace dravo {

namespace {

const char kPrompt[] = "dravo> ";

// number counts from 1 and includes blank and comment lines, so it matches what an editor shows.
// text is the line as read, kept for the echo.
struct ScriptLine {
    unsigned number;
    std::string text;
    std::vector<std::string> words;
};

// Matches only a line of that one word; "quit now" goes on to the parser like other commands.
bool isQuit(const std::vector<std::string>& words) {
    return words.size() == 1 && (words[0] == "quit" || words[0] == "exit");
}

// Parses one line for the session; nullopt after reporting a usage error.
std::optional<ParsedCommand> parseLine(Context& ctx, const ScriptLine& line) {
    try {
        // words must not be empty here; both callers drop blank lines first. Throwing for run
        // sends it through the same report as a parser error.
        if (line.words[0] == "run") throw CommandError("run", "a session cannot run another session", "");
        return parseCommand(line.words, &ctx.registerMap);
    } catch (const CommandError& error) {
        ctx.out.failure(Failure{error.command, kUsageError, error.what(), "", error.usage});
    } catch (const UsageError& error) {
        ctx.out.failure(Failure{"", kUsageError, error.what(), "", ""});
    }
    return std::nullopt;
}

// An empty list and nullopt differ: the first is a blank or comment line, to be skipped, the
// second an open quote, already reported and counted as a failure.
std::optional<std::vector<std::string>> wordsOf(Context& ctx, const std::string& text) {
    try {
        return splitLine(text);
    } catch (const UsageError& error) {
        ctx.out.failure(Failure{"", kUsageError, error.what(), "", ""});
        return std::nullopt;
    }
}

void echo(Context& ctx, const SessionOptions& options, const std::string& text) {
    if (options.echo) ctx.out.plain(std::string(kPrompt) + text + "\n");
}

void reportStop(Context& ctx, const std::string& source, unsigned line) {
    ctx.out.freshLine();
    std::fprintf(stderr, "dravo run: stopped at %s line %u (-k keeps going)\n", source.c_str(), line);
    std::fflush(stderr);
}

bool readLine(std::FILE* file, std::string& line) {
    line.clear();
    int c;
    while ((c = std::fgetc(file)) != EOF && c != '\n') line += static_cast<char>(c);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A last line without a newline still counts: "a\nb" yields a, then b, then false.
    return c != EOF || !line.empty();
}

ExitCode runFile(Context& ctx, const SessionOptions& options) {
    std::FILE* file = std::fopen(options.file.c_str(), "r");
    if (file == nullptr) {
        ctx.out.failure(Failure{"run", kUsageError, "cannot read the script " + options.file, "", ""});
        return kUsageError;
    }
    std::vector<ScriptLine> lines;
    std::string text;
    unsigned number = 0;
    bool wellFormed = true;
    // A bad line only clears wellFormed and the loop goes on, so one attempt reports the mistakes
    // of the whole script.
    while (readLine(file, text)) {
        ++number;
        ctx.out.setOrigin({options.file, number});
        const auto words = wordsOf(ctx, text);
        if (!words) wellFormed = false;
        else if (!words->empty()) {
            lines.push_back({number, text, *words});
            placeMapBesideScript(options.file, lines.back().words);
        }
    }
    std::fclose(file);

    // Every line is checked before the first one runs.
    std::vector<ParsedCommand> commands;
    for (const ScriptLine& line : lines) {
        ctx.out.setOrigin({options.file, line.number});
        if (isQuit(line.words)) {
            // The null action marks where the run ends. The entry also keeps commands[i] paired
            // with lines[i], which the run below relies on for line numbers and echo. A line that
            // fails to parse adds no entry, but then nothing runs.
            commands.push_back({"quit", nullptr});
            continue;
        }
        std::optional<ParsedCommand> parsed = parseLine(ctx, line);
        if (!parsed) wellFormed = false;
        else commands.push_back(std::move(*parsed));
    }
    if (!wellFormed) {
        ctx.out.setOrigin({});
        std::fprintf(stderr, "dravo run: %s not run: nothing was sent\n", options.file.c_str());
        return kUsageError;
    }

    ExitCode worst = kSuccess;
    for (size_t i = 0; i < commands.size(); ++i) {
        if (!commands[i].action) break;  // quit
        ctx.out.setOrigin({options.file, lines[i].number});
        echo(ctx, options, lines[i].text);
        const ExitCode code = runCommand(ctx, commands[i]);
        if (code == kSuccess) continue;
        // Reached with -k too, where the highest code seen becomes the result; without -k the
        // first failure is returned below.
        if (code > worst) worst = code;
        if (!options.keepGoing) {
            reportStop(ctx, options.file, lines[i].number);
            return code;
        }
    }
    return worst;
}

ExitCode runStream(Context& ctx, const SessionOptions& options, bool terminal) {
    ExitCode worst = kSuccess;
    std::string text;
    unsigned number = 0;
    const std::string source = terminal ? "" : "stdin";
    while (terminal ? readTerminalLine(kPrompt, text) : readLine(stdin, text)) {
        ++number;
        ctx.out.setOrigin({source, number});
        // Stays in force when the line cannot be split or parsed, so such a line counts as failed
        // just like a command that ran and failed.
        ExitCode code = kUsageError;
        if (const auto words = wordsOf(ctx, text)) {
            if (words->empty()) continue;
            if (isQuit(*words)) return terminal ? kSuccess : worst;
            if (!terminal) echo(ctx, options, text);
            if (auto parsed = parseLine(ctx, {number, text, *words})) code = runCommand(ctx, *parsed);
        }
        // At a terminal a failure neither stops the session nor touches worst, so the session ends
        // with kSuccess.
        if (code == kSuccess || terminal) continue;
        if (code > worst) worst = code;
        if (!options.keepGoing) {
            reportStop(ctx, source, number);
            return code;
        }
    }
    if (terminal) ctx.out.plain("\n");  // the end of input left the prompt's line open
    return worst;
}

}  // namespace

// Splits in one pass over the characters. For example, say "a b"c # note gives two words, say and
// a bc: a closing quote does not end the word, and the comment is dropped.
std::vector<std::string> splitLine(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    // Kept apart from word.empty() so that "" counts as a word, an empty one.
    bool inWord = false;
    bool quoted = false;
    for (const char c : line) {
        if (quoted) {
            if (c == '"') quoted = false;
            else word += c;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord) words.push_back(word);
            word.clear();
            // Only a # outside a word starts a comment, so a#b stays one word.
            inWord = false;
        } else if (c == '#' && !inWord) {
            break;
        } else {
            inWord = true;
            if (c == '"') quoted = true;
            else word += c;
        }
    }
    if (quoted) throw UsageError("a quote is not closed");
    if (inWord) words.push_back(word);
    return words;
}

ExitCode runSession(Context& ctx, const SessionOptions& options) {
    // "-" is never opened as a file; it means standard input, as no name does.
    if (!options.file.empty() && options.file != "-") return runFile(ctx, options);
    return runStream(ctx, options, standardInputIsTerminal());
}

}  // namespace dravo
