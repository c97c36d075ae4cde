// dravo's cost on large and endless inputs, measured on the built tool run
// as a process on the simulated board: the time of a set with 65536 values,
// of buffer set, of loading a map of 100,000 fields, of a register image of
// 65536 words read by both the simulator and verify --image, and the peak
// memory of the process for inputs it must refuse (/dev/zero, an endless
// line). Each figure is the median time of five runs, with the largest peak
// memory. Then `program` of a 256-byte image into an EEPROM the simulator's
// chip description makes (16-byte pages, a 5 ms write cycle): its exchanges
// (counted in the simulator's trace, which is on for these runs), the polls
// its result reports and its time, the median run's. Prints Markdown tables;
// figures, not pass/fail.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "formats/register_table.h"

extern char** environ;

namespace {

struct Measure {
    int exitCode;
    double milliseconds;
    // Peak resident set of the child; Linux gives ru_maxrss in KiB, so 20480 becomes 20.0.
    double peakMiB;
};

// Runs dravo once with these arguments, stdin from stdinPath, stdout to
// stdoutPath, stderr to /dev/null.
Measure runOnce(const std::vector<std::string>& args, const std::string& stdinPath,
                const std::string& stdoutPath) {
    std::vector<std::string> all = {DRAVO_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, stdinPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, DRAVO_PATH, &actions, nullptr, argv.data(), environ) != 0) {
        std::perror("cannot start " DRAVO_PATH);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
            std::chrono::duration<double, std::milli>(end - start).count(),
            static_cast<double>(usage.ru_maxrss) / 1024.0};
}

// The median time of five runs, and the largest peak memory.
Measure runDravo(const std::vector<std::string>& args, const std::string& stdinPath,
                 const std::string& stdoutPath = "/dev/null") {
    std::vector<Measure> runs;
    for (int i = 0; i < 5; ++i) runs.push_back(runOnce(args, stdinPath, stdoutPath));
    std::sort(runs.begin(), runs.end(),
              [](const Measure& a, const Measure& b) { return a.milliseconds < b.milliseconds; });
    Measure median = runs[runs.size() / 2];
    for (const Measure& run : runs) median.peakMiB = std::max(median.peakMiB, run.peakMiB);
    return median;
}

std::string writeFile(const std::string& path, const std::string& text) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before dravo is started on it.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

void row(const char* what, const Measure& m) {
    std::printf("| %s | %d | %.1f | %.1f |\n", what, m.exitCode, m.milliseconds, m.peakMiB);
}

std::string readText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A byte image of 256 registers of target 0xa050, as dump writes it.
std::string eepromImage() {
    std::vector<formats::TableCell> cells;
    for (int reg = 0; reg < 0x100; ++reg)
        cells.push_back(
            {formats::TableCell::kValue, static_cast<std::uint16_t>((reg * 7 + 1) & 0xFF)});
    return formats::registerTable(0xA050, 0, cells, false);
}

struct Programming {
    Measure measure;
    size_t exchanges;
    long long polls;  // -1: no result with a count
};

// One `dravo --json program ...` with the simulator's trace in dir: its
// exchanges counted there, its polls from its result, the last line.
Programming programOnce(const std::vector<std::string>& args, const std::string& dir) {
    const std::string trace = dir + "/program-trace.txt";
    const std::string out = dir + "/program-out.txt";
    std::remove(trace.c_str());
    setenv("BRELDRAVO_SIM_TRACE", trace.c_str(), 1);
    Programming run{runOnce(args, "/dev/null", out), 0, -1};
    unsetenv("BRELDRAVO_SIM_TRACE");
    const std::string lines = readText(trace);
    for (size_t at = lines.find("\nexchange "); at != std::string::npos;
         at = lines.find("\nexchange ", at + 1))
        ++run.exchanges;
    const std::string result = readText(out);
    const size_t polls = result.rfind("\"polls\":");
    if (polls != std::string::npos) run.polls = std::atoll(result.c_str() + polls + 8);
    std::remove(trace.c_str());
    std::remove(out.c_str());
    return run;
}

void programRow(const char* what, const std::vector<std::string>& args, const std::string& dir) {
    std::vector<Programming> runs;
    for (int i = 0; i < 5; ++i) runs.push_back(programOnce(args, dir));
    std::sort(runs.begin(), runs.end(), [](const Programming& a, const Programming& b) {
        return a.measure.milliseconds < b.measure.milliseconds;
    });
    const Programming& median = runs[runs.size() / 2];
    std::printf("| %s | %d | %zu | %lld | %.1f |\n", what, median.measure.exitCode,
                median.exchanges, median.polls, median.measure.milliseconds);
}

}  // namespace

