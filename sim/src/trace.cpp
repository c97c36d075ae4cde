// The trace file: named by the settings, opened at its first line (not
// before, so that a host's own descriptors come first), appended to, flushed
// after every line so that it is complete even if the program dies.
#include "trace.h"

#include <fcntl.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sim/protocol.h"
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
        std::fprintf(stderr, "BrelDravo simulator: BRELDRAVO_SIM_TRACE=%s: cannot write it: %s\n",
                     t.path.c_str(), std::strerror(errno));
    else
        std::fputs("# BrelDravo simulator trace\n", t.file);
    return t.file;
}

void writeLine(const char* format, ...) {
    std::FILE* file = traceFile();
    if (file == nullptr) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(file, format, args);
    va_end(args);
    std::fputc('\n', file);
    std::fflush(file);
}

// Line ends inside a text become "\n" so that every event stays on one line.
std::string oneLine(const char* text) {
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '\n')
            out += "\\n";
        else if (*p == '\r')
            out += "\\r";
        else
            out += *p;
    }
    return out;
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
    if (opened)
        writeLine("open %s -> ok", path ? path : "(null)");
    else
        writeLine("open %s -> failed (error %lu)", path ? path : "(null)",
                  static_cast<unsigned long>(error));
}

void traceEmptyScan(const GUID& interfaceClass, DWORD error) {
    // In lower case, as device paths name the class.
    std::string guid = guidText(interfaceClass);
    for (char& c : guid) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    writeLine("scan %s -> no board interface present (error %lu)", guid.c_str(),
              static_cast<unsigned long>(error));
}

void setAfterCloseNote(std::string (*note)()) { trace().afterClose = note; }

void traceClose(bool closed) {
    writeLine(closed ? "close -> ok" : "close -> failed (not open)");
    if (trace().afterClose) traceNote(trace().afterClose().c_str());
}

void traceExchange(unsigned number, DWORD controlCode, const uint8_t* request, DWORD requestLength,
                   DWORD readBackLength, bool succeeded, DWORD error, const uint8_t* bytes,
                   DWORD bytesReturned) {
    if (traceFile() == nullptr) return;
    std::string what;
    char text[96];
    if (controlCode != protocol::IOCTL_VENDOR_REQUEST) {
        std::snprintf(text, sizeof text, "control code 0x%08lx",
                      static_cast<unsigned long>(controlCode));
        what = text;
    } else if (request == nullptr || requestLength < protocol::kRecordLength) {
        std::snprintf(text, sizeof text, "request of %lu bytes",
                      static_cast<unsigned long>(requestLength));
        what = text;
    } else {
        const protocol::RequestCode* known = protocol::findRequestCode(request[0]);
        if (known)
            what = known->name;
        else {
            std::snprintf(text, sizeof text, "request 0x%02x", request[0]);
            what = text;
        }
        std::snprintf(text, sizeof text, " value=0x%04x index=0x%04x",
                      request[2] | (request[3] << 8), request[4] | (request[5] << 8));
        what += text;
    }
    std::snprintf(text, sizeof text, " read-back=%lu -> ",
                  static_cast<unsigned long>(readBackLength));
    what += text;
    if (succeeded) {
        what += "ok [";
        for (DWORD i = 0; i < bytesReturned; ++i) {
            std::snprintf(text, sizeof text, i ? " %02x" : "%02x", bytes[i]);
            what += text;
        }
        what += "]";
    } else {
        std::snprintf(text, sizeof text, "failed (error %lu)", static_cast<unsigned long>(error));
        what += text;
    }
    writeLine("exchange %u: %s", number, what.c_str());
}

void traceInstallInf(const char* infPath, bool installed, DWORD error) {
    if (installed)
        writeLine("install-inf %s -> ok", infPath ? infPath : "(null)");
    else
        writeLine("install-inf %s -> failed (error %lu)", infPath ? infPath : "(null)",
                  static_cast<unsigned long>(error));
}

std::string messageBoxLine(const char* caption, const char* text) {
    return "message-box \"" + oneLine(caption) + "\": " + oneLine(text);
}

void traceMessageBox(const char* caption, const char* text) {
    writeLine("%s", messageBoxLine(caption, text).c_str());
}

void traceNote(const char* text) { writeLine("# %s", oneLine(text).c_str()); }

}  // namespace sim
