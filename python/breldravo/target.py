"""Target: one I2C target of an open Board, addressed by every call."""

from __future__ import annotations

import time
from typing import TYPE_CHECKING

from . import _checks
from ._checks import SPACE, ByteData, WordData

if TYPE_CHECKING:
    from .board import Board


class PollTimeout(TimeoutError):
    """poll() saw no wanted value in time; ``last`` holds the last value read."""

    def __init__(self, message: str, last: int) -> None:
        super().__init__(message)
        self.last = last

    def __reduce__(self) -> tuple[object, ...]:
        return (type(self), (str(self), self.last))


class Target:
    """The I2C target at one address word of a Board (from board.target()).

    Its transfers always address that target: the library's addresses are
    set to it first when they hold another, and its byte writes name it to
    the board first when the board last heard of another device. The
    Board's own set_address() does not change it. Errors are the Board's.
    """

    def __init__(self, board: Board, hardware: int, device: int) -> None:
        """A handle on hardware << 8 | device of board (use board.target())."""
        self._board = board
        self._hardware = hardware
        self._device = device

    def __repr__(self) -> str:
        """<breldravo.Target 0xa050 of <breldravo.Board ...>>."""
        return f"<breldravo.Target 0x{self.address_word:04x} of {self._board!r}>"

    @property
    def board(self) -> Board:
        """The Board this target is reached through."""
        return self._board

    @property
    def address_word(self) -> int:
        """The target's I2C address word: hardware address << 8 | device address."""
        return self._hardware << 8 | self._device

    def read(self, reg: int, count: int = 1) -> bytes:
        """Reads count byte registers from reg on, as Board.read() does."""
        if not (type(reg) is int and type(count) is int and 0 <= reg and 1 <= count <= SPACE - reg):
            reg, count = _checks.run("reg", reg, "count", count)
        return self._board._read_bytes(self._hardware, self._device, reg, count)

    def write(self, reg: int, data: ByteData) -> None:
        """Writes data to the byte registers from reg on, as Board.write() does."""
        if type(data) is bytes and type(reg) is int and 0 <= reg and 1 <= len(data) <= SPACE - reg:
            raw = data
        else:
            reg = _checks.in_range("reg", reg, 0, 0xFFFF)
            raw = _checks.byte_data("data", data, reg, "reg")
        self._board._write_bytes(self._hardware, self._device, reg, raw)

    def read_words(self, reg: int, count: int = 1) -> list[int]:
        """Reads count 16-bit registers from reg on, as Board.read_words() does."""
        if not (type(reg) is int and type(count) is int and 0 <= reg and 1 <= count <= SPACE - reg):
            reg, count = _checks.run("reg", reg, "count", count)
        return self._board._read_words(self._hardware, self._device, reg, count)

    def write_words(self, reg: int, words: WordData) -> None:
        """Writes words to the 16-bit registers from reg on, as Board.write_words() does."""
        packed = _checks.quick_words(words)
        if not (packed and type(reg) is int and 0 <= reg and len(packed) <= SPACE - reg):
            reg = _checks.in_range("reg", reg, 0, 0xFFFF)
            packed = _checks.word_data("words", words, reg, "reg")
        self._board._write_words(self._hardware, self._device, reg, packed)

    def update(self, reg: int, mask: int, value: int) -> int:
        """Read-modify-write of byte register reg: the bits in mask (0 to 0xff)
        become those of value (0 to 0xff), the others stay. Returns the new byte;
        writes only when it differs from the old one."""
        reg = _checks.in_range("reg", reg, 0, 0xFFFF)
        mask = _checks.in_range("mask", mask, 0, 0xFF)
        value = _checks.in_range("value", value, 0, 0xFF)
        from .board import _calls

        with _calls:  # no other thread's transfer between the read and the write
            old = self.read(reg)[0]
            new = (old & ~mask | value & mask) & 0xFF
            if new != old:
                self.write(reg, bytes([new]))
        return new

    def poll(
        self, reg: int, value: int, mask: int = 0xFF, timeout: float = 1.0, interval: float = 0.01
    ) -> int:
        """Reads byte register reg every interval seconds until its bits in mask
        equal value's; returns the byte read. Raises PollTimeout, naming the last
        value read, when timeout seconds pass without it."""
        reg = _checks.in_range("reg", reg, 0, 0xFFFF)
        value = _checks.in_range("value", value, 0, 0xFF)
        mask = _checks.in_range("mask", mask, 0, 0xFF)
        for name, seconds in (("timeout", timeout), ("interval", interval)):
            if not isinstance(seconds, (int, float)) or isinstance(seconds, bool):
                raise TypeError(f"{name} must be a number of seconds, not {type(seconds).__name__}")
            if not seconds >= 0:
                raise ValueError(f"{name} must be 0 or more seconds, got {seconds}")
        deadline = time.monotonic() + timeout
        while True:
            last = self.read(reg)[0]
            if last & mask == value & mask:
                return last
            if time.monotonic() >= deadline:
                raise PollTimeout(
                    f"register 0x{reg:04x} of I2C target 0x{self.address_word:04x} did not reach "
                    f"0x{value:02x} (mask 0x{mask:02x}) within {timeout} s; last read 0x{last:02x}",
                    last,
                )
            time.sleep(interval)