int main() {
    std::signal(SIGPIPE, SIG_IGN);
    char folderTemplate[] = "/tmp/dravo-input-bench-XXXXXX";
    const std::string dir = mkdtemp(folderTemplate);

    std::vector<std::string> setArgs = {"-q", "set", "0"};
    std::vector<std::string> bufferArgs = {"-q", "buffer", "set", "0"};
    std::string line = "set 0";
    for (int i = 0; i < 65536; ++i) {
        const std::string value = std::to_string(i & 0xFF);
        setArgs.push_back(value);
        bufferArgs.push_back(value);
        line += " " + value;
    }
    const std::string setLine = writeFile(dir + "/set.dravo", line + "\n");

    // 6250 word registers of 16 one-bit fields each: 100,000 fields.
    std::string map;
    for (int r = 0; r < 6250; ++r) {
        map += "R" + std::to_string(r) + " " + std::to_string(r) + " word\n";
        for (int b = 0; b < 16; ++b)
            map +=
                "R" + std::to_string(r) + ".B" + std::to_string(b) + " " + std::to_string(b) + "\n";
    }
    const std::string mapFile = writeFile(dir + "/fields.map", map);

    const std::string fifo = dir + "/endless";
    mkfifo(fifo.c_str(), 0600);
    std::thread endless([&fifo] {
        const int fd = open(fifo.c_str(), O_WRONLY);
        const std::string chunk(65536, 'x');
        for (int i = 0; i < 4096 && fd >= 0; ++i)  // 256 MiB at most
            if (write(fd, chunk.data(), chunk.size()) < 0) break;
        if (fd >= 0) close(fd);
    });

    std::printf("| input | exit | time (ms) | peak memory (MiB) |\n|---|---|---|---|\n");
    row("`dravo --version` (for comparison)", runDravo({"--version"}, "/dev/null"));
    row("`set 0` with 65536 values", runDravo(setArgs, "/dev/null"));
    row("`buffer set 0` with 65536 values", runDravo(bufferArgs, "/dev/null"));
    row("`run FILE`: one `set` line of 65536 values",
        runDravo({"-q", "run", setLine}, "/dev/null"));
    row("`--map` of 6250 registers, 100,000 fields",
        runDravo({"-q", "--map", mapFile, "get", "R6249.B15"}, "/dev/null"));
    // A word dump of the whole register space is an image of 65536 words:
    // the simulator loads it at the open, verify --image reads it again and
    // compares each register with it.
    const std::string image = dir + "/words.txt";
    runOnce({"-q", "dump", "-w", "0", "0xffff"}, "/dev/null", image);
    setenv("BRELDRAVO_SIM_IMAGE", image.c_str(), 1);
    row("`verify --image` of 65536 words, loaded by the simulator too",
        runDravo({"-q", "verify", "--image", image}, "/dev/null"));
    unsetenv("BRELDRAVO_SIM_IMAGE");
    row("`run /dev/zero`", runDravo({"-q", "run", "/dev/zero"}, "/dev/null"));
    row("`run < /dev/zero`", runDravo({"-q", "run"}, "/dev/zero"));
    // Once: the line's writer serves one reader.
    row("`run <` an endless line", runOnce({"-q", "run"}, fifo, "/dev/null"));
    endless.join();

    // program into an EEPROM: on the machine's clock the 5 ms write cycles
    // set the pace and the polls fill them; on a clock of 1 ms an exchange
    // each write takes five polls on any machine, and the time is the tool's.
    const std::string eeprom = writeFile(dir + "/eeprom.txt", eepromImage());
    const std::string chips =
        writeFile(dir + "/chips.txt", "target 0xa050\neeprom size 256 page 16 write-cycle 5ms\n");
    setenv("BRELDRAVO_SIM_CHIPS", chips.c_str(), 1);
    const std::vector<std::string> program = {"--json", "program", "--image", eeprom};
    std::printf(
        "\n| `program` of 256 bytes into an EEPROM (16-byte pages, 5 ms write cycle) | exit | "
        "exchanges | polls | time (ms) |\n|---|---|---|---|---|\n");
    programRow("on the machine's clock", program, dir);
    setenv("BRELDRAVO_SIM_CLOCK_STEP", "1ms", 1);
    programRow("on a clock of 1 ms an exchange (`BRELDRAVO_SIM_CLOCK_STEP=1ms`)", program, dir);
    std::vector<std::string> verified = program;
    verified.push_back("--verify");
    programRow("the same, `--verify`", verified, dir);
    unsetenv("BRELDRAVO_SIM_CLOCK_STEP");
    unsetenv("BRELDRAVO_SIM_CHIPS");

    std::remove(eeprom.c_str());
    std::remove(chips.c_str());
    std::remove(setLine.c_str());
    std::remove(mapFile.c_str());
    std::remove(image.c_str());
    std::remove(fifo.c_str());
    rmdir(dir.c_str());
    return 0;
}
