// dravo: the command-line host of the BrelDravo library. Parses the global
// options, then runs one subcommand (or a session of them) over one board
// connection.
#include <cstdio>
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

const char kMainUsage[] = "[OPTIONS] COMMAND [ARGS]";

// What --version prints: dravo's version and the loaded library's.
std::string versionText() {
    return std::string("dravo ") + DRAVO_VERSION + "\n" + loadedLibraryVersion() + "\n";
}

}  // namespace

int run(const std::vector<std::string>& args) {
    failWritesPastFileSizeLimit();
    GlobalOptions options;
    try {
        options = parseGlobalOptions(args);
    } catch (const UsageError& error) {
        Output(printsJson(args))
            .failure(Failure{"", kUsageError, error.what(), "", kMainUsage, ""});
        return kUsageError;
    }
    Output out(options.json);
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

    ParsedCommand command;
    ChipMaps maps;
    try {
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
    catchInterrupts();
    Context ctx(out, options.quiet || options.json);
    ctx.registerMaps = std::move(maps);
    if (options.device || options.hw) ctx.chooseAddress(options.device, options.hw);
    return runCommand(ctx, command);
}

}  // namespace dravo
