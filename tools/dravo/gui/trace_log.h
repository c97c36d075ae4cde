// What the page caused, newest last: each command the server ran on the
// board with its outcome, the session's messages, and on the simulated board
// the simulator's own trace lines. Bounded, so an hour of watching keeps
// memory flat.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <fstream>
#include <string>

#include "base/output.h"

namespace dravo::gui {

class TraceLog {
public:
    explicit TraceLog(std::size_t capacity = 5000);

    // kind: "call" (a command and its result), "message", "sim".
    void add(const std::string& kind, const std::string& text, bool ok, Json detail = nullptr);
    // The entries after id `after`, oldest first, at most limit of them.
    Json since(std::uint64_t after, std::size_t limit) const;
    std::uint64_t lastId() const { return nextId_ - 1; }

    // Follows the simulator's trace file: the lines written since the last
    // look become "sim" entries.
    void followFile(const std::string& path);
    const std::string& followedFile() const { return path_; }
    void readNewFileLines();

private:
    std::size_t capacity_;
    std::uint64_t nextId_ = 1;
    std::deque<Json> entries_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::string path_;
    std::streamoff offset_ = 0;
    std::string partialLine_;
};

}  // namespace dravo::gui
