// The command-line fuzz target: an input is one dravo invocation (its words,
// a script file, a session on standard input, or a register map with a
// script), run in-process on the simulated board. Besides the sanitizers,
// it holds the tool to its promises: exit code 0, 1 or 2; a refused input
// (exit 2) sent nothing to the board, and its first message names where the
// mistake is (the command line, the script's line, the map's line); a
// session on standard input stops at a refused line having sent only what
// the lines before it sent; with --json every stdout line is one JSON
// object. A sleep is cut short by a Ctrl-C (SIGINT) at its first pause,
// which also drives the interrupt path; exit 130 is allowed only then.
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "arguments.h"
#include "interrupt.h"
#include "options.h"
#include "sim/simulator.h"
#include "tool.h"

// Ctrl-C wherever dravo would wait: its only pauses are sleep's, so none
// outlasts a fuzz run.
bool ctrlCPressed = false;

extern "C" int nanosleep(const struct timespec*, struct timespec*) {
    ctrlCPressed = true;
    std::raise(SIGINT);
    return 0;
}

namespace {

[[noreturn]] void violation(const std::string& what, const std::string& detail) {
    std::fprintf(stderr, "\n*** dravo fuzz violation: %s\n%s\n", what.c_str(), detail.c_str());
    std::fflush(stderr);
    std::abort();
}

int memoryFile(const char* name) {
    const int fd = memfd_create(name, 0);
    if (fd < 0) {
        std::perror("memfd_create");
        std::abort();
    }
    return fd;
}

std::string takeAll(int fd) {
    const off_t end = lseek(fd, 0, SEEK_END);
    std::string text(static_cast<size_t>(end), '\0');
    if (end > 0 && pread(fd, &text[0], text.size(), 0) != end) std::abort();
    if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) std::abort();
    return text;
}

void writeFile(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size())
        std::abort();
    std::fclose(file);
}

// The process's streams while dravo runs: stdout on a memory file (the
// library's printf lines included), stderr as a FILE on another one (so the
// sanitizers' and libFuzzer's own reports still reach the real stderr), and
// stdin from a file the input fills.
class Streams {
public:
    Streams() {
        // The simulator reads its start-up settings once; none of the caller's.
        for (const char* name :
             {"BRELDRAVO_SIM_TRACE", "BRELDRAVO_SIM_IMAGE", "BRELDRAVO_SIM_BOARD",
              "BRELDRAVO_SIM_FAIL_EXCHANGE", "BRELDRAVO_SIM_PLACED_INF"})
            unsetenv(name);
        char folder[] = "/tmp/dravo-cli-fuzz-XXXXXX";
        if (mkdtemp(folder) == nullptr) std::abort();
        folder_ = folder;
        script = folder_ + "/steps.dravo";
        map = folder_ + "/regs.map";
        input_ = folder_ + "/stdin";
        std::fflush(stdout);
        outFd_ = memoryFile("dravo-stdout");
        if (dup2(outFd_, STDOUT_FILENO) < 0) std::abort();
        errFd_ = memoryFile("dravo-stderr");
        errFile_ = fdopen(errFd_, "w+");
        realErr_ = stderr;
    }

    // The scratch folder goes at exit (a crash leaves it for the record).
    ~Streams() {
        for (const std::string& file : {script, map, input_}) std::remove(file.c_str());
        rmdir(folder_.c_str());
    }

    std::string script;
    std::string map;

    void begin(const std::string& stdinText) {
        writeFile(input_, stdinText);
        if (std::freopen(input_.c_str(), "rb", stdin) == nullptr) std::abort();
        stderr = errFile_;
    }

    // What dravo printed on stdout and stderr.
    std::pair<std::string, std::string> end() {
        std::fflush(stdout);
        std::fflush(errFile_);
        stderr = realErr_;
        return {takeAll(outFd_), takeAll(errFd_)};
    }

private:
    std::string folder_;
    std::string input_;
    int outFd_ = -1;
    int errFd_ = -1;
    std::FILE* errFile_ = nullptr;
    std::FILE* realErr_ = nullptr;
};

