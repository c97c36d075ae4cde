#include "chip_cases.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "BrelDravo.h"
#include "sim/simulator.h"

namespace {

constexpr int kRegister = 0x10;

// The chip description of each case, for the default target 0xa003.
const char* descriptionOf(ChipCase chipCase) {
    switch (chipCase) {
    case ChipCase::Plain: return nullptr;
    case ChipCase::MarksElsewhere:
        return "target 0xa003\n"
               "read-only 0x20\n"
               "settle 0x21 to 1 after 1000000000 exchanges when 0x22 is 1\n";
    case ChipCase::MovingByReads: return "target 0xa003\nramp 0x10 from 0 to 255 every 1 read\n";
    case ChipCase::MovingOnClock:
        return "target 0xa003\nsine 0x10 mid 128 amplitude 100 period 64 every 1ms\n";
    case ChipCase::ReadOnlyRegister: return "target 0xa003\nread-only 0x10 bits 0xf0\n";
    }
    return nullptr;
}

// Loads the description through a file, as BRELDRAVO_SIM_CHIPS would; a
// refused one ends the run, since its figures would be the plain target's.
void loadDescription(const char* text) {
    char path[] = "/tmp/dravo-bench-chips-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        std::perror("dravo_bench: a chip description file");
        std::exit(2);
    }
    const std::string content = text;
    const bool written =
        write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    close(fd);
    const bool loaded = written && sim::loadChipDescription(path);
    unlink(path);
    if (!loaded) {
        std::fprintf(stderr, "dravo_bench: the chip description was refused:\n%s", text);
        std::exit(2);
    }
}

// One word, for the names of the cases.
const char* chipCaseName(ChipCase chipCase) {
    switch (chipCase) {
    case ChipCase::Plain: return "plain";
    case ChipCase::MarksElsewhere: return "marks_elsewhere";
    case ChipCase::MovingByReads: return "ramp_by_reads";
    case ChipCase::MovingOnClock: return "sine_on_clock";
    case ChipCase::ReadOnlyRegister: return "read_only_register";
    }
    return "?";
}

}  // namespace

const char* chipCaseMeaning(ChipCase chipCase) {
    switch (chipCase) {
    case ChipCase::Plain: return "plain target (no chip)";
    case ChipCase::MarksElsewhere: return "read-only mark and waiting settle on other registers";
    case ChipCase::MovingByReads: return "0x10 a ramp stepping once a read";
    case ChipCase::MovingOnClock: return "0x10 a sine stepping every 1ms of the machine's clock";
    case ChipCase::ReadOnlyRegister: return "0x10 bits 0xf0 read-only";
    }
    return "?";
}

const char* chipAccessName(ChipAccess access) {
    return access == ChipAccess::Read ? "Dravo_ReadI2C" : "Dravo_WriteI2C";
}

std::string chipBenchmarkName(ChipAccess access, ChipCase chipCase) {
    return std::string("chips/") + chipAccessName(access) + "/" + chipCaseName(chipCase);
}

std::string chipCountLabel(ChipAccess access, ChipCase chipCase) {
    return std::string(chipAccessName(access)) + " " + chipCaseName(chipCase);
}

void openChipBoard(ChipCase chipCase) {
    Dravo_CloseUsbDevice();
    sim::reset();
    sim::setRecording(false);
    if (const char* description = descriptionOf(chipCase)) loadDescription(description);
    Dravo_OpenUsbDevice();
    // The settle waits from here on, checked at every exchange.
    if (chipCase == ChipCase::MarksElsewhere) {
        const unsigned char command = 1;
        Dravo_WriteI2C(0x22, 1, &command);
    }
}

bool runChipExchange(ChipAccess access) {
    unsigned char value = 0x5a;
    return access == ChipAccess::Read ? Dravo_ReadI2C(kRegister, 1, &value) == 0
                                      : Dravo_WriteI2C(kRegister, 1, &value) == 0;
}
