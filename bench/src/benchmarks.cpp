// The timed cases. Each reports per-item time and heap allocations per
// call; the summary table sets library against baseline.
#include <benchmark/benchmark.h>

#include <string>

#include "allocation_counter.h"
#include "cases.h"
#include "chip_cases.h"
#include "summary_reporter.h"

namespace {

// Times one transfer at the size given by the benchmark's argument, through the export or through
// the same exchanges on the handle from openQuietBoard. Opening and closing the board stay outside
// the timed loop.
void transferCase(benchmark::State& state, Transfer transfer, bool library) {
    const int items = static_cast<int>(state.range(0));
    const HANDLE board = openQuietBoard();
    runLibrary(transfer, items);  // warm: first-call costs out of the figures
    // Taken after the warm-up, so that the difference leaves out what the open and the first call
    // allocate.
    const AllocationCount before = allocationCount();
    for (auto _ : state) {
        const bool ok = library ? runLibrary(transfer, items) : runBaseline(transfer, items, board);
        // SkipWithError marks the run as failed but does not leave the loop, hence the break;
        // SummaryReporter then stores no figures for it.
        if (!ok) {
            state.SkipWithError("transfer failed");
            break;
        }
    }
    const AllocationCount after = allocationCount();
    state.SetItemsProcessed(state.iterations() * items);
    // kAvgIterations divides by the iteration count: 2000 allocations over 1000 iterations show as
    // 2. printSummary looks the counter up by this name, so the two strings must change together.
    state.counters["allocs/call"] = benchmark::Counter(
        static_cast<double>(after.total - before.total), benchmark::Counter::kAvgIterations);
    closeBoard();
}

// An iteration is a close and an open, since runOpen first closes the board the last one opened;
// the warm call makes that true of the first iteration too.
void openCase(benchmark::State& state) {
    prepareOpen(static_cast<unsigned>(state.range(0)));
    runOpen();  // warm
    const AllocationCount before = allocationCount();
    for (auto _ : state) {
        if (!runOpen()) {
            state.SkipWithError("open failed");
            break;
        }
    }
    const AllocationCount after = allocationCount();
    state.counters["allocs/open"] = benchmark::Counter(
        static_cast<double>(after.total - before.total), benchmark::Counter::kAvgIterations);
    state.counters["library allocs/open"] =
        benchmark::Counter(static_cast<double>(after.library() - before.library()),
                           benchmark::Counter::kAvgIterations);
    closeBoard();
}

// One exchange a call, with the same register of a target that has a chip
// description or none.
void chipExchangeCase(benchmark::State& state, ChipCase chipCase, ChipAccess access) {
    openChipBoard(chipCase);
    runChipExchange(access);  // warm
    const AllocationCount before = allocationCount();
    for (auto _ : state) {
        if (!runChipExchange(access)) {
            state.SkipWithError("exchange failed");
            break;
        }
    }
    const AllocationCount after = allocationCount();
    state.counters["allocs/exchange"] = benchmark::Counter(
        static_cast<double>(after.total - before.total), benchmark::Counter::kAvgIterations);
    closeBoard();
}

}  // namespace

void registerBenchmarks() {
    for (Transfer transfer : kTransfers) {
        for (bool library : {true, false}) {
            // printSummary rebuilds these names to find the figures. Arg adds the item count as a
            // last part, such as "/64".
            const std::string name =
                std::string(library ? "library/" : "baseline/") + exportName(transfer);
            auto* b = benchmark::RegisterBenchmark(name.c_str(), transferCase, transfer, library);
            for (int items : kItemCounts) b->Arg(items);
        }
    }
    auto* b = benchmark::RegisterBenchmark("library/Dravo_OpenUsbDevice", openCase);
    for (unsigned before : kInterfacesBefore) b->Arg(before);
    b->Unit(benchmark::kMicrosecond);
    for (ChipAccess access : kChipAccesses) {
        for (ChipCase chipCase : kChipCases) {
            const std::string name = chipBenchmarkName(access, chipCase);
            // Without an Arg the reporter's key for this case has an empty argument part and ends
            // in "/".
            benchmark::RegisterBenchmark(name.c_str(), chipExchangeCase, chipCase, access);
        }
    }
}