Streams& streams() {
    static Streams theStreams;
    return theStreams;
}

struct Outcome {
    int exitCode;
    std::string out;
    std::string err;
    size_t sent;  // exchanges and opens the board saw
};

Outcome runDravo(const std::vector<std::string>& args, const std::string& stdinText,
                 unsigned failingExchange) {
    Streams& s = streams();
    sim::reset();
    if (failingExchange != 0) sim::failExchange(failingExchange);
    ctrlCPressed = false;
    dravo::clearInterrupt();
    s.begin(stdinText);
    const int code = dravo::run(args);
    auto [out, err] = s.end();
    return {code, std::move(out), std::move(err),
            sim::exchanges().size() + sim::createFileCalls().size()};
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// "PREFIX:N:" with a line number.
bool namesLine(const std::string& line, const std::string& source) {
    if (!startsWith(line, source + ":")) return false;
    size_t i = source.size() + 1;
    const size_t digits = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    return i > digits && i < line.size() && line[i] == ':';
}

std::string describe(const std::vector<std::string>& args, const Outcome& o) {
    std::string text = "args:";
    for (const std::string& a : args) text += " [" + a + "]";
    return text + "\nexit " + std::to_string(o.exitCode) + ", " + std::to_string(o.sent) +
           " sent\n--- stdout\n" + o.out + "--- stderr\n" + o.err;
}

void checkCommon(const std::vector<std::string>& args, const Outcome& o, bool json) {
    const bool allowed =
        (o.exitCode >= 0 && o.exitCode <= 2) || (o.exitCode == 130 && ctrlCPressed);
    if (!allowed) violation("exit code not 0, 1 or 2 (or 130 after Ctrl-C)", describe(args, o));
    if (o.exitCode == 2 && o.err.empty() && !json)
        violation("refused without a message", describe(args, o));
    if (!json) return;
    size_t start = 0;
    while (start < o.out.size()) {
        const size_t end = o.out.find('\n', start);
        if (end == std::string::npos)
            violation("--json output not ended by a line end", describe(args, o));
        const std::string line = o.out.substr(start, end - start);
        const nlohmann::json value = nlohmann::json::parse(line, nullptr, false);
        if (value.is_discarded() || !value.is_object())
            violation("--json output line is not one JSON object: " + line, describe(args, o));
        start = end + 1;
    }
    if (o.exitCode == 2 && o.out.find("\"ok\":false") == std::string::npos)
        violation("--json refusal without a failure object", describe(args, o));
}

// Options a session input starts with, chosen by a byte.
std::vector<std::string> sessionOptions(std::uint8_t bits, bool keepGoing) {
    std::vector<std::string> args;
    if (bits & 1) args.push_back("--json");
    if (bits & 2) args.push_back("-q");
    args.push_back("run");
    if (keepGoing && (bits & 4)) args.push_back("-k");
    if (bits & 8) args.push_back("-x");
    return args;
}

std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> words;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(start, end - start);
        words.push_back(word.substr(0, word.find('\0')));  // an argv word ends at a NUL
        start = end + 1;
    }
    return words;
}

// "FILE:N:" at the start: a script named on the command line.
bool namesSomeLine(const std::string& line) {
    for (size_t colon = line.find(':'); colon != std::string::npos;
         colon = line.find(':', colon + 1))
        if (namesLine(line, line.substr(0, colon))) return true;
    return false;
}

// dravo gui serves until it is stopped: not a command line to run here.
bool startsGui(const std::vector<std::string>& args) {
    try {
        const dravo::GlobalOptions options = dravo::parseGlobalOptions(args);
        return !options.help && !options.version && !options.command.empty() &&
               options.command[0] == "gui";
    } catch (const dravo::UsageError&) {
        return false;
    }
}

