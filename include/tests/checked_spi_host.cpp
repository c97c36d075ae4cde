// A host of the simulated BrelDravo.dll built on BrelDravo.hpp, with
// <windows.h> included first as a Windows host has it: SPI register 5 set to
// 1 and read with the checked read twice while the simulator fails the third
// exchange (BRELDRAVO_SIM_FAIL_EXCHANGE=3): the first read gives 1, the
// second a failure. Prints both; exit 0 when they are so.
#include <windows.h>

#include <cstdio>

#include "BrelDravo.hpp"

namespace {

void print(const char* what, const std::optional<std::uint32_t>& reading) {
    if (reading)
        std::printf("%s: 0x%08lx\n", what, static_cast<unsigned long>(*reading));
    else
        std::printf("%s: failed, last error %lu\n", what, GetLastError());
}

}  // namespace

int main() {
    std::optional<breldravo::Connection> board = breldravo::Connection::open();
    if (!board) {
        std::printf("\nno board\n");
        return 1;
    }
    // Exchange 1: register 5 (bits 4-15) becomes 1 (bits 16-31).
    if (!board->writeSpi(0x00010000u | (5u << 4))) {
        std::printf("the SPI write failed\n");
        return 1;
    }
    const std::optional<std::uint32_t> one = board->readSpiChecked(5);     // exchange 2
    const std::optional<std::uint32_t> failed = board->readSpiChecked(5);  // exchange 3
    print("SPI register 5", one);
    print("SPI register 5 again", failed);
    return one == std::optional<std::uint32_t>(1) && !failed ? 0 : 1;
}
