// A host program on BrelDravo.hpp: opens the board, reads two word
// registers of the I2C target (0xA003 after the open), writes two byte
// registers and reads them back. Exit code 0 when all of that worked, 1 when
// no board opened, 2 when a transfer failed.
#include <cstdint>
#include <cstdio>

#include "BrelDravo.hpp"

int main() {
    std::optional<breldravo::Connection> board = breldravo::Connection::open();
    if (!board) {
        std::printf("\nno board opened\n");  // the library's failure line has no line end
        return 1;
    }

    std::uint16_t words[2] = {};
    if (!board->readI2CWords(0x00, words)) return 2;
    std::printf("word registers 0x00, 0x01: 0x%04x 0x%04x\n", words[0], words[1]);

    // The word read named the target, which the byte write then goes to.
    const std::uint8_t written[] = {0x12, 0x34};
    std::uint8_t read[2] = {};
    if (!board->writeI2C(0x10, written) || !board->readI2C(0x10, read)) return 2;
    std::printf("byte registers 0x10, 0x11: 0x%02x 0x%02x\n", read[0], read[1]);
    return 0;
}
