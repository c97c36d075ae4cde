// What the tool prints: each command's result as text lines or, with --json,
// as one JSON object a line; failures as a message and a hint on stderr, or
// with --json as an object on stdout instead. Stdout carries results only.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace dravo {

// A signal N stops with 128 + N (interrupt.h).
enum ExitCode : int { kSuccess = 0, kBoardFailure = 1, kUsageError = 2 };

// Keys keep the order they were set in.
using Json = nlohmann::ordered_json;

// One command's result.
class Report {
public:
    explicit Report(std::string command) : command_(std::move(command)) {}
    template <class T>
    Report& set(const char* key, T&& value) {
        fields_[key] = Json(std::forward<T>(value));
        return *this;
    }
    // A line of the text form.
    Report& line(std::string text);

    const std::string& command() const { return command_; }
    const std::vector<std::string>& lines() const { return lines_; }
    const Json& fields() const { return fields_; }

private:
    std::string command_;
    Json fields_ = Json::object();
    std::vector<std::string> lines_;
};

// A command that did not succeed.
struct Failure {
    std::string command;
    ExitCode exitCode;
    std::string message;
    std::string hint;   // what to check; may be empty
    std::string usage;  // the command's synopsis, for usage errors
    std::string word;   // what was typed, when it names no command
};

// Where a command came from in a session, for messages: "demo.dravo:3".
struct Origin {
    std::string source;  // empty: the command line
    unsigned line = 0;
};

class Output {
public:
    explicit Output(bool json) : json_(json) {}
    // Results go to sink instead of stdout (a host that serves them on).
    using Sink = std::function<void(const std::string&)>;
    Output(bool json, Sink sink) : json_(json), sink_(std::move(sink)) {}
    bool json() const { return json_; }

    void setOrigin(Origin origin) { origin_ = std::move(origin); }
    const Origin& origin() const { return origin_; }
    void result(const Report& report);
    void failure(const Failure& failure);
    // A command that failed part way: what it got (the report's lines on
    // stdout, or its fields in the failure's JSON object) and the failure.
    void partial(const Report& report, const Failure& failure);
    // A text result (help, version): as it is, or in JSON mode as an object
    // {"command":..., "text":...}.
    void text(const std::string& command, const std::string& text);
    // Text that belongs on stdout as it is (session echo); in JSON mode it
    // is left out.
    void plain(const std::string& text);
    // A note of the command on stderr that stdout does not carry (text mode
    // only): "dravo spi get: note: ...".
    void note(const std::string& command, const std::string& text);

    // A write to stdout failed (a full disk): reported once on stderr; from
    // then on every command exits 1.
    bool writeFailed() const { return writeFailed_; }
    // The reader closed the pipe: nothing to tell it.
    bool readerGone() const { return readerGone_; }

private:
    void write(const std::string& text);
    void writeJson(const std::string& command, bool ok, const Json& fields);
    std::string prefix(const std::string& command) const;
    void writeFailure(const Failure& failure);

    bool json_;
    Sink sink_;
    Origin origin_;
    bool writeFailed_ = false;
    bool readerGone_ = false;
};

// 0x.. with the given number of hex digits.
std::string hex(unsigned long long value, int digits);

}  // namespace dravo
