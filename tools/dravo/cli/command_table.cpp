/*
 * Turns the words of a line into a ready action, runs such actions, and builds the usage and help
 * texts from the same command descriptions. The table is built once, on first use, and an index
 * over it gathers the entries that share a name. parseCommand checks a line and hands back its
 * action, with the addresses that hold for that line alone. runCommand later applies those
 * addresses, opens the board if needed, runs the action and puts the addresses back. The line
 * scope carries the target from one parsed line to the next.
 */
#include "cli/command_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "base/interrupt.h"
#include "cli/map_commands.h"
#include "cli/options.h"
#include "cli/script_paths.h"

namespace dravo {

namespace {

// A group exists only as the first word of two-word names: "port" matches "port get" because a
// space follows it, while "por" does not. The size test comes first, so that the index after it
// stays within the name.
bool isGroup(const std::string& word) {
    for (const CommandSpec& command : commandTable()) {
        const std::string name = command.name;
        if (name.size() > word.size() && name.compare(0, word.size(), word) == 0 &&
            name[word.size()] == ' ')
            return true;
    }
    return false;
}

struct Forms {
    // These point into commandTable()'s static vector, which must not change once it is built or
    // they would dangle.
    std::vector<const CommandSpec*> forms;
    std::vector<OptionSpec> options;  // every form's, each once
};

const std::map<std::string, Forms>& formIndex() {
    static const std::map<std::string, Forms> index = [] {
        std::map<std::string, Forms> forms;
        for (const CommandSpec& command : commandTable()) {
            Forms& entry = forms[command.name];
            entry.forms.push_back(&command);
            for (const OptionSpec& option : command.options) {
                // Two options are the same if they share either name, short or long. The
                // description in the earliest form is the one kept.
                const auto same = [&option](const OptionSpec& known) {
                    return (option.shortName && known.hasName(option.shortName)) ||
                           (option.longName && known.hasName(option.longName));
                };
                if (std::none_of(entry.options.begin(), entry.options.end(), same))
                    entry.options.push_back(option);
            }
        }
        return forms;
    }();
    return index;
}

// The synopses of a command, or of every command of a group.
std::string usageOf(const std::string& name) {
    // The first synopsis is added bare, while each later one brings its own line break, indent and
    // "dravo ". An unknown name gives an empty string.
    std::string usage;
    for (const CommandSpec& command : commandTable()) {
        const std::string specName = command.name;
        if (command.help == nullptr) continue;
        if (specName == name || specName.compare(0, name.size() + 1, name + " ") == 0) {
            if (!usage.empty()) usage += "\n       dravo ";
            usage += command.synopsis;
        }
    }
    return usage;
}

bool asksForHelp(const std::vector<std::string>& words, size_t from) {
    for (size_t i = from; i < words.size(); ++i)
        if (words[i] == "--help" || words[i] == "-h") return true;
    return false;
}

Action printHelp(const std::string& name) {
    // The name is captured by copy because the action runs after the parse has returned.
    return [name](Context& ctx) {
        ctx.out.text("help", helpText(name));
        return kSuccess;
    };
}

// The session line's own -a and --hw, taken off its front.
std::vector<std::string> takeLineOptions(const std::vector<std::string>& words,
                                         ParsedCommand& parsed) {
    // Splits the options at the front from the command's words. Only the addresses make sense for
    // a single line, so each other global option is refused with a hint at where it belongs.
    GlobalOptions options;
    try {
        options = parseGlobalOptions(words);
    } catch (const UsageError& error) {
        throw CommandError("", error.what(), "");
    }
    if (!options.maps.empty())
        throw CommandError(
            "",
            "option --map applies to the whole session; on a session line type 'map FILE [DEV "
            "[HW]]'",
            "");
    // One option is enough for the message; --json is named when both are given.
    const char* whole = options.json ? "--json" : options.quiet ? "-q" : nullptr;
    if (whole)
        throw CommandError("",
                           std::string("option ") + whole +
                               " applies to the whole session: dravo " + whole + " run ...",
                           "");
    if (options.help || options.version)
        throw CommandError(
            "", "options -h and -V are for the command line; in a session type 'help'", "");
    parsed.device = options.device;
    parsed.hw = options.hw;
    return options.command;
}

// Takes parsed by value and fills in the rest, so a line's own addresses, set earlier, stay in the
// result.
ParsedCommand withAction(ParsedCommand parsed, std::string name, Action action, bool needsBoard) {
    parsed.name = std::move(name);
    parsed.action = std::move(action);
    parsed.needsBoard = needsBoard;
    return parsed;
}

}  // namespace

const std::vector<CommandSpec>& commandTable() {
    // The order of the groups counts: it is the order of the overview, and it decides which of
    // several forms of a command comes first. Being static, the table keeps its entries in place
    // for the pointers that formIndex holds.
    static const std::vector<CommandSpec> table = [] {
        std::vector<CommandSpec> all;
        for (auto group : {connectionCommands, i2cCommands, i2cGetSetCommands, i2cTableCommands,
                           i2cTransferCommands, checkCommands, waitCommands, programCommands,
                           portCommands, bufferCommands, spiCommands, installCommands,
                           sessionCommands, mapCommands, grammarCommands}) {
            const std::vector<CommandSpec> commands = group();
            all.insert(all.end(), commands.begin(), commands.end());
        }
#ifdef DRAVO_GUI
        for (const CommandSpec& command : guiCommands()) all.push_back(command);
#endif
        return all;
    }();
    return table;
}

const std::vector<const CommandSpec*>& formsOf(const std::string& name) {
    // An unknown name needs something that outlives the call, since the result is a reference.
    static const std::vector<const CommandSpec*> none;
    const auto found = formIndex().find(name);
    return found == formIndex().end() ? none : found->second.forms;
}

const std::vector<OptionSpec>& optionsOf(const std::string& name) {
    static const std::vector<OptionSpec> none;
    const auto found = formIndex().find(name);
    return found == formIndex().end() ? none : found->second.options;
}

// A command with a single form gets it without a look at the words, so wrong words are left for
// its parser to report.
const CommandSpec* formFor(const std::string& name, const std::vector<std::string>& words) {
    const std::vector<const CommandSpec*>& forms = formsOf(name);
    if (forms.size() < 2) return forms.empty() ? nullptr : forms.front();
    // The form is not known yet, so the words are scanned against the options of all forms
    // together.
    const ArgumentScan scan(optionsOf(name), words);
    const CommandSpec* plain = nullptr;
    for (const CommandSpec* form : forms) {
        // A selector wins even when the plain form comes earlier in the table, as the loop goes on
        // after finding the plain one. If each form has a selector and none is given, the result
        // is nullptr.
        if (form->selector && scan.gives(form->selector)) return form;
        if (!form->selector && !plain) plain = form;
    }
    return plain;
}

// One form with a summary is enough to list the command; an unknown name has no forms and gives
// false.
bool isListed(const std::string& name) {
    const std::vector<const CommandSpec*>& forms = formsOf(name);
    return std::any_of(forms.begin(), forms.end(),
                       [](const CommandSpec* form) { return form->summary != nullptr; });
}

const std::vector<std::string>& i2cToolsNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> found;
        for (const CommandSpec& command : commandTable()) {
            const std::string name = command.name;
            // rfind from position 0 tests the prefix only. Names with a space are commands of a
            // group, and a command of several forms is taken once.
            if (name.rfind("i2c", 0) == 0 && name.find(' ') == std::string::npos &&
                std::find(found.begin(), found.end(), name) == found.end())
                found.push_back(name);
        }
        return found;
    }();
    return names;
}

