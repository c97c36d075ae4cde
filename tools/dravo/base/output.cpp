#include "base/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#define DRAVO_WRITE _write
#else
#include <unistd.h>
#define DRAVO_WRITE ::write
#endif

namespace dravo {

std::string hex(unsigned long long value, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*llx", digits, value);
    return text;
}

Report& Report::line(std::string text) {
    lines_.push_back(std::move(text));
    return *this;
}

namespace {

// All of text to descriptor 1, after what stdio holds for it (the library's
// printf lines). A signal that interrupts a blocked write (a slow pipe)
// only sets its flag, so the write goes on where it stopped: the command
// then stops between two exchanges with nothing lost.
bool writeAll(const std::string& text) {
    if (std::fflush(stdout) != 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        const auto n =
            DRAVO_WRITE(1, text.data() + done, static_cast<unsigned>(text.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

void Output::write(const std::string& text) {
    if (writeFailed_) return;
    if (sink_) {
        sink_(text);
        return;
    }
    errno = 0;
    if (writeAll(text)) return;
    // A closed pipe ends the process by its signal where there is one, and
    // is no news to the reader who closed it; anything else (a full disk)
    // would lose results without a word.
    const int error = errno;
    writeFailed_ = true;
    std::clearerr(stdout);
    readerGone_ = error == EPIPE;
    if (readerGone_) return;
    std::fprintf(stderr, "dravo: cannot write the results to standard output: %s\n",
                 error != 0 ? std::strerror(error) : "write error");
    std::fflush(stderr);
}

void Output::writeJson(const std::string& command, bool ok, const Json& fields) {
    Json object = Json::object();
    object["command"] = command;
    if (origin_.line) object["line"] = origin_.line;
    object["ok"] = ok;
    for (const auto& field : fields.items()) object[field.key()] = field.value();
    // Bytes that are not UTF-8 (from a script line, say) become U+FFFD.
    write(object.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n");
}

std::string Output::prefix(const std::string& command) const {
    // "dravo get" on the command line, "demo.dravo:3: get" in a script.
    std::string text = "dravo";
    if (!origin_.source.empty()) text = origin_.source + ":" + std::to_string(origin_.line);
    if (!command.empty()) text += (origin_.source.empty() ? " " : ": ") + command;
    return text;
}

void Output::writeFailure(const Failure& failure) {
    std::fflush(stdout);
    std::string text = prefix(failure.command) + ": " + failure.message + "\n";
    if (!failure.usage.empty()) text += "usage: dravo " + failure.usage + "\n";
    if (!failure.hint.empty()) text += "hint: " + failure.hint + "\n";
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

void Output::result(const Report& report) {
    if (json_) {
        writeJson(report.command(), true, report.fields());
        return;
    }
    std::string text;
    for (const std::string& line : report.lines()) text += line + "\n";
    if (!text.empty()) write(text);
}

void Output::failure(const Failure& failure) { partial(Report(failure.command), failure); }

void Output::partial(const Report& report, const Failure& failure) {
    if (!json_) {
        result(report);
        writeFailure(failure);
        return;
    }
    Json fields = report.fields();
    fields["exit"] = static_cast<int>(failure.exitCode);
    fields["error"] = failure.message;
    if (!failure.hint.empty()) fields["hint"] = failure.hint;
    if (!failure.usage.empty()) fields["usage"] = "dravo " + failure.usage;
    writeJson(failure.command.empty() ? failure.word : failure.command, false, fields);
}

void Output::text(const std::string& command, const std::string& text) {
    if (!json_) {
        write(text);
        return;
    }
    Json fields = Json::object();
    fields["text"] = text;
    writeJson(command, true, fields);
}

void Output::plain(const std::string& text) {
    if (!json_ && !text.empty()) write(text);
}

void Output::note(const std::string& command, const std::string& text) {
    if (json_) return;
    std::fflush(stdout);
    std::fputs((prefix(command) + ": note: " + text + "\n").c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace dravo
