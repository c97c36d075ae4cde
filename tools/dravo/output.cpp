/*
 * Prints what commands report, as text or as one JSON object a line. A Report gathers keyed values
 * and text lines side by side, and Output prints just one of the two sets, depending on json_.
 * Results and failures first end any stdout line left open, then use the origin set beforehand to
 * say where the command came from. Values are turned into JSON text before writeJson joins them.
 */
#include "output.h"

#include <cstdio>

namespace dravo {

namespace {

// Quotes and escapes a string for JSON. The test for control characters uses the unsigned value:
// where char is signed, bytes from 0x80 up would be negative and count as below 0x20. They pass
// through unchanged, so UTF-8 text stays as it is.
std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

std::string jsonValue(const Report::Value& value) {
    if (const auto* n = std::get_if<long long>(&value)) return std::to_string(*n);
    if (const auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
    if (const auto* s = std::get_if<std::string>(&value)) return jsonString(*s);
    std::string out = "[";
    // The list is the one alternative left after the three tests above, so this get finds it.
    for (const long long n : std::get<std::vector<long long>>(value)) {
        // A size above 1 means a number already follows the bracket. An empty list gives [].
        if (out.size() > 1) out += ',';
        out += std::to_string(n);
    }
    return out + "]";
}

// The second string of each field must already be JSON, as it is written unquoted; only the keys
// are quoted here. A line number of 0 means there is none to report and is left out.
void writeJson(const std::string& command, const Origin& origin, bool ok,
               const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string line = "{\"command\":" + jsonString(command);
    if (origin.line) line += ",\"line\":" + std::to_string(origin.line);
    line += ok ? ",\"ok\":true" : ",\"ok\":false";
    for (const auto& field : fields) line += "," + jsonString(field.first) + ":" + field.second;
    line += "}\n";
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace

// The digits are a minimum, filled with zeros: hex(7, 4) gives 0x0007, but hex(0x1234, 2) still
// gives 0x1234. The buffer holds 0x, the 16 digits of a 64-bit value and the NUL.
std::string hex(unsigned long long value, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*llx", digits, value);
    return text;
}

// Each set appends, so fields print in the order of the calls and a repeated key appears twice.
Report& Report::set(const char* key, long long value) {
    fields_.emplace_back(key, value);
    return *this;
}
// A bare string literal as the value would select this overload, since a pointer converts to bool
// before it converts to std::string. Pass a std::string for text.
Report& Report::set(const char* key, bool value) {
    fields_.emplace_back(key, value);
    return *this;
}
Report& Report::set(const char* key, std::string value) {
    fields_.emplace_back(key, std::move(value));
    return *this;
}
Report& Report::set(const char* key, std::vector<long long> values) {
    fields_.emplace_back(key, std::move(values));
    return *this;
}
Report& Report::line(std::string text) {
    lines_.push_back(std::move(text));
    return *this;
}

void Output::result(const Report& report) {
    freshLine();
    if (json_) {
        std::vector<std::pair<std::string, std::string>> fields;
        for (const auto& field : report.fields()) fields.emplace_back(field.first, jsonValue(field.second));
        writeJson(report.command(), origin_, true, fields);
        return;
    }
    for (const std::string& line : report.lines()) {
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
}

void Output::failure(const Failure& failure) {
    freshLine();
    // Empties stdout before stderr is written, so that the two keep their order on a shared
    // terminal.
    std::fflush(stdout);
    // "dravo get: ..." on the command line, "demo.dravo:3: get: ..." in a script.
    std::string prefix = "dravo";
    if (!origin_.source.empty()) prefix = origin_.source + ":" + std::to_string(origin_.line);
    if (!failure.command.empty()) prefix += (origin_.source.empty() ? " " : ": ") + failure.command;
    std::fprintf(stderr, "%s: %s\n", prefix.c_str(), failure.message.c_str());
    if (!failure.usage.empty()) std::fprintf(stderr, "usage: dravo %s\n", failure.usage.c_str());
    if (!failure.hint.empty()) std::fprintf(stderr, "hint: %s\n", failure.hint.c_str());
    std::fflush(stderr);
    // The JSON object comes in addition to the text on stderr, not in its place.
    if (json_) {
        std::vector<std::pair<std::string, std::string>> fields = {
            {"exit", std::to_string(failure.exitCode)}, {"error", jsonString(failure.message)}};
        if (!failure.hint.empty()) fields.emplace_back("hint", jsonString(failure.hint));
        if (!failure.usage.empty()) fields.emplace_back("usage", jsonString("dravo " + failure.usage));
        writeJson(failure.command, origin_, false, fields);
    }
}

void Output::plain(const std::string& text) {
    // The check for empty text also guards the back() below, which needs at least one character.
    if (json_ || text.empty()) return;
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    lineOpen_ = text.back() != '\n';
}

void Output::freshLine() {
    if (!lineOpen_) return;
    std::fputc('\n', stdout);
    std::fflush(stdout);
    lineOpen_ = false;
}

}  // namespace dravo
