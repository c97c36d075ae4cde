// The same cases under callgrind: each is run a number of times between
// client requests that zero, collect and dump the counts, named so that
// scripts/callgrind.sh can turn them into instructions per item. The opens
// are counted twice: everything, and only outside the platform calls (the
// library's own work without the simulator's).
#include "instruction_counts.h"

#include <valgrind/callgrind.h>

#include <cstdio>
#include <functional>
#include <string>

#include "cases.h"
#include "chip_cases.h"
#include "platform_meter.h"

namespace {

void count(const std::string& name, unsigned repetitions, const std::function<bool()>& once,
           bool ownToo = false) {
    once();  // warm: lazy binding and first-call costs out of the figures
    for (bool ownOnly : {false, true}) {
        if (ownOnly && !ownToo) break;
        excludePlatformFromInstructionCount(ownOnly);
        CALLGRIND_ZERO_STATS;
        CALLGRIND_TOGGLE_COLLECT;
        for (unsigned k = 0; k < repetitions; ++k) once();
        CALLGRIND_TOGGLE_COLLECT;
        excludePlatformFromInstructionCount(false);
        const std::string label =
            name + (ownOnly ? " own " : " all ") + std::to_string(repetitions);
        CALLGRIND_DUMP_STATS_AT(label.c_str());
    }
}

}  // namespace

int countInstructions() {
    if (!RUNNING_ON_VALGRIND) {
        std::fprintf(stderr, "run under callgrind: bash scripts/callgrind.sh\n");
        return 2;
    }
    for (Transfer transfer : kTransfers) {
        for (int items : kItemCounts) {
            const unsigned repetitions = 16384 / items;
            const HANDLE board = openQuietBoard();
            const std::string suffix =
                std::string(exportName(transfer)) + " " + std::to_string(items);
            count("library " + suffix, repetitions, [=] { return runLibrary(transfer, items); });
            count("baseline " + suffix, repetitions,
                  [=] { return runBaseline(transfer, items, board); });
            closeBoard();
        }
    }
    for (unsigned before : kInterfacesBefore) {
        prepareOpen(before);
        count(
            "open " + std::to_string(before), 1000 / before + 1, [] { return runOpen(); }, true);
        closeBoard();
    }
    for (ChipAccess access : kChipAccesses) {
        for (ChipCase chipCase : kChipCases) {
            openChipBoard(chipCase);
            count("chips " + chipCountLabel(access, chipCase), 16384,
                  [=] { return runChipExchange(access); });
            closeBoard();
        }
    }
    return 0;
}
