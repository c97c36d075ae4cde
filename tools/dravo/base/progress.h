// A progress bar for a long command at a terminal, as long-running tools
// show one: on stderr, how much of the total is done and the time left,
// redrawn in place (at most ten times a second), erased at the end. Where
// stderr is no terminal (a pipe, a file) nothing is drawn, so a log holds
// no half lines.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace dravo {

// The bar's line: "[############............] 128 of 256 bytes, 0:03 left";
// without the time left while none can be told.
std::string progressLine(std::uint64_t done, std::uint64_t total, const char* unit,
                         std::optional<std::chrono::seconds> left);

class ProgressBar {
public:
    using Clock = std::chrono::steady_clock;

    // Drawn (at once, with nothing done) only when shown is true.
    ProgressBar(std::uint64_t total, const char* unit, bool shown);
    ~ProgressBar() { erase(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // done of the total by now; the time left follows the pace so far.
    void update(std::uint64_t done);
    // Clears the bar's line, before a message or the result takes it.
    void erase();

private:
    void draw(std::uint64_t done, Clock::time_point now);

    std::uint64_t total_;
    const char* unit_;
    bool shown_;
    Clock::time_point start_;
    Clock::time_point drawnAt_;
    std::size_t drawnLength_ = 0;  // 0: nothing on the line
};

}  // namespace dravo
