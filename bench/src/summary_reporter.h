// Google Benchmark's console output, followed by the summary tables: per
// transfer case the time per item of the library and of its baseline and
// their ratio, allocations per call; per open the cost by interfaces ahead;
// per chip case the time of an exchange against the plain target's.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <string>

void registerBenchmarks();

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter() : ConsoleReporter(OO_Tabular) {}  // plain text, to paste
    void ReportRuns(const std::vector<Run>& runs) override;
    // Prints the tables to `out`, in Markdown.
    void printSummary(std::ostream& out) const;

private:
    struct Figures {
        double nsPerIteration = 0;
        std::map<std::string, double> counters;
    };
    // By "function/args"; the median when repetitions were asked for.
    std::map<std::string, Figures> figures_;
    std::map<std::string, bool> fromMedian_;
};
