#include "trace_log.h"

#include <optional>

#include "formats/input_limits.h"
#include "formats/sim_trace.h"

namespace dravo::gui {

TraceLog::TraceLog(std::size_t capacity) : capacity_(capacity) {}

void TraceLog::add(const std::string& kind, const std::string& text, bool ok, Json detail) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start_);
    Json entry = {
        {"id", nextId_++}, {"ms", elapsed.count()}, {"kind", kind}, {"text", text}, {"ok", ok}};
    if (!detail.is_null()) entry["detail"] = std::move(detail);
    entries_.push_back(std::move(entry));
    while (entries_.size() > capacity_) entries_.pop_front();
}

Json TraceLog::since(std::uint64_t after, std::size_t limit) const {
    // Ids run on by one, so the first entry after `after` is found at once.
    Json list = Json::array();
    if (entries_.empty()) return list;
    const std::uint64_t oldest = entries_.front()["id"].get<std::uint64_t>();
    // With ids 101 to 105 held and after 103, from is 3, the entry 104. If entries later than
    // `after` were already dropped, the list starts at the oldest kept.
    std::size_t from = after < oldest ? 0 : static_cast<std::size_t>(after - oldest + 1);
    for (std::size_t i = from; i < entries_.size() && list.size() < limit; ++i)
        list.push_back(entries_[i]);
    return list;
}

void TraceLog::followFile(const std::string& path) {
    path_ = path;
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    // Lines already in the file are passed over; a file not there yet will be read from its start.
    offset_ = file ? static_cast<std::streamoff>(file.tellg()) : 0;
    partialLine_.clear();
}

void TraceLog::readNewFileLines() {
    if (path_.empty()) return;
    std::ifstream file(path_, std::ios::binary);
    if (!file) return;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < offset_) offset_ = 0;  // the file was started anew
    file.seekg(offset_);
    // A bounded bite at a time: a trace written by someone else can be large.
    constexpr std::streamoff kMaxBite = 4 << 20;
    std::string text(static_cast<std::size_t>(std::min(size - offset_, kMaxBite)), '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    offset_ += file.gcount();
    text.resize(static_cast<std::size_t>(file.gcount()));
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = partialLine_ + text.substr(start, end - start);
        partialLine_.clear();
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // A line that is no trace line (another program's) is shown as it is.
        const std::optional<formats::TraceLine> parsed = formats::parseTraceLine(line);
        add("sim", line, !parsed || parsed->ok());
    }
    partialLine_ += text.substr(start);
    if (partialLine_.size() > formats::kMaxLineBytes) partialLine_.clear();
}

}  // namespace dravo::gui
