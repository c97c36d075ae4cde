// The trace file: named by the settings, opened at its first line (not
// before, so that a host's own descriptors come first), appended to, flushed
// after every line so that it is complete even if the program dies.
#include "trace.h"

#include <fcntl.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats/sim_trace.h"
#include "last_error_kept.h"
#include "sim/protocol.h"
#include "sim/settings.h"
#include "sim/simulator.h"

#ifdef _WIN32
#include <io.h>
#define openFile _open
#define duplicate _dup
#define closeFile _close
#define streamOf _fdopen
constexpr int kOpenFlags = _O_WRONLY | _O_APPEND | _O_CREAT;
#else
#include <unistd.h>
#define openFile open
#define duplicate dup
#define closeFile close
#define streamOf fdopen
constexpr int kOpenFlags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC;
#endif

namespace sim {

namespace {

struct Trace {
    std::string path;  // empty: no trace
    std::FILE* file = nullptr;
    bool opened = false;  // the file was opened, or could not be
    std::string (*afterClose)() = nullptr;
};

Trace& trace() {
    static Trace* t = new Trace;  // never destroyed: lines may come during exit
    return *t;
}

// Opens the file for appending on a descriptor above 2: were 0, 1 or 2
// closed, a descriptor there would take the place of standard input, output
// or error, and a host's results would land in the trace.
std::FILE* openAboveStandardStreams(const char* path) {
    int fd = openFile(path, kOpenFlags, 0666);
    std::vector<int> low;
    while (fd >= 0 && fd <= 2) {
        low.push_back(fd);
        fd = duplicate(fd);
    }
    const int error = errno;
    for (int held : low) closeFile(held);
    errno = error;
    if (fd < 0) return nullptr;
    std::FILE* stream = streamOf(fd, "a");
    if (stream == nullptr) closeFile(fd);
    return stream;
}

std::FILE* traceFile() {
    Trace& t = trace();
    if (t.opened) return t.file;
    t.opened = true;
    if (t.path.empty()) return nullptr;
    t.file = openAboveStandardStreams(t.path.c_str());
    if (t.file == nullptr)
        std::fprintf(stderr, "BrelDravo simulator: %s=%s: cannot write it: %s\n",
                     kTraceSetting.variable, t.path.c_str(), std::strerror(errno));
    else
        std::fprintf(
            t.file, "%s\n",
            formats::formatTraceLine(formats::noteLine("BrelDravo simulator trace")).c_str());
    return t.file;
}

void writeLine(const formats::TraceLine& line) {
    const LastErrorKept kept;  // opening or writing the file may set it
    std::FILE* file = traceFile();
    if (file == nullptr) return;
    std::fputs(formats::formatTraceLine(line).c_str(), file);
    std::fputc('\n', file);
    std::fflush(file);
}

// Whether there is a trace to write to: checked before a line is built, so
// that a run without a trace builds none (an open tries every interface).
bool tracing() {
    const LastErrorKept kept;
    return traceFile() != nullptr;
}

std::string orNull(const char* text) { return text ? text : "(null)"; }

formats::TraceOutcome outcome(bool ok) {
    return ok ? formats::TraceOutcome::Ok : formats::TraceOutcome::Failed;
}

std::string errorDetail(DWORD error) {
    return formats::errorDetail(static_cast<unsigned long>(error));
}

}  // namespace

void setTraceFile(const std::string& path) {
    Trace& t = trace();
    if (path == t.path) return;
    if (t.file) std::fclose(t.file);
    t.path = path;
    t.file = nullptr;
    t.opened = false;
}

void traceOpen(const char* path, bool opened, DWORD error) {
    if (!tracing()) return;
    writeLine(formats::eventLine("open " + orNull(path), outcome(opened),
                                 opened ? "" : errorDetail(error)));
}

void traceEmptyScan(const GUID& interfaceClass, DWORD error) {
    if (!tracing()) return;
    // In lower case, as device paths name the class.
    std::string guid = guidText(interfaceClass);
    for (char& c : guid) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    writeLine(formats::eventLine("scan " + guid, formats::TraceOutcome::NoBoardInterface,
                                 errorDetail(error)));
}

void setAfterCloseNote(std::string (*note)()) { trace().afterClose = note; }

void traceClose(bool closed) {
    if (!tracing()) return;
    writeLine(formats::eventLine("close", outcome(closed), closed ? "" : "(not open)"));
    if (trace().afterClose) traceNote(trace().afterClose().c_str());
}

void traceExchange(unsigned number, DWORD controlCode, const uint8_t* request, DWORD requestLength,
                   DWORD readBackLength, bool succeeded, DWORD error, const uint8_t* bytes,
                   DWORD bytesReturned) {
    if (traceFile() == nullptr) return;
    std::string call = "exchange " + std::to_string(number) + ": ";
    char text[96];
    if (controlCode != protocol::IOCTL_VENDOR_REQUEST) {
        std::snprintf(text, sizeof text, "control code 0x%08lx",
                      static_cast<unsigned long>(controlCode));
        call += text;
    } else if (request == nullptr || requestLength < protocol::kRecordLength) {
        std::snprintf(text, sizeof text, "request of %lu bytes",
                      static_cast<unsigned long>(requestLength));
        call += text;
    } else {
        const protocol::RequestCode* known = protocol::findRequestCode(request[0]);
        if (known)
            call += known->name;
        else {
            std::snprintf(text, sizeof text, "request 0x%02x", request[0]);
            call += text;
        }
        std::snprintf(text, sizeof text, " value=0x%04x index=0x%04x",
                      request[2] | (request[3] << 8), request[4] | (request[5] << 8));
        call += text;
    }
    call += " read-back=" + std::to_string(readBackLength);
    if (!succeeded) {
        writeLine(formats::eventLine(call, formats::TraceOutcome::Failed, errorDetail(error)));
        return;
    }
    std::string delivered = "[";
    for (DWORD i = 0; i < bytesReturned; ++i) {
        std::snprintf(text, sizeof text, i ? " %02x" : "%02x", bytes[i]);
        delivered += text;
    }
    writeLine(formats::eventLine(call, formats::TraceOutcome::Ok, delivered + "]"));
}

void traceInstallInf(const char* infPath, bool installed, DWORD error) {
    if (!tracing()) return;
    writeLine(formats::eventLine("install-inf " + orNull(infPath), outcome(installed),
                                 installed ? "" : errorDetail(error)));
}

// The texts of message boxes and notes are a host's or a file's: null reads
// as empty.
std::string messageBoxLine(const char* caption, const char* text) {
    return formats::formatTraceLine(
        formats::messageBoxLine(caption ? caption : "", text ? text : ""));
}

void traceMessageBox(const char* caption, const char* text) {
    if (!tracing()) return;
    writeLine(formats::messageBoxLine(caption ? caption : "", text ? text : ""));
}

void traceNote(const char* text) {
    if (tracing()) writeLine(formats::noteLine(text ? text : ""));
}

void reportProblem(const std::string& message) {
    std::fprintf(stderr, "BrelDravo simulator: %s\n", message.c_str());
    traceNote(message.c_str());
}

}  // namespace sim
