#include "session/session.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "cli/command_table.h"
#include "base/console.h"
#include "base/interrupt.h"
#include "formats/input_limits.h"
#include "formats/line_reader.h"
#include "base/script_files.h"
#include "session/terminal_input.h"

namespace dravo {

using formats::LineReader;

namespace {

const char kPrompt[] = "dravo> ";

struct ScriptLine {
    unsigned number;
    std::string text;
    std::vector<std::string> words;
};

bool isQuit(const std::vector<std::string>& words) {
    return words.size() == 1 && (words[0] == "quit" || words[0] == "exit");
}

void reportUsage(Context& ctx, const CommandError& error) {
    ctx.out.failure(Failure{error.command, kUsageError, error.what(), "", error.usage, error.word});
}

// Parses one line for the session against scope (the maps, and the target
// as the lines before it leave it); nullopt after reporting a usage error.
// script: the files of the script file being checked (null on a stream).
std::optional<ParsedCommand> parseLine(Context& ctx, const ScriptLine& line, LineScope& scope,
                                       ScriptFiles* script = nullptr) {
    try {
        if (line.text.find('\0') != std::string::npos)
            throw CommandError("", std::string("the line ") + formats::kNulByte, "");
        ParsedCommand parsed = parseCommand(line.words, Where::kSession, &scope, script);
        if (parsed.name == "run")
            throw CommandError("run", "a session cannot run another session", "");
        return parsed;
    } catch (const CommandError& error) {
        reportUsage(ctx, error);
    } catch (const UsageError& error) {
        ctx.out.failure(Failure{"", kUsageError, error.what(), "", "", ""});
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> wordsOf(Context& ctx, const std::string& text) {
    try {
        return splitLine(text);
    } catch (const UsageError& error) {
        ctx.out.failure(Failure{"", kUsageError, error.what(), "", "", ""});
        return std::nullopt;
    }
}

void echo(Context& ctx, const SessionOptions& options, const std::string& text) {
    if (options.echo) ctx.out.plain(std::string(kPrompt) + text + "\n");
}

void reportStop(Context& ctx, const std::string& source, unsigned line, ExitCode code,
                bool inputRefused = false) {
    if (ctx.out.readerGone()) return;
    std::fflush(stdout);
    if (isInterruptedExit(code))
        std::fprintf(stderr, "dravo run: interrupted at %s line %u\n", source.c_str(), line);
    else if (inputRefused)
        std::fprintf(stderr, "dravo run: stopped at %s line %u: the rest is not read\n",
                     source.c_str(), line);
    else if (ctx.out.writeFailed())
        std::fprintf(stderr, "dravo run: stopped at %s line %u: its results could not be written\n",
                     source.c_str(), line);
    else
        std::fprintf(stderr, "dravo run: stopped at %s line %u (-k keeps going)\n", source.c_str(),
                     line);
    std::fflush(stderr);
}

ExitCode refuseScript(Context& ctx, const std::string& why) {
    ctx.out.setOrigin({});
    ctx.out.failure(Failure{"run", kUsageError, why, "", "", ""});
    return kUsageError;
}

// The script's lines up to its quit, or nullopt (reported) if the file
// cannot be read as a script.
std::optional<std::vector<std::string>> readScript(Context& ctx, const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        refuseScript(ctx, "cannot read the script " + path + ": it is a directory");
        return std::nullopt;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        refuseScript(ctx, "cannot read the script " + path + ": " + std::strerror(errno));
        return std::nullopt;
    }
    std::vector<std::string> lines;
    std::string text;
    LineReader reader(file, path, true);
    for (;;) {
        const LineReader::Status status = reader.next(text);
        if (status == LineReader::kLine) {
            lines.push_back(text);
            continue;
        }
        std::fclose(file);
        if (status == LineReader::kEnd) break;
        refuseScript(ctx, status == LineReader::kRefused
                              ? reader.problem() + ": not a script"
                              : "cannot read the script " + path + ": " + reader.problem());
        return std::nullopt;
    }
    return lines;
}

ExitCode runFile(Context& ctx, const SessionOptions& options) {
    const std::optional<std::vector<std::string>> text = readScript(ctx, options.file);
    if (!text) return kUsageError;

    // Every line up to quit is checked before the first one runs; what
    // follows quit is neither checked nor run. The check follows the
    // target as 'address' lines will choose it, so that each line's names
    // and access are those of the target it will address. The lines'
    // relative paths are taken from the script's folder.
    LineScope scope = ctx.scope();
    ScriptFiles files(std::filesystem::path(options.file).parent_path().string());
    std::vector<ScriptLine> lines;
    std::vector<ParsedCommand> commands;
    bool wellFormed = true;
    for (unsigned number = 1; number <= text->size(); ++number) {
        ctx.out.setOrigin({options.file, number});
        const std::string& line = (*text)[number - 1];
        auto words = wordsOf(ctx, line);
        if (!words) {
            wellFormed = false;
            continue;
        }
        if (words->empty()) continue;
        if (isQuit(*words)) break;
        std::optional<ParsedCommand> parsed = parseLine(ctx, {number, line, *words}, scope, &files);
        if (!parsed) {
            wellFormed = false;
            continue;
        }
        lines.push_back({number, line, *words});
        commands.push_back(std::move(*parsed));
    }
    if (!wellFormed) {
        ctx.out.setOrigin({});
        std::fflush(stdout);
        std::fprintf(stderr, "dravo run: %s not run: nothing was sent\n", options.file.c_str());
        return kUsageError;
    }

    ExitCode worst = kSuccess;
    for (size_t i = 0; i < commands.size(); ++i) {
        ctx.out.setOrigin({options.file, lines[i].number});
        echo(ctx, options, lines[i].text);
        const ExitCode code = runCommand(ctx, commands[i]);
        if (code == kSuccess) continue;
        if (code > worst) worst = code;
        // Ctrl-C and a full disk end the script; -k goes on after failures.
        if (!options.keepGoing || isInterruptedExit(code) || ctx.out.writeFailed()) {
            reportStop(ctx, options.file, lines[i].number, code);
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
    if (terminal) completeNamesFrom(&ctx.registerMaps);
    const std::string where = terminal ? "the terminal" : source;
    LineReader reader(stdin, source, false);
    for (;;) {
        clearInterrupt();
        LineStatus status = LineStatus::kEnd;
        if (terminal) {
            status = readTerminalLine(kPrompt, text);
        } else {
            const LineReader::Status read = reader.next(text);
            // A signal that ends the read is handled below.
            if ((read == LineReader::kRefused || read == LineReader::kFailed) &&
                !interruptRequested()) {
                if (read == LineReader::kFailed) {
                    ctx.out.setOrigin({});
                    ctx.out.failure(Failure{"run", kUsageError,
                                            "cannot read standard input: " + reader.problem(), "",
                                            "", ""});
                    return kUsageError;
                }
                // The rest of such an input is not read, -k or not.
                ctx.out.setOrigin({source, reader.lineNumber()});
                ctx.out.failure(
                    Failure{"", kUsageError, "the line " + reader.reason(), "", "", ""});
                reportStop(ctx, source, reader.lineNumber(), kUsageError, true);
                return kUsageError;
            }
            status = read == LineReader::kLine ? LineStatus::kLine : LineStatus::kEnd;
        }
        // A closed terminal window ends the session as its SIGHUP does,
        // whichever of the two comes first.
        if (terminal && status == LineStatus::kEnd && standardInputHungUp()) noteHangUp();
        // SIGTERM or SIGHUP (or Ctrl-C on a pipe) while waiting for a line.
        if (endRequested() || (!terminal && interruptRequested())) {
            reportStop(ctx, where, number + 1, interruptedExit());
            return interruptedExit();
        }
        if (status == LineStatus::kEnd) break;
        if (status == LineStatus::kCancelled) continue;  // Ctrl-C at the prompt: a fresh line
        ++number;
        ctx.out.setOrigin({source, number});
        ExitCode code = kUsageError;
        if (const auto words = wordsOf(ctx, text)) {
            if (words->empty()) continue;
            if (isQuit(*words)) return worst;
            if (!terminal) echo(ctx, options, text);
            LineScope scope = ctx.scope();  // the lines before it have run
            if (auto parsed = parseLine(ctx, {number, text, *words}, scope))
                code = runCommand(ctx, *parsed);
        }
        if (code == kSuccess) continue;
        // Ctrl-C at a terminal is how a long command is stopped there; it
        // does not make the session fail.
        if (code > worst && !(terminal && isInterruptedExit(code))) worst = code;
        if (ctx.out.writeFailed()) {
            reportStop(ctx, where, number, code);
            return kBoardFailure;
        }
        // At a terminal the user sees each failure and goes on; Ctrl-C there
        // stops the command and returns to the prompt. A signal to end the
        // process ends the session everywhere.
        if (terminal && !endRequested()) continue;
        if (!options.keepGoing || isInterruptedExit(code)) {
            reportStop(ctx, where, number, code);
            return code;
        }
    }
    if (terminal) ctx.out.plain("\n");  // the end of input left the prompt's line open
    return worst;
}

}  // namespace

std::vector<std::string> splitLine(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (const char c : line) {
        if (quoted) {
            if (c == '"')
                quoted = false;
            else
                word += c;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else if (c == '#' && !inWord) {
            break;
        } else {
            inWord = true;
            if (c == '"')
                quoted = true;
            else
                word += c;
        }
    }
    if (quoted) throw UsageError("a quote is not closed");
    if (inWord) words.push_back(word);
    return words;
}

ExitCode runSession(Context& ctx, const SessionOptions& options) {
    ctx.setInSession(true);
    if (!options.file.empty() && options.file != "-") return runFile(ctx, options);
    return runStream(ctx, options, standardInputIsTerminal());
}

}  // namespace dravo
