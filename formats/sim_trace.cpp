/*
 * Joins the parts of a trace line into text and splits such text again. formatTraceLine and
 * parseTraceLine share the marks defined below, so a changed mark changes both directions, and
 * lines written before it no longer parse. Escaping goes one way: a parsed part keeps "\n" as two
 * characters.
 */
#include "formats/sim_trace.h"

#include <utility>

namespace formats {

namespace {

constexpr char kArrow[] = " -> ";
constexpr char kNotePrefix[] = "# ";
constexpr char kBoxPrefix[] = "message-box \"";
constexpr char kBoxCaptionEnd[] = "\": ";

const char* outcomeWord(TraceOutcome outcome) {
    switch (outcome) {
    case TraceOutcome::Ok: return "ok";
    case TraceOutcome::Failed: return "failed";
    case TraceOutcome::NoBoardInterface: return "no board interface present";
    }
    // Only a value that is none of the three enumerators gets here.
    return "";
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Line ends become "\n" and "\r", so that a part never ends the line.
std::string oneLine(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// An event's outcome and detail: "ok", "failed (error 31)", ...
std::optional<TraceLine> parseOutcome(std::string call, const std::string& rest) {
    for (TraceOutcome outcome :
         {TraceOutcome::Ok, TraceOutcome::Failed, TraceOutcome::NoBoardInterface}) {
        const std::string word = outcomeWord(outcome);
        if (rest == word) return eventLine(std::move(call), outcome);
        // The blank after the word keeps "okay" from passing as "ok". The size test refuses "ok "
        // with nothing behind it, since formatTraceLine adds the blank only with a detail and
        // could not give that line back.
        if (startsWith(rest, word + " ") && rest.size() > word.size() + 1)
            return eventLine(std::move(call), outcome, rest.substr(word.size() + 1));
    }
    return std::nullopt;
}

}  // namespace

bool TraceLine::ok() const { return kind != TraceLineKind::Event || outcome == TraceOutcome::Ok; }

bool TraceLine::operator==(const TraceLine& other) const {
    return kind == other.kind && call == other.call && outcome == other.outcome &&
           detail == other.detail;
}

TraceLine eventLine(std::string call, TraceOutcome outcome, std::string detail) {
    return {TraceLineKind::Event, std::move(call), outcome, std::move(detail)};
}

TraceLine noteLine(std::string text) {
    return {TraceLineKind::Note, "", TraceOutcome::Ok, std::move(text)};
}

TraceLine messageBoxLine(std::string caption, std::string text) {
    return {TraceLineKind::MessageBox, std::move(caption), TraceOutcome::Ok, std::move(text)};
}

std::string errorDetail(unsigned long error) { return "(error " + std::to_string(error) + ")"; }

std::string formatTraceLine(const TraceLine& line) {
    switch (line.kind) {
    case TraceLineKind::Note: return kNotePrefix + oneLine(line.detail);
    case TraceLineKind::MessageBox:
        return kBoxPrefix + oneLine(line.call) + kBoxCaptionEnd + oneLine(line.detail);
    case TraceLineKind::Event: break;
    }
    std::string text = oneLine(line.call) + kArrow + outcomeWord(line.outcome);
    if (!line.detail.empty()) text += " " + oneLine(line.detail);
    return text;
}

std::optional<TraceLine> parseTraceLine(const std::string& line) {
    // formatTraceLine would escape a line end, so text holding one could not be given back as it
    // came.
    if (line.find_first_of("\r\n") != std::string::npos) return std::nullopt;
    // The marks at the start are tested before the arrow, so "# a -> ok" stays a note. sizeof
    // counts the closing NUL, hence the minus 1.
    if (startsWith(line, kNotePrefix)) return noteLine(line.substr(sizeof kNotePrefix - 1));
    if (startsWith(line, kBoxPrefix)) {
        const std::size_t captionStart = sizeof kBoxPrefix - 1;
        // The first mark after the prefix ends the caption. A caption holding the mark itself is
        // cut there and its remainder goes to the text, yet joining the two gives the same line.
        const std::size_t captionEnd = line.find(kBoxCaptionEnd, captionStart);
        if (captionEnd == std::string::npos) return std::nullopt;
        return messageBoxLine(line.substr(captionStart, captionEnd - captionStart),
                              line.substr(captionEnd + sizeof kBoxCaptionEnd - 1));
    }
    // The last arrow splits the line: "open a -> b -> ok" gives the call "open a -> b" and the
    // rest "ok". An arrow at position 0 would leave the call empty, so that line is refused.
    const std::size_t arrow = line.rfind(kArrow);
    if (arrow == std::string::npos || arrow == 0) return std::nullopt;
    return parseOutcome(line.substr(0, arrow), line.substr(arrow + sizeof kArrow - 1));
}

}  // namespace formats
