// Opens the board through the C++ layer, writes three registers and reads
// them back. Exit 0 when they read back as written.
#include <BrelDravo.hpp>

#include <array>
#include <cstdint>
#include <cstdio>

int main() {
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
    return read == written ? 0 : 1;
}