// Works in a fixed order: the line's own options, the command's name, its form, help, script
// paths, register names, and last the command's own parser. The scope is changed while the line is
// checked, so each way out after that has to go through restore.
ParsedCommand parseCommand(const std::vector<std::string>& line, Where where, LineScope* scope,
                           ScriptFiles* script) {
    ParsedCommand parsed;
    const std::vector<std::string> words =
        where == Where::kSession ? takeLineOptions(line, parsed) : line;
    if (words.empty()) throw CommandError("", "no command given", "");
    std::string name = words[0];
    size_t rest = 1;
    if (isGroup(name)) {
        // "port --help" prints the whole group's help, while a bare "port" is an error that shows
        // the group's usage.
        if (words.size() < 2 || words[1] == "--help" || words[1] == "-h") {
            if (asksForHelp(words, 1)) return withAction(parsed, name, printHelp(name), false);
            throw CommandError(name, "missing " + name + " command", usageOf(name));
        }
        if (formsOf(name + " " + words[1]).empty())
            throw CommandError(name, "unknown " + name + " command '" + words[1] + "'",
                               usageOf(name));
        name += " " + words[1];
        rest = 2;
    }
    // A copy, because the steps below may rewrite the arguments before the parser takes them over.
    std::vector<std::string> given(words.begin() + static_cast<std::ptrdiff_t>(rest), words.end());
    const CommandSpec* form = formFor(name, given);
    if (form == nullptr)
        throw CommandError("",
                           "unknown command '" + name + "' (see " +
                               (where == Where::kSession ? "'help'" : "'dravo --help'") + ")",
                           "", name);
    // Comes after the form lookup, so an unknown command stays an error even with --help, and
    // before the parser, so that help does not need valid arguments.
    if (asksForHelp(words, rest)) return withAction(parsed, name, printHelp(name), false);
    const bool inSession = where == Where::kSession;
    if (script != nullptr) placeScriptPaths(*form, given, *script);
    // Stands in for a null scope, so that the code below needs no null checks; whatever is changed
    // in it is dropped on return.
    LineScope none;
    LineScope& lineScope = scope ? *scope : none;
    // The line's target while it is checked; put back after it unless the
    // line chose a target for good ('address' without its own -a or --hw).
    const LineScope before = lineScope;
    // Each address replaces only its own part: a line with just --hw keeps the scope's device
    // address.
    if (parsed.device) lineScope.device = *parsed.device;
    if (parsed.hw) lineScope.hw = parsed.hw;
    if (parsed.device || parsed.hw) lineScope.ownTarget = true;
    // Taken after the line's own options are applied, so a different target later on can only come
    // from applyRegisterMap.
    const ChipAddress addressed = lineScope.target();
    // ownTarget describes this one line and is put back in either case; the addresses stay only if
    // keepTarget is true.
    const auto restore = [&](bool keepTarget) {
        if (!keepTarget) {
            lineScope.hw = before.hw;
            lineScope.device = before.device;
        }
        lineScope.ownTarget = before.ownTarget;
    };
    try {
        // Has to run before Words takes the arguments, since it replaces register names in them.
        // When it returns an action of its own, the command's parser is not called.
        std::optional<Action> mapped = applyRegisterMap(*form, given, lineScope);
        // A name of a bound map: the line runs on its chip.
        const bool onChip = lineScope.target() != addressed;
        if (onChip) {
            // The chip's addresses become the line's own, so runCommand switches to them for this
            // command and back afterwards.
            parsed.device = lineScope.device;
            parsed.hw = lineScope.target().hw;
        }
        ParsedCommand result;
        if (mapped) {
            result = withAction(parsed, name, *mapped, form->needsBoard);
        } else {
            Words arguments(name, std::move(given), form->options, inSession, &lineScope,
                            lineScope.map(), script);
            result = withAction(parsed, name, form->parse(arguments), form->needsBoard);
        }
        // Without a chip or addresses of its own, the line may have changed the target for good:
        // after 'address 0x50' the next line finds 0x50 in the scope. With -a in front, the
        // earlier target returns.
        restore(!onChip && !parsed.device && !parsed.hw);
        return result;
    } catch (const UnknownOption& error) {
        // A refused line must not move the target for the lines after it.
        restore(false);
        // A global option after the command says where it goes.
        const std::optional<std::string> misplaced = misplacedOption(error.option, name, inSession);
        throw CommandError(name, misplaced ? *misplaced : error.what(), usageOf(name));
    } catch (const UsageError& error) {
        restore(false);
        throw CommandError(name, error.what(), usageOf(name));  // verify has two forms
    }
}

