// What the tool prints: each command's result as text lines or, with --json,
// as one JSON object a line; failures as a message and a hint on stderr (and
// as a JSON object too).
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace dravo {

enum ExitCode { kSuccess = 0, kBoardFailure = 1, kUsageError = 2 };

// One command's result.
class Report {
public:
    using Value = std::variant<long long, bool, std::string, std::vector<long long>>;

    explicit Report(std::string command) : command_(std::move(command)) {}
    Report& set(const char* key, long long value);
    Report& set(const char* key, bool value);
    Report& set(const char* key, std::string value);
    Report& set(const char* key, std::vector<long long> values);
    // A line of the text form.
    Report& line(std::string text);

    const std::string& command() const { return command_; }
    const std::vector<std::string>& lines() const { return lines_; }
    const std::vector<std::pair<std::string, Value>>& fields() const { return fields_; }

private:
    std::string command_;
    std::vector<std::pair<std::string, Value>> fields_;
    std::vector<std::string> lines_;
};

// A command that did not succeed.
struct Failure {
    std::string command;
    ExitCode exitCode;
    std::string message;
    std::string hint;   // what to check; may be empty
    std::string usage;  // the command's synopsis, for usage errors
};

// Where a command came from in a session, for messages: "demo.dravo:3".
struct Origin {
    std::string source;  // empty: the command line
    unsigned line = 0;
};

class Output {
public:
    explicit Output(bool json) : json_(json) {}
    bool json() const { return json_; }

    void setOrigin(Origin origin) { origin_ = std::move(origin); }
    void result(const Report& report);
    void failure(const Failure& failure);
    // Text that belongs on stdout as it is (the library's connection lines,
    // session echo); in JSON mode it goes into a report instead.
    void plain(const std::string& text);
    // Ends a line left open on stdout, so the next output starts afresh.
    void freshLine();
    // Someone else left the current stdout line open.
    void lineLeftOpen() { lineOpen_ = true; }

private:
    bool json_;
    Origin origin_;
    bool lineOpen_ = false;
};

// 0x.. with the given number of hex digits.
std::string hex(unsigned long long value, int digits);

}  // namespace dravo
