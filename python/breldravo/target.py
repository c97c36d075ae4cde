"""Target: one I2C target of an open Board, addressed by every call."""

from __future__ import annotations

import time
from typing import TYPE_CHECKING, Optional

from . import _checks
from ._checks import SPACE, ByteData, WordData
from .errors import TargetNotAnsweringError

if TYPE_CHECKING:
    from .board import Board


class PollTimeout(TimeoutError):
    """poll() saw no wanted value, or poll_ack() no acknowledged read, within
    its bounds; ``last`` holds the last value read (None when no read answered)."""

    def __init__(self, message: str, last: Optional[int]) -> None:
        super().__init__(message)
        self.last = last

    def __reduce__(self) -> tuple[object, ...]:
        return (type(self), (str(self), self.last))


# How long poll() and poll_ack() go on when given no bound.
DEFAULT_POLL_TIMEOUT = 1.0


def _seconds(name: str, seconds: object) -> float:
    if not isinstance(seconds, (int, float)) or isinstance(seconds, bool):
        raise TypeError(f"{name} must be a number of seconds, not {type(seconds).__name__}")
    if not seconds >= 0:
        raise ValueError(f"{name} must be 0 or more seconds, got {seconds}")
    return seconds


class _Bounds:
    """When a poll gives up: after timeout seconds, after a number of reads, or
    at the first of both; with neither, after DEFAULT_POLL_TIMEOUT seconds."""

    def __init__(self, timeout: Optional[float], interval: float, reads: Optional[int]) -> None:
        if timeout is not None:
            timeout = _seconds("timeout", timeout)
        _seconds("interval", interval)
        if reads is not None:
            reads = _checks.integer("reads", reads)
            if reads < 1:
                raise ValueError(f"reads must be 1 or more, got {reads}")
        elif timeout is None:
            timeout = DEFAULT_POLL_TIMEOUT
        self.timeout = timeout
        self.reads = reads
        self.deadline = None if timeout is None else time.monotonic() + timeout

    def reached(self, made: int) -> bool:
        """Whether a poll that has made that many reads gives up."""
        return made == self.reads or self.deadline is not None and time.monotonic() >= self.deadline

    def __str__(self) -> str:
        """"within 0.5 s", "in 3 reads" or "within 0.5 s or 3 reads"."""
        bounds = [f"within {self.timeout} s"] if self.timeout is not None else []
        if self.reads is not None:
            bounds.append(f"{'' if bounds else 'in '}{self.reads} reads")
        return " or ".join(bounds)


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
        self, reg: int, value: int, mask: int = 0xFF, timeout: Optional[float] = None,
        interval: float = 0.01, reads: Optional[int] = None,
    ) -> int:
        """Reads byte register reg every interval seconds until its bits in mask
        equal value's; returns the byte read.

        It gives up with PollTimeout, naming the last value read, when timeout
        seconds pass without it (by default 1 s) or, with reads given, after
        that many reads (then with no timeout unless one is given: a bound by
        count alone does not depend on the machine's speed). A failed read
        raises TargetNotAnsweringError, as read() does."""
        reg = _checks.in_range("reg", reg, 0, 0xFFFF)
        value = _checks.in_range("value", value, 0, 0xFF)
        mask = _checks.in_range("mask", mask, 0, 0xFF)
        bounds = _Bounds(timeout, interval, reads)
        made = 0
        while True:
            last = self.read(reg)[0]
            made += 1
            if last & mask == value & mask:
                return last
            if bounds.reached(made):
                raise PollTimeout(
                    f"register 0x{reg:04x} of I2C target 0x{self.address_word:04x} did not reach "
                    f"0x{value:02x} (mask 0x{mask:02x}) {bounds}; last read 0x{last:02x}",
                    last,
                )
            time.sleep(interval)

    def poll_ack(
        self, timeout: Optional[float] = None, *, interval: float = 0.0, reads: Optional[int] = None,
        reg: int = 0,
    ) -> int:
        """Polls the target until it acknowledges again, as an EEPROM does once
        the write cycle that a write started is over; returns the number of polls
        made, the one that answered included (1: it answered at once).

        A poll is a one-byte read of byte register reg (0 by default, the
        register detect() probes too); a failed one (TargetNotAnsweringError)
        means the target is still busy. Polls follow each other every interval
        seconds (by default back to back: each is an exchange with the board).
        It gives up with PollTimeout (``last`` None) when timeout seconds pass
        (by default 1 s) or, with reads given, after that many polls, as
        poll() does. write() itself does not wait: call this after it."""
        reg = _checks.in_range("reg", reg, 0, 0xFFFF)
        bounds = _Bounds(timeout, interval, reads)
        made = 0
        while True:
            made += 1
            try:
                self.read(reg)
            except TargetNotAnsweringError:
                if bounds.reached(made):
                    raise PollTimeout(
                        f"I2C target 0x{self.address_word:04x} did not acknowledge a read of "
                        f"register 0x{reg:04x} {bounds} ({made} failed)",
                        None,
                    ) from None
                time.sleep(interval)
            else:
                return made
