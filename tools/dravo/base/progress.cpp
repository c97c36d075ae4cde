/*
 * Draws a progress line on stderr and redraws it in place with a carriage return. Updates pass a
 * time limit before they reach the drawing code, which estimates the time left from the average
 * pace since construction. The length last drawn is shared state: a redraw uses it to cover old
 * text, and erasing uses it to blank the line.
 */
#include "base/progress.h"

#include <cstdio>

namespace dravo {

namespace {

constexpr std::size_t kBarWidth = 24;
constexpr auto kRedrawPause = std::chrono::milliseconds(100);

// "0:07", "12:30", "1:02:03".
std::string clockTime(std::chrono::seconds time) {
    const long long total = time.count();
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                      total % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
    return text;
}

}  // namespace

std::string progressLine(std::uint64_t done, std::uint64_t total, const char* unit,
                         std::optional<std::chrono::seconds> left) {
    // Rounds down, so 255 of 256 gives 255 * 24 / 256 = 23 marks and the bar fills only at the
    // end. A zero total counts as full, which also avoids dividing by zero.
    const std::size_t filled =
        total == 0 ? kBarWidth : static_cast<std::size_t>(done * kBarWidth / total);
    std::string line = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') +
                       "] " + std::to_string(done) + " of " + std::to_string(total) + " " + unit;
    if (left) line += ", " + clockTime(*left) + " left";
    return line;
}

ProgressBar::ProgressBar(std::uint64_t total, const char* unit, bool shown)
    : total_(total), unit_(unit), shown_(shown), start_(Clock::now()) {
    if (shown_) draw(0, start_);
}

void ProgressBar::update(std::uint64_t done) {
    if (!shown_) return;
    const Clock::time_point now = Clock::now();
    // An update inside the pause is dropped, not queued, so the last count may never be shown.
    if (now - drawnAt_ >= kRedrawPause) draw(done, now);
}

void ProgressBar::draw(std::uint64_t done, Clock::time_point now) {
    std::optional<std::chrono::seconds> left;
    if (done > 0 && done <= total_) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - start_);
        const auto rest = elapsed.count() * static_cast<double>(total_ - done) / done;
        // Rounds up to whole seconds: 3001 ms left shows as 4 s, 3000 ms as 3 s.
        left = std::chrono::seconds(static_cast<long long>((rest + 999) / 1000));
    }
    const std::string line = progressLine(done, total_, unit_, left);
    // Spaces over what a longer line before left behind.
    const std::size_t pad = drawnLength_ > line.size() ? drawnLength_ - line.size() : 0;
    std::fputs(("\r" + line + std::string(pad, ' ')).c_str(), stderr);
    std::fflush(stderr);
    // Counts the padding too, so the length never shrinks between erasures and covers the widest
    // line drawn.
    drawnLength_ = line.size() + pad;
    drawnAt_ = now;
}

void ProgressBar::erase() {
    // Makes a second call harmless, such as the destructor's after an explicit erase, and keeps a
    // hidden bar silent.
    if (drawnLength_ == 0) return;
    std::fputs(("\r" + std::string(drawnLength_, ' ') + "\r").c_str(), stderr);
    std::fflush(stderr);
    drawnLength_ = 0;
}

}  // namespace dravo
