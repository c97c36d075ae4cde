// The options before the command, on the command line and (-a, --hw) at the
// start of a session line: "--json", "-q", "-a DEV", "-a0x50", bundled short
// options ("-qa 0x50"), "--" to end them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dravo {

struct GlobalOptions {
    bool json = false;
    bool quiet = false;
    bool help = false;
    bool version = false;
    std::optional<std::uint8_t> device;
    std::optional<std::uint8_t> hw;
    std::optional<std::string> map;    // --map FILE
    std::vector<std::string> command;  // the command and its words
};

// Throws UsageError for an unknown option or a bad value.
GlobalOptions parseGlobalOptions(const std::vector<std::string>& args);

// Whether the invocation's results and failures are printed as JSON: its
// --json, or, when its options hold a mistake, a --json among them (so the
// mistake is reported in JSON).
bool printsJson(const std::vector<std::string>& args);

}  // namespace dravo
