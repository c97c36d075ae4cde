// dravo: the command-line host of the BrelDravo library. Parses the global
// options, then runs one subcommand (or a session of them) over one board
// connection.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "command_table.h"
#include "tool.h"

#ifndef DRAVO_VERSION
#define DRAVO_VERSION "unknown"
#endif

namespace dravo {
namespace {

const Field kDeviceOption{"--address", 0, 0xFF, true};
const Field kHwOption{"--hw", 0, 0xFF, true};

struct GlobalOptions {
    bool json = false;
    bool quiet = false;
    bool help = false;
    bool version = false;
    std::optional<std::uint8_t> device;
    std::optional<std::uint8_t> hw;
    std::optional<std::string> map;  // --map FILE
    std::vector<std::string> command;  // the subcommand and its words
};

// "--address 0x50", "--address=0x50" or "-a 0x50".
bool takeValue(const std::vector<std::string>& args, size_t& i, const char* shortName,
               const char* longName, std::string& value) {
    const std::string& arg = args[i];
    const std::string longEq = std::string(longName) + "=";
    if (arg.compare(0, longEq.size(), longEq) == 0) {
        value = arg.substr(longEq.size());
        return true;
    }
    if (arg != longName && !(shortName && arg == shortName)) return false;
    if (i + 1 >= args.size()) throw UsageError(std::string("missing the value of ") + longName);
    value = args[++i];
    return true;
}

GlobalOptions parseGlobalOptions(const std::vector<std::string>& args) {
    GlobalOptions options;
    size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string value;
        if (arg == "--json")
            options.json = true;
        else if (arg == "-q" || arg == "--quiet")
            options.quiet = true;
        else if (arg == "-h" || arg == "--help")
            options.help = true;
        else if (arg == "--version")
            options.version = true;
        else if (takeValue(args, i, "-a", "--address", value))
            options.device = static_cast<std::uint8_t>(parseNumber(kDeviceOption, value));
        else if (takeValue(args, i, nullptr, "--hw", value))
            options.hw = static_cast<std::uint8_t>(parseNumber(kHwOption, value));
        else if (takeValue(args, i, nullptr, "--map", value))
            options.map = value;
        else if (arg.size() > 1 && arg[0] == '-')
            throw UsageError("unknown option " + arg + " (see 'dravo --help')");
        else
            break;
    }
    options.command.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    return options;
}

}  // namespace

int run(const std::vector<std::string>& args) {
    GlobalOptions options;
    try {
        options = parseGlobalOptions(args);
    } catch (const UsageError& error) {
        Output(false).failure(Failure{"", kUsageError, error.what(), "", "[OPTIONS] COMMAND [ARGS]"});
        return kUsageError;
    }
    if (options.version) {
        std::printf("dravo %s\n", DRAVO_VERSION);
        return kSuccess;
    }
    if (options.help || options.command.empty()) {
        const std::string overview = overviewText();
        std::fputs(overview.c_str(), options.help ? stdout : stderr);
        return options.help ? kSuccess : kUsageError;
    }

    Output out(options.json);
    Context ctx(out, options.quiet || options.json);
    ParsedCommand command;
    try {
        if (options.map)
            ctx.registerMap = std::make_shared<const RegisterMap>(RegisterMap::load(*options.map));
        command = parseCommand(options.command, &ctx.registerMap);
    } catch (const CommandError& error) {
        out.failure(Failure{error.command, kUsageError, error.what(), "", error.usage});
        return kUsageError;
    } catch (const MapError& error) {
        out.failure(Failure{"", kUsageError, error.what(), "", ""});
        return kUsageError;
    }
    if (options.device || options.hw) ctx.chooseAddress(options.device, options.hw);
    return runCommand(ctx, command);
}

}  // namespace dravo
