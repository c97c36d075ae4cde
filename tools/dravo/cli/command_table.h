// Finding a command by its words, and the help texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "map/chip_maps.h"

namespace dravo {

const std::vector<CommandSpec>& commandTable();

// The forms of a command (its entries of that name, in the table's order);
// empty if there is no such command.
const std::vector<const CommandSpec*>& formsOf(const std::string& name);
// The options of all its forms, each once: what Tab offers.
const std::vector<OptionSpec>& optionsOf(const std::string& name);
// The form its words choose (see CommandSpec::selector); nullptr if there
// is no such command.
const CommandSpec* formFor(const std::string& name, const std::vector<std::string>& words);
// Whether the overview lists it (a hidden command has no summary).
bool isListed(const std::string& name);
// The commands named as i2c-tools names its programs ("i2cget", ...: the
// table's commands named i2c...), in the table's order: dravo started under
// one of these names is that command (runAs, tool.h).
const std::vector<std::string>& i2cToolsNames();

struct ParsedCommand {
    std::string name;  // "" when no command matched
    Action action;
    bool needsBoard = false;
    // -a and --hw of a session line: the addresses for this line only.
    std::optional<std::uint8_t> device;
    std::optional<std::uint8_t> hw;
};

// Where a command is written: messages point to what can be typed there.
enum class Where { kCommandLine, kSession };

// words[0] (and words[1] for a group) name the command; in a session, -a DEV
// and --hw HW may come first, for that line. Throws CommandError for a usage
// mistake, with what to show. Register names and access are those of the
// scope's maps for the target the line addresses; 'map' lines add to the
// maps, and 'address' lines (without a line's own -a or --hw) change the
// scope's target for the lines after them (no maps when scope is null).
// script: the line is a script file's, checked before the script runs; its
// paths are taken from the script's folder (script_paths.h).
ParsedCommand parseCommand(const std::vector<std::string>& words, Where where,
                           LineScope* scope = nullptr, ScriptFiles* script = nullptr);

// Runs a parsed command under its name: opens the board first if the
// command needs it (a failed open is its failure), then its action.
ExitCode runCommand(Context& ctx, const ParsedCommand& command);

class CommandError : public UsageError {
public:
    CommandError(std::string command, std::string message, std::string usage, std::string word = "")
        : UsageError(message),
          command(std::move(command)),
          usage(std::move(usage)),
          word(std::move(word)) {}
    std::string command;
    std::string usage;
    std::string word;  // the unknown command's word
};

// The overview (every synopsis and summary), or one command's (or group's)
// help; empty if there is no such command.
std::string overviewText();
std::string helpText(const std::string& name);

}  // namespace dravo
