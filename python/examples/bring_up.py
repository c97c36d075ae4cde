"""Bring-up check of an evaluation board: finds the I2C targets, checks the
chip's ID, programs a few registers and reads them back, loops a pattern
through the board's buffer, and reads an SPI register.

Run it on the simulated board with the register image of the dravo examples:

    BRELDRAVO_LIBRARY=build/debug/src/libBrelDravo.so \\
    BRELDRAVO_SIM_IMAGE=tools/dravo/example-image.txt python3 python/examples/bring_up.py
"""

import sys

from breldravo import Board, TargetNotAnsweringError

EXPECTED_ID = b"BD"
SETTINGS = {0x08: 0x21, 0x09: 0x0F, 0x0A: 0x80}


def main() -> int:
    with Board() as board:
        print(f"board: {board.device_path}")
        print("I2C targets at hardware address 0xa0:", " ".join(f"0x{a:02x}" for a in board.detect()))

        chip_id = board.read(0x00, 2)
        if chip_id != EXPECTED_ID:
            print(f"unexpected chip ID {chip_id.hex()}", file=sys.stderr)
            return 1
        name = board.read(0x10, 10).rstrip(b"\0").decode()
        print(f"chip ID {chip_id.decode()}, name {name!r}")

        first = min(SETTINGS)
        board.write(first, [SETTINGS[reg] for reg in sorted(SETTINGS)])
        read_back = board.dump(first, max(SETTINGS))
        for reg, value in read_back.items():
            print(f"  register 0x{reg:02x} = 0x{value:02x}", "ok" if value == SETTINGS[reg] else "WRONG")

        print("word registers 0-3:", " ".join(f"{w:04x}" for w in board.read_words(0x00, 4)))

        # A pattern into the buffer, from there into registers 0x40.., and back.
        pattern = [0x5A, 0xA5, 0x3C, 0xC3]
        board.write_buffer(0, pattern)
        board.buffer_to_i2c(0x40, len(pattern))
        print("registers 0x40-0x43 from the buffer:", board.read(0x40, 4).hex(" "))

        board.spi_write(0x12340050)  # SPI register 0x005 := 0x1234
        print(f"SPI register 0x005 = 0x{board.spi_read(0x005):08x}")

        # No target answers at device address 0x51.
        board.set_address(0x51)
        try:
            board.read(0x00)
        except TargetNotAnsweringError as error:
            print(f"device 0x51: {error}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
