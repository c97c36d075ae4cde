#include "cli/options.h"

#include <algorithm>

namespace dravo {

namespace {

const Field kDeviceOption{"--address", 0, 0xFF, true};
const Field kHwOption{"--hw", 0, 0xFF, true};

// An option's name and its value's: "--map FILE".
std::string nameAndValue(const char* name, const OptionSpec& option) {
    return std::string(name) + (option.value ? std::string(" ") + option.value : "");
}

const GlobalOption* findLong(const std::string& name) {
    for (const GlobalOption& global : globalOptions())
        if (global.option.longName && name == global.option.longName) return &global;
    return nullptr;
}

const GlobalOption* findShort(char letter) {
    for (const GlobalOption& global : globalOptions())
        if (global.option.shortName && global.option.shortName[1] == letter) return &global;
    return nullptr;
}

// The value of an option: the rest of the word ("-a0x50", "--hw=0xa2"), or
// the next word.
std::string valueOf(const std::vector<std::string>& args, size_t& i, const std::string& rest,
                    const char* name) {
    if (!rest.empty()) return rest;
    if (i + 1 >= args.size()) throw UsageError(std::string("missing the value of ") + name);
    return args[++i];
}

// "-qa 0x50": each letter a flag, the last may take a value.
void parseShortOptions(const std::vector<std::string>& args, size_t& i, GlobalOptions& options) {
    const std::string word = args[i];
    for (size_t at = 1; at < word.size(); ++at) {
        const GlobalOption* global = findShort(word[at]);
        if (global == nullptr)
            throw UsageError("unknown option -" + std::string(1, word[at]) +
                             (word.size() > 2 ? " in " + word : "") + " (see 'dravo --help')");
        if (!global->option.takesValue()) {
            global->set(options, "");
            continue;
        }
        global->set(options, valueOf(args, i, word.substr(at + 1), global->option.shortName));
        return;
    }
}

// "--json", "--address 0x50", "--address=0x50".
void parseLongOption(const std::vector<std::string>& args, size_t& i, GlobalOptions& options) {
    const std::string& arg = args[i];
    const size_t eq = arg.find('=');
    const GlobalOption* global = findLong(arg.substr(0, eq));
    if (global == nullptr || (eq != std::string::npos && !global->option.takesValue()))
        throw UsageError("unknown option " + arg + " (see 'dravo --help')");
    const char* name = global->option.longName;
    if (!global->option.takesValue()) {
        global->set(options, "");
        return;
    }
    const std::string inlineValue = eq == std::string::npos ? "" : arg.substr(eq + 1);
    if (eq != std::string::npos && inlineValue.empty())
        throw UsageError(std::string("missing the value of ") + name);
    global->set(options, valueOf(args, i, inlineValue, name));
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

const std::vector<GlobalOption>& globalOptions() {
    static const std::vector<GlobalOption> table = {
        {flagOption(nullptr, "--json"), Reach::kInvocation,
         "print each result as one JSON object a line",
         [](GlobalOptions& options, const std::string&) { options.json = true; }},
        {flagOption("-q", "--quiet"), Reach::kInvocation,
         "hide the library's connection lines (on stderr)",
         [](GlobalOptions& options, const std::string&) { options.quiet = true; }},
        {valueOption("-a", "--address", "DEV"), Reach::kLine,
         "I2C device address, 0 to 0xff (default 3)",
         [](GlobalOptions& options, const std::string& value) {
             options.device = static_cast<std::uint8_t>(parseNumber(kDeviceOption, value));
         }},
        {valueOption(nullptr, "--hw", "HW"), Reach::kLine,
         "I2C hardware address, 0 to 0xff (default 0xa0)",
         [](GlobalOptions& options, const std::string& value) {
             options.hw = static_cast<std::uint8_t>(parseNumber(kHwOption, value));
         }},
        {valueOption(nullptr, "--map", "FILE", Holds::kFile), Reach::kInvocation,
         "register map (FILE@DEV: a chip's); see 'dravo map --help'",
         [](GlobalOptions& options, const std::string& value) { options.maps.push_back(value); }},
        {flagOption("-h", "--help"), Reach::kAlone,
         "this overview; 'dravo COMMAND --help' for one command",
         [](GlobalOptions& options, const std::string&) { options.help = true; }},
        {flagOption("-V", "--version"), Reach::kAlone, "the tool's version",
         [](GlobalOptions& options, const std::string&) { options.version = true; }},
    };
    return table;
}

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
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg.size() < 2 || arg[0] != '-') break;
        if (arg[1] == '-')
            parseLongOption(args, i, options);
        else
            parseShortOptions(args, i, options);
    }
    options.command.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    return options;
}

std::string globalOptionsHelp() {
    const size_t column = 20;
    std::string text;
    for (const GlobalOption& global : globalOptions()) {
        const OptionSpec& option = global.option;
        std::string names = option.shortName ? option.shortName : "";
        if (option.shortName && option.longName) names += ", ";
        if (option.longName) names += option.longName;
        if (option.value) names += std::string(" ") + option.value;
        names.resize(std::max(column, names.size() + 1), ' ');
        text += "  " + names + global.help + "\n";
    }
    return text;
}

std::optional<std::string> misplacedOption(const std::string& word, const std::string& command,
                                           bool inSession) {
    for (const GlobalOption& global : globalOptions()) {
        if (global.reach == Reach::kAlone) continue;
        for (const char* name : {global.option.shortName, global.option.longName}) {
            if (name == nullptr) continue;
            if (word != name && word.rfind(std::string(name) + "=", 0) != 0) continue;
            const std::string option = nameAndValue(name, global.option);
            if (!inSession)
                return std::string("option ") + name + " goes before the command: dravo " + option +
                       " " + command + " ...";
            if (global.reach == Reach::kLine)
                return std::string("option ") + name + " goes before the command: " + option + " " +
                       command + " ...";
            return std::string("option ") + name + " applies to the whole session: dravo " +
                   option + " run ...";
        }
    }
    return std::nullopt;
}

}  // namespace dravo
