/*
 * Sets up a simulated board whose default target behaves as one of the chip cases says, and makes
 * single one-byte exchanges with it through the library's exports. A constant table holds each
 * case's names and description text, and is indexed by the enum's value. A caller opens the board
 * for a case first, which resets the simulator and loads the description, and then repeats the
 * exchange. The name functions read the same table, so timed cases, instruction counts and summary
 * rows agree.
 */
#include "chip_cases.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "BrelDravo.h"
#include "sim/simulator.h"

namespace {

// The descriptions in kFacts spell this register out as 0x10 in their text, so a change here must
// be made there too.
constexpr int kRegister = 0x10;

// Each case's name in the benchmarks, its meaning in the tables and its
// chip description for the default target 0xa003, in the enum's order.
struct CaseFacts {
    ChipCase chipCase;
    const char* name;
    const char* meaning;
    const char* description;  // none for the plain target
};
constexpr CaseFacts kFacts[] = {
    {ChipCase::Plain, "plain", "plain target (no chip)", nullptr},
    {ChipCase::MarksElsewhere, "marks_elsewhere",
     "read-only mark and waiting settle on other registers",
     "target 0xa003\n"
     "read-only 0x20\n"
     "settle 0x21 to 1 after 1000000000 exchanges when 0x22 is 1\n"},
    {ChipCase::MovingByReads, "ramp_by_reads", "0x10 a ramp stepping once a read",
     "target 0xa003\nramp 0x10 from 0 to 255 every 1 read\n"},
    {ChipCase::MovingOnClock, "sine_on_clock",
     "0x10 a sine stepping every 1ms of the machine's clock",
     "target 0xa003\nsine 0x10 mid 128 amplitude 100 period 64 every 1ms\n"},
    {ChipCase::ReadOnlyRegister, "read_only_register", "0x10 bits 0xf0 read-only",
     "target 0xa003\nread-only 0x10 bits 0xf0\n"},
};

// factsOf indexes kFacts without a search, so entry i must describe the case whose value is i:
// entry 2 must be MovingByReads, the third enumerator. A case added to only one of the two arrays,
// or in another position, stops the build.
constexpr bool inTheEnumsOrder() {
    // Compared first, so that the loop can index both arrays with one bound.
    if (sizeof kFacts / sizeof kFacts[0] != sizeof kChipCases / sizeof kChipCases[0]) return false;
    for (std::size_t i = 0; i < sizeof kFacts / sizeof kFacts[0]; ++i)
        if (kFacts[i].chipCase != kChipCases[i] || static_cast<std::size_t>(kChipCases[i]) != i)
            return false;
    return true;
}
static_assert(inTheEnumsOrder(), "each case's facts, in the enum's order");

const CaseFacts& factsOf(ChipCase chipCase) { return kFacts[static_cast<int>(chipCase)]; }

// Loads the description through a file, as BRELDRAVO_SIM_CHIPS would; a
// refused one ends the run, since its figures would be the plain target's.
void loadDescription(const char* text) {
    // mkstemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char path[] = "/tmp/dravo-bench-chips-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        std::perror("dravo_bench: a chip description file");
        std::exit(2);
    }
    // A short write counts as a failure, and the && below then keeps a cut-off description from
    // being loaded.
    const std::string content = text;
    const bool written =
        write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    close(fd);
    const bool loaded = written && sim::loadChipDescription(path);
    // Removed before the result is checked, because std::exit below would leave the file behind.
    unlink(path);
    if (!loaded) {
        std::fprintf(stderr, "dravo_bench: the chip description was refused:\n%s", text);
        std::exit(2);
    }
}

}  // namespace

const char* chipCaseMeaning(ChipCase chipCase) { return factsOf(chipCase).meaning; }

const char* chipAccessName(ChipAccess access) {
    return access == ChipAccess::Read ? "Dravo_ReadI2C" : "Dravo_WriteI2C";
}

std::string chipBenchmarkName(ChipAccess access, ChipCase chipCase) {
    return std::string("chips/") + chipAccessName(access) + "/" + factsOf(chipCase).name;
}

std::string chipCountLabel(ChipAccess access, ChipCase chipCase) {
    return std::string(chipAccessName(access)) + " " + factsOf(chipCase).name;
}

// The old board is closed before the reset, and the description is in place before the new open.
// The plain case has a null description and skips the load.
void openChipBoard(ChipCase chipCase) {
    Dravo_CloseUsbDevice();
    sim::reset();
    sim::setRecording(false);
    if (const char* description = factsOf(chipCase).description) loadDescription(description);
    Dravo_OpenUsbDevice();
    // The settle waits from here on, checked at every exchange.
    if (chipCase == ChipCase::MarksElsewhere) {
        // Meets the description's "when 0x22 is 1", so the settle's count starts before the
        // caller's first exchange.
        const unsigned char command = 1;
        Dravo_WriteI2C(0x22, 1, &command);
    }
}

// The exports return 0 on success. For a write 0x5a is the data, of which the read-only case's
// mask 0xf0 covers the high half, 0x50; for a read it is only overwritten.
bool runChipExchange(ChipAccess access) {
    unsigned char value = 0x5a;
    return access == ChipAccess::Read ? Dravo_ReadI2C(kRegister, 1, &value) == 0
                                      : Dravo_WriteI2C(kRegister, 1, &value) == 0;
}
