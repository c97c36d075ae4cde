/*
 * Passes benchmark results on to the console and keeps one set of figures per case, from which it
 * prints three Markdown tables at the end. ReportRuns fills the figures under a key made of the
 * benchmark's name and argument, preferring a median to single repetitions. printSummary builds
 * the same keys from the shared case lists, so it must run after the benchmarks and follow the
 * names they are registered under. A case without figures loses its row, not the whole table.
 */
#include "summary_reporter.h"

#include <cstdio>

#include "cases.h"
#include "chip_cases.h"

namespace {

// Brings a time in the run's own unit to nanoseconds, so that cases registered in different units
// can be stored alike: 2.5 in microseconds becomes 2500.
double nanoseconds(double value, benchmark::TimeUnit unit) {
    switch (unit) {
    case benchmark::kNanosecond: return value;
    case benchmark::kMicrosecond: return value * 1e3;
    case benchmark::kMillisecond: return value * 1e6;
    case benchmark::kSecond: return value * 1e9;
    }
    return value;
}

// The format must take exactly one double; a text longer than 31 characters is cut off.
std::string formatted(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

void SummaryReporter::ReportRuns(const std::vector<Run>& runs) {
    // Of the aggregates only the median is shown.
    std::vector<Run> shown;
    // With repetitions the library also reports aggregates such as mean and stddev; these are
    // dropped here, while the single repetitions pass through.
    for (const Run& run : runs)
        if (run.run_type != Run::RT_Aggregate || run.aggregate_name == "median")
            shown.push_back(run);
    ConsoleReporter::ReportRuns(shown);
    for (const Run& run : runs) {
        if (run.error_occurred) continue;
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.run_type == Run::RT_Aggregate && !median) continue;
        // "library/Dravo_OpenUsbDevice" with argument 100 gives "library/Dravo_OpenUsbDevice/100";
        // a case without arguments keeps the final "/".
        const std::string key = run.run_name.function_name + "/" + run.run_name.args;
        // Once a median is stored, single runs no longer replace it. A key seen for the first time
        // reads as false here, and without a median the last run's figures stand.
        if (!median && fromMedian_[key]) continue;
        Figures f;
        f.nsPerIteration = nanoseconds(run.GetAdjustedRealTime(), run.time_unit);
        for (const auto& counter : run.counters) f.counters[counter.first] = counter.second.value;
        figures_[key] = f;
        fromMedian_[key] = median;
    }
}

void SummaryReporter::printSummary(std::ostream& out) const {
    // Null for a case that was filtered out or failed, which the tables below take as a row to
    // leave out.
    auto find = [&](const std::string& key) -> const Figures* {
        const auto it = figures_.find(key);
        return it == figures_.end() ? nullptr : &it->second;
    };

    out << "\n| export | items | library ns/item | baseline ns/item | library/baseline | "
           "allocs/call |\n"
        << "|---|---:|---:|---:|---:|---:|\n";
    for (Transfer transfer : kTransfers) {
        for (int items : kItemCounts) {
            const std::string suffix =
                std::string(exportName(transfer)) + "/" + std::to_string(items);
            const Figures* library = find("library/" + suffix);
            const Figures* baseline = find("baseline/" + suffix);
            // The ratio needs both sides, so a filter that runs only one of them leaves the row
            // out.
            if (!library || !baseline) continue;
            // An iteration moves all the items: 6400 ns for a call of 64 items is 100 ns an item.
            const double libraryPerItem = library->nsPerIteration / items;
            const double baselinePerItem = baseline->nsPerIteration / items;
            out << "| " << exportName(transfer) << " | " << items << " | "
                << formatted("%.1f", libraryPerItem) << " | " << formatted("%.1f", baselinePerItem)
                << " | " << formatted("%.3f", libraryPerItem / baselinePerItem) << " | "
                << formatted("%.0f", library->counters.at("allocs/call")) << " |\n";
        }
    }

    out << "\n| Dravo_OpenUsbDevice | µs/open | µs per interface tried | allocs/open | of them the "
           "library's |\n"
        << "|---|---:|---:|---:|---:|\n";
    for (unsigned before : kInterfacesBefore) {
        const Figures* open = find("library/Dravo_OpenUsbDevice/" + std::to_string(before));
        if (!open) continue;
        // The divisor before + 1 counts the board's own interface too: 1010 µs with 100 ahead of
        // it is 10 µs each.
        out << "| " << before << " interfaces before the board | "
            << formatted("%.2f", open->nsPerIteration / 1e3) << " | "
            << formatted("%.3f", open->nsPerIteration / 1e3 / (before + 1)) << " | "
            << formatted("%.0f", open->counters.at("allocs/open")) << " | "
            << formatted("%.0f", open->counters.at("library allocs/open")) << " |\n";
    }

    out << "\n| export | chip target | ns/exchange | plain target ns/exchange | difference ns | "
           "allocs/exchange |\n"
        << "|---|---|---:|---:|---:|---:|\n";
    // Cases without arguments: their keys end in "/".
    for (ChipAccess access : kChipAccesses) {
        // The reference for every row of this access, so without it none of them is printed. The
        // plain case is also compared with itself, and its difference shows as +0.0.
        const Figures* plain = find(chipBenchmarkName(access, ChipCase::Plain) + "/");
        for (ChipCase chipCase : kChipCases) {
            const Figures* chip = find(chipBenchmarkName(access, chipCase) + "/");
            if (!chip || !plain) continue;
            out << "| " << chipAccessName(access) << " | " << chipCaseMeaning(chipCase) << " | "
                << formatted("%.1f", chip->nsPerIteration) << " | "
                << formatted("%.1f", plain->nsPerIteration) << " | "
                << formatted("%+.1f", chip->nsPerIteration - plain->nsPerIteration) << " | "
                << formatted("%.0f", chip->counters.at("allocs/exchange")) << " |\n";
        }
    }
}
