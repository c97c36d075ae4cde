// The command-line fuzz target: an input is one dravo invocation (its words,
// a script file, a session on standard input, or a register map with a
// script), run in-process on the simulated board. Besides the sanitizers,
// it holds the tool to its promises: exit code 0, 1 or 2; a refused input
// (exit 2) sent nothing to the board, and its first message names where the
// mistake is (the command line, the script's line, the map's line); a
// session on standard input stops at a refused line having sent only what
// the lines before it sent; with --json every stdout line is one JSON
// object; a byte write directly follows what named its target (a word
// setup or a byte read behind the same hardware address, or another byte
// write); a failed SPI read is never a success. A sleep is cut short by a
// signal at its first pause (SIGINT, SIGTERM or SIGHUP, as the input
// chooses), which also drives the interrupt path; exit 128 + that signal is
// allowed only then. The results of the i2c-tools commands, wait and
// verify --image keep their formats.
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/arguments.h"
#include "base/interrupt.h"
#include "cli/options.h"
#include "sim/protocol.h"
#include "sim/simulator.h"
#include "tool.h"

// A signal wherever dravo would wait: its only pauses are sleep's, so none
// outlasts a fuzz run.
int signalToRaise = SIGINT;
int signalRaised = 0;

extern "C" int nanosleep(const struct timespec*, struct timespec*) {
    signalRaised = signalToRaise;
    std::raise(signalToRaise);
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
    sim::setRecording(true);  // what the board saw is read from the records
    if (failingExchange != 0) sim::failExchange(failingExchange);
    signalRaised = 0;
    dravo::forgetSignals();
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

// A byte write carries no device address: it must come right after what
// named its target behind the same hardware address, or after the byte
// write of the register before it (the same run: each set names its target
// first, so two sets never meet without a naming between them).
void checkByteWritesNameTheirTarget(const std::vector<std::string>& args, const Outcome& o) {
    const std::vector<sim::ExchangeRecord>& sent = sim::exchanges();
    for (size_t i = 0; i < sent.size(); ++i) {
        if (sent[i].input[0] != protocol::VR_I2C_WRITE_BYTE) continue;
        const sim::ExchangeRecord* before = i > 0 ? &sent[i - 1] : nullptr;
        const bool named = before != nullptr && before->handle == sent[i].handle &&
                           (before->input[0] == protocol::VR_I2C_WRITE_BYTE ||
                            before->input[0] == protocol::VR_I2C_WORD_SETUP ||
                            before->input[0] == protocol::VR_I2C_READ_BYTE) &&
                           before->input[3] == sent[i].input[3];  // the hardware address byte
        const auto index = [](const sim::ExchangeRecord& e) {
            return static_cast<std::uint16_t>(e.input[4] | (e.input[5] << 8));
        };
        const bool sameRun =
            named && (before->input[0] != protocol::VR_I2C_WRITE_BYTE ||
                      index(sent[i]) == static_cast<std::uint16_t>(index(*before) + 1));
        if (!sameRun)
            violation("byte write " + std::to_string(i + 1) + " not led by its target's naming",
                      describe(args, o));
    }
}

void checkCommon(const std::vector<std::string>& args, const Outcome& o, bool json) {
    const bool allowed = (o.exitCode >= 0 && o.exitCode <= 2) ||
                         (signalRaised != 0 && o.exitCode == 128 + signalRaised);
    if (!allowed)
        violation("exit code not 0, 1 or 2 (or 128 + the signal raised)", describe(args, o));
    checkByteWritesNameTheirTarget(args, o);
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

bool allLinesMatch(const std::string& text, const std::regex& pattern) {
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) return false;
        if (!std::regex_match(text.substr(start, end - start), pattern)) return false;
        start = end + 1;
    }
    return true;
}

// The text results of the i2c-tools commands, wait and verify --image keep
// their formats: i2cget one value, i2cdump and i2cdetect their tables (a
// success has no failed cell), wait and verify their result lines.
void checkNewCommands(const std::vector<std::string>& args, const Outcome& o) {
    dravo::GlobalOptions options;
    try {
        options = dravo::parseGlobalOptions(args);
    } catch (const std::exception&) {
        return;
    }
    if (options.json || options.command.empty() || o.exitCode == 2) return;
    // -h anywhere among a command's words asks for its help, not its result.
    if (o.out.compare(0, 13, "usage: dravo ") == 0) return;
    const std::string& name = options.command[0];
    bool kept = true;
    if (name == "i2cget" && o.exitCode == 0) {
        kept = std::regex_match(o.out, std::regex("0x([0-9a-f]{2}|[0-9a-f]{4})\n"));
    } else if (name == "i2cget") {
        kept = o.out.empty();
    } else if (name == "i2cdump") {
        kept = allLinesMatch(o.out, std::regex(" *0[ ,].*|([0-9a-f]{2}|[0-9a-f]{4}): [0-9a-fX ]*"
                                               "( {3}[ -~]{16})?")) &&
               (o.exitCode != 0 || o.out.find("XX") == std::string::npos);
    } else if (name == "i2cdetect" && o.exitCode == 0) {
        kept = allLinesMatch(o.out, std::regex(" +0  1 .*|[0-9a-f]0: (   |-- |[0-9a-f]{2} ){16}"));
    } else if (name == "wait" && o.exitCode == 0) {
        kept = std::regex_match(
            o.out, std::regex("([A-Za-z_][A-Za-z0-9_]*\\.[A-Za-z_][A-Za-z0-9_]* \\(bits? "
                              "[0-9:]+ of )?(byte|word) register 0x[0-9a-f]{4}\\)?: read "
                              "0x[0-9a-f]+ as expected.* after [0-9]+ ms \\([0-9]+ reads?\\)\n"));
    } else if (name == "verify" && o.exitCode == 0 &&
               std::find(args.begin(), args.end(), "--image") != args.end()) {
        kept = std::regex_match(o.out, std::regex("[0-9]+ registers? match the image .*\n"));
    }
    if (!kept) violation("the result of " + name + " is not in its format", describe(args, o));
}

// spi get's one read failed: never a success.
bool spiReadFailed() {
    for (const sim::ExchangeRecord& e : sim::exchanges())
        if (e.input[0] == protocol::VR_SPI_READ_DWORD && !e.succeeded) return true;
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
    if (!json) checkNewCommands(args, o);
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "spi" && args[i + 1] == "get" && spiReadFailed() && o.exitCode == 0)
            violation("a failed SPI read reported as a success", describe(args, o));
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

// dump's -i/--image writes a file where it is told: an input with a word
// that could be that option (-i..., --i..., also quoted: -"i) is not run,
// so that fuzzing never writes outside its scratch folder.
bool mayWriteFiles(const std::string& body) {
    const std::string separators(" \t\r\n\"\0", 6);
    for (size_t at = body.find('-'); at != std::string::npos; at = body.find('-', at + 1)) {
        if (at > 0 && separators.find(body[at - 1]) == std::string::npos) continue;
        const std::string rest = body.substr(at + 1, 2);
        if (rest.empty()) continue;
        if (rest[0] == 'i' || rest[0] == '"' || rest == "-i" || rest == "-\"") return true;
    }
    return false;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const std::uint8_t mode = data[0] % 4;
    const std::uint8_t options = data[1];
    const unsigned failing = data[2] % 64;  // 0: no planned failure
    // The signal a sleep gets: the options' two high bits.
    const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGINT};
    signalToRaise = signals[options >> 6];
    const std::string body(reinterpret_cast<const char*>(data) + 3, size - 3);
    if (mayWriteFiles(body)) return 0;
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
