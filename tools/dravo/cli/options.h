// The options before the command, on the command line and (-a, --hw) at the
// start of a session line: "--json", "-q", "-a DEV", "-a0x50", bundled short
// options ("-qa 0x50"), "--" to end them. One table holds them: the parser,
// the overview, the message for one written after the command, Tab
// completion and 'dravo grammar' read it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/arguments.h"

namespace dravo {

struct GlobalOptions {
    bool json = false;
    bool quiet = false;
    bool help = false;
    bool version = false;
    std::optional<std::uint8_t> device;
    std::optional<std::uint8_t> hw;
    std::vector<std::string> maps;     // each --map FILE[@DEV[:HW]], in order
    std::vector<std::string> command;  // the command and its words
};

// How far a global option reaches.
enum class Reach {
    kInvocation,  // the whole invocation, a session's too: --json, -q, --map
    kLine,        // also one session line, at its start: -a, --hw
    kAlone,       // instead of a command: -h, -V
};

struct GlobalOption {
    OptionSpec option;
    Reach reach;
    const char* help;  // its line in the overview
    // Sets it from its value ("" for a flag); throws UsageError for a bad one.
    void (*set)(GlobalOptions& options, const std::string& value);
};

// In the overview's order.
const std::vector<GlobalOption>& globalOptions();

// Throws UsageError for an unknown option or a bad value.
GlobalOptions parseGlobalOptions(const std::vector<std::string>& args);

// Whether the invocation's results and failures are printed as JSON: its
// --json, or, when its options hold a mistake, a --json among them (so the
// mistake is reported in JSON).
bool printsJson(const std::vector<std::string>& args);

// The overview's lines of the options: "  -q, --quiet         hide ...".
std::string globalOptionsHelp();

// Where a global option goes when it was written after the command
// ("option --json goes before the command: dravo --json get ..."); nullopt
// for a word that is none (or -h, -V, which a command takes as --help or
// refuses).
std::optional<std::string> misplacedOption(const std::string& word, const std::string& command,
                                           bool inSession);

}  // namespace dravo
