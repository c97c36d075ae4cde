#include "cli/options.h"

#include "base/arguments.h"

namespace dravo {

namespace {

const Field kDeviceOption{"--address", 0, 0xFF, true};
const Field kHwOption{"--hw", 0, 0xFF, true};

// The value of an option: the rest of the word ("-a0x50", "--hw=0xa2"), or
// the next word.
std::string valueOf(const std::vector<std::string>& args, size_t& i, const std::string& rest,
                    const char* name) {
    if (!rest.empty()) return rest;
    if (i + 1 >= args.size()) throw UsageError(std::string("missing the value of ") + name);
    return args[++i];
}

void setDevice(GlobalOptions& options, const std::string& value) {
    options.device = static_cast<std::uint8_t>(parseNumber(kDeviceOption, value));
}

void setHw(GlobalOptions& options, const std::string& value) {
    options.hw = static_cast<std::uint8_t>(parseNumber(kHwOption, value));
}

// "-qa 0x50": each letter a flag, the last may take a value.
void parseShortOptions(const std::vector<std::string>& args, size_t& i, GlobalOptions& options) {
    const std::string word = args[i];
    for (size_t at = 1; at < word.size(); ++at) {
        switch (word[at]) {
        case 'q': options.quiet = true; break;
        case 'h': options.help = true; break;
        case 'V': options.version = true; break;
        case 'a': setDevice(options, valueOf(args, i, word.substr(at + 1), "-a")); return;
        default:
            throw UsageError("unknown option -" + std::string(1, word[at]) +
                             (word.size() > 2 ? " in " + word : "") + " (see 'dravo --help')");
        }
    }
}

// A --json among the words that start with '-' before the command.
bool asksForJson(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--json") return true;
        if (arg == "--" || arg.empty() || arg[0] != '-') return false;
    }
    return false;
}

}  // namespace

bool printsJson(const std::vector<std::string>& args) {
    try {
        return parseGlobalOptions(args).json;
    } catch (const UsageError&) {
        return asksForJson(args);
    }
}

GlobalOptions parseGlobalOptions(const std::vector<std::string>& args) {
    GlobalOptions options;
    size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const std::string inlineValue = eq == std::string::npos ? "" : arg.substr(eq + 1);
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg == "--json") {
            options.json = true;
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--help") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (name == "--address") {
            if (eq != std::string::npos && inlineValue.empty())
                throw UsageError("missing the value of --address");
            setDevice(options, valueOf(args, i, inlineValue, "--address"));
        } else if (name == "--hw") {
            if (eq != std::string::npos && inlineValue.empty())
                throw UsageError("missing the value of --hw");
            setHw(options, valueOf(args, i, inlineValue, "--hw"));
        } else if (name == "--map") {
            if (eq != std::string::npos && inlineValue.empty())
                throw UsageError("missing the value of --map");
            options.map = valueOf(args, i, inlineValue, "--map");
        } else if (arg.size() > 1 && arg[0] == '-' && arg[1] != '-') {
            parseShortOptions(args, i, options);
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError("unknown option " + arg + " (see 'dravo --help')");
        } else {
            break;
        }
    }
    options.command.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    return options;
}

}  // namespace dravo
