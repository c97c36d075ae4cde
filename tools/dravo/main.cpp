// dravo: the command-line host of the BrelDravo library. Parses the global
// options, then runs one subcommand (or a session of them) over one board
// connection.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_table.h"
#include "base/console.h"
#include "cli/map_commands.h"
#include "base/interrupt.h"
#include "library_version.h"
#include "cli/options.h"
#include "tool.h"

#ifndef DRAVO_VERSION
#define DRAVO_VERSION "unknown"
#endif

namespace dravo {
namespace {

// Given to the failures that concern no particular command, where a CommandError brings the usage
// of its own command instead.
const char kMainUsage[] = "[OPTIONS] COMMAND [ARGS]";

// What --version prints: dravo's version and the loaded library's.
std::string versionText() {
    return std::string("dravo ") + DRAVO_VERSION + "\n" + loadedLibraryVersion() + "\n";
}

// The i2c-tools command a program's path names ("/opt/x/i2cget"; on
// Windows also "C:\x\I2CGET.EXE"), or "" for any other.
std::string i2cToolsCommandOf(const std::string& program) {
#ifdef _WIN32
    // With no separator find_last_of gives npos, and npos + 1 wraps to 0, so a bare "i2cget" is
    // taken whole.
    std::string name = program.substr(program.find_last_of("/\\") + 1);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The size must exceed 4, so a file called just ".exe" keeps its name instead of becoming
    // empty.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0)
        name.resize(name.size() - 4);
#else
    const std::string name = program.substr(program.find_last_of('/') + 1);
#endif
    const std::vector<std::string>& names = i2cToolsNames();
    return std::find(names.begin(), names.end(), name) != names.end() ? name : "";
}

// What an i2c-tools command's -V (--version) among its options prints
// ("i2cget version 1.0.0 (dravo 1.0.0)" and the library's); nullopt for
// other words.
std::optional<std::string> i2cToolsVersion(const std::vector<std::string>& command) {
    const std::vector<std::string>& names = i2cToolsNames();
    if (command.empty() || std::find(names.begin(), names.end(), command[0]) == names.end())
        return std::nullopt;
    // Words from "--" on are operands: "i2cget -V" asks for the version, "i2cget -- -V" does not.
    const auto end = std::find(command.begin(), command.end(), "--");
    if (std::find(command.begin(), end, "-V") == end &&
        std::find(command.begin(), end, "--version") == end)
        return std::nullopt;
    return command[0] + " version " + DRAVO_VERSION + " (dravo " + DRAVO_VERSION + ")\n" +
           loadedLibraryVersion() + "\n";
}

}  // namespace

// Run as i2cget with "-y 0", this calls run() with "-q i2cget -y 0", the same words the Windows
// launcher puts on its command line. The -q has to precede the command, where the global options
// stand. A program name that is no i2c-tools command passes the arguments on unchanged.
int runAs(const std::string& program, const std::vector<std::string>& args) {
    const std::string command = i2cToolsCommandOf(program);
    if (command.empty()) return run(args);
    std::vector<std::string> words = {"-q", command};
    words.insert(words.end(), args.begin(), args.end());
    return run(words);
}

int run(const std::vector<std::string>& args) {
    failWritesPastFileSizeLimit();
    GlobalOptions options;
    try {
        options = parseGlobalOptions(args);
    } catch (const UsageError& error) {
        // Parsing failed, so options.json cannot be relied on; the raw arguments decide whether
        // the error is printed as JSON.
        Output(printsJson(args))
            .failure(Failure{"", kUsageError, error.what(), "", kMainUsage, ""});
        return kUsageError;
    }
    Output out(options.json);
    // Version and help are answered before the check for a command, so neither needs one. Text
    // that could not be written turns the exit code into kBoardFailure.
    if (options.version) {
        out.text("version", versionText());
        return out.writeFailed() ? kBoardFailure : kSuccess;
    }
    if (options.help) {
        out.text("help", overviewText());
        return out.writeFailed() ? kBoardFailure : kSuccess;
    }
    if (options.command.empty()) {
        if (options.json)
            out.failure(Failure{"", kUsageError, "no command given", "", kMainUsage, ""});
        else
            std::fputs(overviewText().c_str(), stderr);
        return kUsageError;
    }

    // Answered before any map is loaded or the command parsed, so -V works beside otherwise
    // incomplete arguments or an unreadable map file.
    if (const std::optional<std::string> version = i2cToolsVersion(options.command)) {
        out.text("version", *version);
        return out.writeFailed() ? kBoardFailure : kSuccess;
    }

    ParsedCommand command;
    ChipMaps maps;
    try {
        // The maps come first because parseCommand looks up register names through the scope,
        // which points at them. They move into the context only after the scope has ended.
        loadMapOptions(options.maps, maps);
        // The command line's -a and --hw are the command's own.
        LineScope scope{&maps, options.hw,
                        options.device.value_or(BRELDRAVO_DEFAULT_DEVICE_ADDRESS),
                        options.device || options.hw};
        command = parseCommand(options.command, Where::kCommandLine, &scope);
    } catch (const CommandError& error) {
        out.failure(Failure{error.command, kUsageError, error.what(), "", error.usage, error.word});
        return kUsageError;
    } catch (const MapError& error) {
        out.failure(Failure{"", kUsageError, error.what(), "", "", ""});
        return kUsageError;
    }
    // Until here Ctrl-C keeps its earlier effect, so loading a map can still be broken off; from
    // here on the running command has to poll the flag.
    catchInterrupts();
    Context ctx(out, options.quiet || options.json);
    ctx.registerMaps = std::move(maps);
    // Without -a or --hw the context keeps the address it starts with.
    if (options.device || options.hw) ctx.chooseAddress(options.device, options.hw);
    return runCommand(ctx, command);
}

}  // namespace dravo