// The name is set first, so that a failure to open the board is already reported under this
// command.
ExitCode runCommand(Context& ctx, const ParsedCommand& command) {
    ctx.setCommand(command.name);
    const Context::Addresses before = ctx.addresses();
    const bool ownAddress = command.device || command.hw;
    if (ownAddress) ctx.chooseAddress(command.device, command.hw);
    // If the board cannot be opened the action is skipped, but the addresses are still put back
    // below.
    ExitCode code = command.needsBoard && !ctx.ensureBoard() ? kBoardFailure : command.action(ctx);
    if (ownAddress) ctx.restoreAddresses(before);
    // A signal that came during a command that does not stop for it (one
    // exchange, a file): the command is done, the process still stops.
    if (interruptRequested() && !isInterruptedExit(code))
        code = ctx.fail(interruptedExit(), "interrupted");
    // Replaces only a success: a code that already tells of a failure or a signal is kept.
    if (ctx.out.writeFailed() && code == kSuccess) code = kBoardFailure;
    return code;
}

std::string overviewText() {
    std::string text =
        "usage: dravo [OPTIONS] COMMAND [ARGS]\n"
        "\n"
        "Reads and writes the evaluation board through the BrelDravo library: I2C\n"
        "registers, ports, the board's word buffer, SPI, driver installation.\n"
        "\n"
        "Options (before the command; short ones bundle: -qa 0x50; -- ends them):\n" +
        globalOptionsHelp() +
        "In a session, -a and --hw may start a line: they hold for that line.\n"
        "\n"
        "Commands:\n";
    // A synopsis longer than the column has its summary on the next line.
    const size_t column = 36;
    // The first pass finds the widest synopsis that fits the column; longer ones must not widen it
    // for all the others.
    size_t width = 0;
    for (const CommandSpec& command : commandTable())
        if (command.summary && std::strlen(command.synopsis) <= column)
            width = std::max(width, std::strlen(command.synopsis));
    for (const CommandSpec& command : commandTable()) {
        if (command.summary == nullptr) continue;
        const std::string synopsis = command.synopsis;
        // Both cases start the summary in the same place. With width 30, a synopsis of 10
        // characters gets 21 spaces after its indent of 2, which makes 33, and a longer one gets a
        // new line with 33 spaces.
        const std::string gap = synopsis.size() > width
                                    ? "\n" + std::string(width + 3, ' ')
                                    : std::string(width - synopsis.size() + 1, ' ');
        text += "  " + synopsis + gap + command.summary + "\n";
    }
    text +=
        "\n"
        "Numbers are decimal, or hex with 0x. A value outside its range is refused\n"
        "before anything is sent. Stdout holds results only. Exit codes: 0 success,\n"
        "1 the board refused or is not there (or a result could not be written),\n"
        "2 usage error, 128+N stopped by signal N (130 Ctrl-C, 143 SIGTERM, 129\n"
        "SIGHUP); a session exits with the worst code of its commands.\n";
    return text;
}

// A group's name collects the help of all its commands, and a command of several forms shows each
// one, with an empty line between entries.
std::string helpText(const std::string& name) {
    std::string text;
    for (const CommandSpec& command : commandTable()) {
        const std::string specName = command.name;
        if (command.help == nullptr) continue;
        // The space after the name keeps a group from matching a longer word that merely starts
        // with the same letters.
        if (specName != name && specName.compare(0, name.size() + 1, name + " ") != 0) continue;
        if (!text.empty()) text += "\n";
        text += std::string("usage: dravo ") + command.synopsis + "\n\n" + command.help;
    }
    return text;
}

}  // namespace dravo
