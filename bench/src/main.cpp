// The benchmarks of the library on a simulated board that does no work
// beyond answering: Google Benchmark's own output, then the summary tables.
//   dravo_bench [benchmark flags]   timed cases (scripts/bench.sh)
//   dravo_bench --instructions      under callgrind (scripts/callgrind.sh)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "instruction_counts.h"
#include "summary_reporter.h"

namespace {

// The library's connection lines go to /dev/null; the returned stream
// writes where stdout went.
std::ofstream takeStdout() {
    std::fflush(stdout);
    const int tables = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    close(devNull);
    return std::ofstream("/proc/self/fd/" + std::to_string(tables), std::ios::app);
}

}  // namespace

int main(int argc, char** argv) {
    std::ofstream tables = takeStdout();
    if (argc > 1 && std::strcmp(argv[1], "--instructions") == 0) return countInstructions();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    registerBenchmarks();
    SummaryReporter reporter;
    reporter.SetOutputStream(&tables);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary(tables);
    benchmark::Shutdown();
    return 0;
}
