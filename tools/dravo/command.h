// A subcommand: its name, synopsis and help, and the parser that checks its
// words and turns them into an action. Parsing sends nothing; only running
// the action talks to the board. A command that needs the board has it open
// before its action runs (see runCommand).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "arguments.h"
#include "context.h"

namespace dravo {

// A checked command, ready to run.
using Action = std::function<ExitCode(Context&)>;

struct CommandSpec {
    const char* name;      // "get", or two words for a group: "port get"
    const char* synopsis;  // "get [-w] REG [COUNT]"
    const char* summary;   // one line for the overview
    const char* help;      // what it does, its arguments, an example
    Action (*parse)(Words& words);
    bool needsBoard = false;  // open the board (if need be) before the action
};

// The value of needsBoard for commands that talk to the board.
constexpr bool kNeedsBoard = true;

// The commands of each group, in the order of the overview.
std::vector<CommandSpec> connectionCommands();
std::vector<CommandSpec> i2cCommands();
std::vector<CommandSpec> checkCommands();
std::vector<CommandSpec> portCommands();
std::vector<CommandSpec> bufferCommands();
std::vector<CommandSpec> spiCommands();
std::vector<CommandSpec> installCommands();
std::vector<CommandSpec> sessionCommands();
std::vector<CommandSpec> mapCommands();

// A command's number arguments (shared by the groups).
extern const Field kRegisterField;  // REG 0 .. 0xffff
// An I2C register argument (REG, FIRST, ...): every command reads its
// register words through here, so a register may later also be given by name.
std::uint64_t parseRegister(const std::string& text, const char* name = "REG");
// COUNT items from first on, within a 16-bit space: 1 .. 0x10000 - first.
std::uint64_t parseCount(const std::string& text, std::uint64_t first, const char* firstName);
// The number of VALUEs given from first on must stay within the 16-bit space.
void checkRunLength(size_t values, std::uint64_t first, const char* firstName);
// Values as "0x11 0x22" with the given number of hex digits.
std::string hexList(const std::vector<long long>& values, int digits);

}  // namespace dravo
