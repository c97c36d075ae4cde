// Opens the board through the C++ layer, writes three registers and reads
// them back, then sets SPI register 5 to 1 and reads it twice with the
// checked read. Exit 0 when the registers read back as written and the SPI
// reads give 1, 1 (or, with --second-spi-read-fails, as when the simulator is
// told to fail that exchange: BRELDRAVO_SIM_FAIL_EXCHANGE=9, 1 then a failure).
#include <BrelDravo.hpp>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// "0x00000001" or "failed".
void printSpiReading(const char* what, const std::optional<std::uint32_t>& reading) {
    if (reading)
        std::printf("%s: 0x%08x\n", what, static_cast<unsigned>(*reading));
    else
        std::printf("%s: failed\n", what);
}

}  // namespace

int main(int argc, char** argv) {
    const bool secondSpiReadFails =
        argc > 1 && std::strcmp(argv[1], "--second-spi-read-fails") == 0;
    std::optional<breldravo::Connection> board = breldravo::Connection::open();
    if (!board) {
        std::printf("\nno board\n");
        return 1;
    }
    const std::array<std::uint8_t, 3> written = {0x12, 0x34, 0x56};
    std::array<std::uint8_t, 3> read = {};
    if (!board->writeI2C(0x10, written) || !board->readI2C(0x10, read)) {
        std::printf("a transfer failed\n");
        return 1;
    }
    std::printf("registers 0x10..0x12: %02x %02x %02x\n", read[0], read[1], read[2]);
    std::printf("fnBrelDravo() = %d\n", fnBrelDravo());

    // SPI write word: data in bits 16-31, register in bits 4-15.
    if (!board->writeSpi(0x00010000u | (5u << 4))) {
        std::printf("the SPI write failed\n");
        return 1;
    }
    const std::optional<std::uint32_t> first = board->readSpiChecked(5);
    const std::optional<std::uint32_t> second = board->readSpiChecked(5);
    printSpiReading("SPI register 5", first);
    printSpiReading("SPI register 5 again", second);
    const bool spiAsExpected = first == std::optional<std::uint32_t>(1) &&
                               (secondSpiReadFails ? !second : second == first);
    return read == written && spiAsExpected ? 0 : 1;
}