void commandLine(const std::string& body, unsigned failing) {
    const std::vector<std::string> args = splitWords(body);
    if (startsGui(args)) return;
    const Outcome o = runDravo(args, "", failing);
    const bool json = dravo::printsJson(args);
    checkCommon(args, o, json);
    if (o.exitCode != 2) return;
    if (o.sent != 0) violation("a refused command line sent to the board", describe(args, o));
    const std::string line = firstLine(o.err);
    if (!json && !startsWith(line, "dravo") && !startsWith(line, "usage: dravo") &&
        !namesSomeLine(line))
        violation("a refused command line without a dravo message first", describe(args, o));
}

void scriptFile(const std::string& script, const std::string* mapText, std::uint8_t options,
                unsigned failing) {
    Streams& s = streams();
    writeFile(s.script, script);
    std::vector<std::string> args;
    if (mapText != nullptr) {
        writeFile(s.map, *mapText);
        args = {"--map", s.map};
    }
    for (const std::string& a : sessionOptions(options, true)) args.push_back(a);
    args.push_back(s.script);
    const Outcome o = runDravo(args, "", failing);
    const bool json = (options & 1) != 0;
    checkCommon(args, o, json);
    if (o.exitCode != 2) return;
    if (o.sent != 0) violation("a refused script sent to the board", describe(args, o));
    if (json) return;  // the failure objects carry the line
    const std::string line = firstLine(o.err);
    // The script's line, or the map file (a map with no register has no line to name).
    if (!namesLine(line, s.script) && !startsWith(line, "dravo: " + s.map + ":") &&
        !startsWith(line, "dravo run: " + s.script))
        violation("a refused script without its line named first", describe(args, o));
}

void standardInput(const std::string& text, std::uint8_t options, unsigned failing) {
    const std::vector<std::string> args = sessionOptions(options, false);
    const Outcome o = runDravo(args, text, failing);
    const bool json = (options & 1) != 0;
    checkCommon(args, o, json);
    if (o.exitCode != 2 || json) return;
    // "dravo run: stopped at stdin line N" after "stdin:N: ..." naming the
    // refused line; everything before it ran. (The library's connection
    // lines may come first on stderr.)
    const std::string stop = "dravo run: stopped at stdin line ";
    const size_t at = o.err.find(stop);
    if (at == std::string::npos) {
        // A refusal of the session itself, before any line.
        if (!startsWith(firstLine(o.err), "dravo"))
            violation("a refused stdin session without a message", describe(args, o));
        if (o.sent != 0) violation("a refused session sent to the board", describe(args, o));
        return;
    }
    const unsigned refused =
        static_cast<unsigned>(std::strtoul(o.err.c_str() + at + stop.size(), nullptr, 10));
    if (o.err.find("stdin:" + std::to_string(refused) + ": ") == std::string::npos)
        violation("a refused stdin line without its number", describe(args, o));
    // The same session cut before the refused line sends the same.
    std::string before;
    size_t pos = 0;
    for (unsigned n = 1; n < refused && pos <= text.size(); ++n) {
        const size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            violation("stdin line number past the input", describe(args, o));
        pos = end + 1;
    }
    before = text.substr(0, pos);
    const Outcome cut = runDravo(args, before, failing);
    if (cut.sent != o.sent)
        violation("a refused stdin line sent to the board (" + std::to_string(o.sent) + " sent, " +
                      std::to_string(cut.sent) + " by the lines before it)",
                  describe(args, o));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const std::uint8_t mode = data[0] % 4;
    const std::uint8_t options = data[1];
    const unsigned failing = data[2] % 64;  // 0: no planned failure
    const std::string body(reinterpret_cast<const char*>(data) + 3, size - 3);
    switch (mode) {
    case 0: commandLine(body, failing); break;
    case 1: scriptFile(body, nullptr, options, failing); break;
    case 2: standardInput(body, options, failing); break;
    default: {
        // A register map, a NUL, then the script that uses it.
        const size_t split = body.find('\0');
        const std::string mapText = body.substr(0, split);
        const std::string script = split == std::string::npos ? "" : body.substr(split + 1);
        scriptFile(script, &mapText, options, failing);
    }
    }
    return 0;
}
