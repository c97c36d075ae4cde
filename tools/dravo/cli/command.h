// A subcommand: its name, synopsis and help, and the parser that checks its
// words and turns them into an action. Parsing sends nothing; only running
// the action talks to the board. A command that needs the board has it open
// before its action runs (see runCommand).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/arguments.h"
#include "board/context.h"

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
// The i2c-tools commands, with i2c-tools' grammar (i2ctools.h).
std::vector<CommandSpec> i2cGetSetCommands();
std::vector<CommandSpec> i2cTableCommands();
std::vector<CommandSpec> waitCommands();
// verify --image FILE (verify_command.cpp): nullopt without --image, where
// verify is expect. The second synopsis of verify, for its help.
std::optional<Action> parseImageVerify(Words& words);
CommandSpec verifyImageCommand();
// The arguments name an image (--image) before any "--".
bool givesImage(const std::vector<std::string>& args);
CommandSpec dumpCommand();  // one of i2cCommands
// The web page of the board (tools/dravo/gui), where the build has it.
std::vector<CommandSpec> guiCommands();

// A command's number arguments (shared by the groups).
extern const Field kRegisterField;  // REG 0 .. 0xffff
// An I2C register argument (REG, FIRST, ...) as a number. Register names
// never get here: applyRegisterMap (map_commands.h) has replaced them.
std::uint64_t parseRegister(const std::string& text, const char* name = "REG");
// COUNT items from first on, within a 16-bit space: 1 .. 0x10000 - first.
std::uint64_t parseCount(const std::string& text, std::uint64_t first, const char* firstName);
// The number of VALUEs given from first on must stay within the 16-bit space.
void checkRunLength(size_t values, std::uint64_t first, const char* firstName);
// Values as "0x11 0x22" with the given number of hex digits.
std::string hexList(const std::vector<long long>& values, int digits);
// "1 word", "3 words".
std::string counted(std::uint64_t n, const char* noun);
// What a run did before the item that failed: " (the register before it was
// read)", " (the 4 words before it were written)"; "" when it was the first.
std::string before(std::uint64_t done, const char* noun, const char* verb);

// How messages name an I2C register of either width (wide: 16 bits).
const char* readCall(bool wide);      // "Dravo_ReadI2CWord" or "Dravo_ReadI2C"
const char* writeCall(bool wide);     // "Dravo_WriteI2CWord" or "Dravo_WriteI2C"
const char* registerKind(bool wide);  // "word register" or "byte register"
// A register's value: 0x1234 or 0x12.
std::string valueHex(unsigned value, bool wide);
// " of I2C target 0xa003"
std::string ofTarget(const Context& ctx);
// "Dravo_ReadI2C failed reading byte register 0x0010 (NAME) of I2C target
// 0xa003", the name only if one is given.
std::string readFailed(const Context& ctx, std::uint16_t reg, bool wide,
                       const std::string& name = "");

}  // namespace dravo
