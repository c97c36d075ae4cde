// A subcommand: its name, synopsis and help, the options and arguments it
// takes, and the parser that checks its words and turns them into an
// action. Parsing sends nothing; only running the action talks to the
// board. A command that needs the board has it open before its action runs
// (see runCommand).
//
// The description is the one place of what the command's words are: the
// parser takes exactly its options (Words checks), the register map's names
// go where it has a register (applyRegisterMap), Tab completion offers its
// options and candidates, and the tests hold its synopsis, its help, the
// bash completion and the man page to it ('dravo grammar' lists it).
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

// What a field of the register map (NAME.FIELD) in a command's register
// place does: read alone (get), written by a read-modify-write (set),
// compared with VALUE (expect), or waited for (wait).
enum class FieldUse { kNone, kRead, kSet, kCompare, kWait };

struct CommandSpec {
    const char* name;                     // "get", or two words for a group: "port get"
    const char* synopsis;                 // "get [-w] REG [COUNT]"
    std::vector<OptionSpec> options;      // what it takes besides -h and --help
    std::vector<ArgumentSpec> arguments;  // its positional arguments, in order
    const char* summary;                  // one line for the overview; nullptr: a form that the
                                          // command's help tells of, not listed ("dump --map")
    const char* help;                     // what it does, its arguments, an example
    Action (*parse)(Words& words);
    bool needsBoard = false;              // open the board (if need be) before the action
    FieldUse fieldUse = FieldUse::kNone;  // where an argument holds a register
    // A command of several forms (entries of one name): the option that
    // chooses this one ("verify --image"); the first form without one is the
    // command otherwise.
    const char* selector = nullptr;
};

// The value of needsBoard for commands that talk to the board.
constexpr bool kNeedsBoard = true;

// Options several commands take.
inline constexpr OptionSpec kWordOption = flagOption("-w", "--word");  // 16-bit word registers
// Past the access the register map gives a register.
inline constexpr OptionSpec kForceOption = flagOption("-f", "--force");
// i2c-tools' "do not ask": dravo never asks, so it is taken and ignored.
inline constexpr OptionSpec kYesOption = flagOption("-y", "--yes").undocumented();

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
// i2ctransfer's messages, where they are a register access (i2ctransfer_command.cpp).
std::vector<CommandSpec> i2cTransferCommands();
std::vector<CommandSpec> waitCommands();
// program --image FILE: an image written to the board (program_command.cpp).
std::vector<CommandSpec> programCommands();
// verify --image FILE (verify_command.cpp): nullopt without --image. The
// second form of verify, shown after its first.
std::optional<Action> parseImageVerify(Words& words);
CommandSpec verifyImageCommand();
CommandSpec dumpCommand();  // one of i2cCommands
// The web page of the board (tools/dravo/gui), where the build has it.
std::vector<CommandSpec> guiCommands();
// The descriptions, machine-readable, for the tests (grammar_command.cpp).
std::vector<CommandSpec> grammarCommands();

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

// Writes value to reg, the register of a run after done others. A byte write
// carries no device address, so the run's first one is led by a word setup
// that names the target (writeFirstByte), unless named (a read of -m just
// named it). "" when written, else the failure's message: "Dravo_WriteI2C
// failed writing 0x12 to byte register 0x0011 of I2C target 0xa050 (the
// register before it was written)".
std::string writeRunRegister(Context& ctx, std::uint16_t reg, bool wide, std::uint16_t value,
                             std::size_t done, bool named);

}  // namespace dravo
