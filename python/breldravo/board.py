"""Board: the evaluation board through the BrelDravo library."""

from __future__ import annotations

import array
import ctypes
import logging
import os
import threading
import warnings
from types import TracebackType
from typing import TYPE_CHECKING, Optional, Type

from . import _checks, _last_error
from ._checks import SPACE, ByteData, PathText, WordData
from ._library import WINDOWS, library
from ._stdout import device_path_in, run_passing_output_through, signals_deferred
from .errors import (
    AmbiguousResultWarning,
    BoardError,
    NoBoardError,
    RunInterrupted,
    TargetNotAnsweringError,
)

if TYPE_CHECKING:
    from .target import Target

# The library's defaults: the device address at load, the hardware address
# that every open sets.
DEFAULT_DEVICE_ADDRESS = 0x03
DEFAULT_HARDWARE_ADDRESS = 0xA0

# A run of more items than this goes to the library as several calls of at
# most this many (about 64 ms of exchanges on a real board), so that Ctrl-C
# is honoured between them. A byte run makes exactly the exchanges of one
# call; a word run repeats its word setup once per call.
RUN_CHUNK = 512

# DEBUG records of every library call, with arguments and outcome.
log = logging.getLogger("breldravo")
_DEBUG = logging.DEBUG

# The library keeps one connection per process and its calls must not
# overlap; ctypes lets other threads run during a call, so every call into
# the library holds this lock. Reentrant: a signal handler, or a logging
# handler, may use the board while a call of the same thread is under way.
_calls = threading.RLock()
# Counts opens, so that a Board knows whether it still holds the connection.
_open_generation = 0
# Counts operations begun, so that an operation can tell that another one
# ran nested in it (in a signal or logging handler) and name its target again.
_operations = 0
# The address word the library's addresses hold, and the one whose device
# the board last heard of (what a byte write goes to); None when unknown.
_applied: Optional[int] = None
_heard: Optional[int] = None
# Read runs are filled into arrays made from these.
_NO_BYTE = array.array("B", [0])
_NO_WORD = array.array("H", [0])


def _plural(count: int, unit: str) -> str:
    return f"{count} {unit}" if count == 1 else f"{count} {unit}s"


def _run_note(count: int, done: int = 0, failed_call: int = 0) -> str:
    """What is known of a failed run of count items: done went through in
    earlier calls, and fewer than failed_call (all, if 0) of the failing call."""
    if count == 1:
        return ""
    if not failed_call or failed_call == count:
        return f" (fewer than {count} went through; the library does not say how many)"
    if not done:
        return f" (fewer than {failed_call} of {count} went through; the library does not say how many)"
    return (
        f" ({done} of {count} went through, and fewer than {failed_call} of the failing "
        "call's; the library does not say how many)"
    )


def _log_call(call: str, arguments: str, outcome: str) -> None:
    log.debug("%s(%s) -> %s", call, arguments, outcome)


class Board:
    """The evaluation board: a context manager that opens it on entry and
    closes it on exit, also when the block raises.

    The library keeps one board connection per process: opening a Board
    closes the connection of any other. Transfers use the I2C address word
    (hardware address << 8 | device address) chosen with set_address();
    the defaults are hardware address 0xa0 and device address 0x03.
    target() gives a handle that always addresses one target.
    """

    # The library, from the first open on.
    _lib: ctypes.CDLL

    def __init__(self) -> None:
        """A Board that is not open yet (use ``with Board() as board`` or open())."""
        self._generation = 0
        self._device = DEFAULT_DEVICE_ADDRESS
        self._hardware = DEFAULT_HARDWARE_ADDRESS
        self._device_path: Optional[str] = None

    def __repr__(self) -> str:
        """<breldravo.Board open \\\\?\\usb#... target 0xa003>, or closed."""
        state = "open" if self.is_open else "closed"
        path = f" {self._device_path}" if self.is_open and self._device_path else ""
        return f"<breldravo.Board {state}{path} target 0x{self.address_word:04x}>"

    # --- connection ------------------------------------------------------

    def __enter__(self) -> Board:
        """Opens the board (see open()) and returns this Board."""
        self.open()
        return self

    def __exit__(
        self,
        exc_type: Optional[Type[BaseException]],
        exc: Optional[BaseException],
        traceback: Optional[TracebackType],
    ) -> None:
        """Closes the board (see close()), also when the block raised; the exception goes on."""
        self.close()

    def open(self) -> None:
        """Opens the first board found (Dravo_OpenUsbDevice), closing any open one.

        The library's connection lines go to stdout as it prints them.
        Raises NoBoardError when no board opened. Signals that arrive during
        the open are handled once it is done.
        """
        global _open_generation, _applied, _heard
        lib = library()
        with _calls, signals_deferred():
            result, printed = run_passing_output_through(lib.Dravo_OpenUsbDevice)
            _open_generation += 1  # an open board was closed either way
            _heard = None
            if result != 0:
                self._generation = 0
                self._device_path = None
                said = ""
                if printed:
                    last = printed.rstrip(b"\r\n").rsplit(b"\n", 1)[-1]
                    said = f"; the library said: {last.decode(errors='replace')}"
                if log.isEnabledFor(_DEBUG):
                    _log_call("Dravo_OpenUsbDevice", "", f"failed ({result})")
                raise NoBoardError(
                    "no board opened (Dravo_OpenUsbDevice failed)" + said
                    + "; check that the board is plugged in and powered and that its driver "
                    "is installed",
                    "Dravo_OpenUsbDevice",
                )
            self._generation = _open_generation
            self._lib = lib
            self._device_path = device_path_in(printed)
            # The open set the hardware address back to 0xa0; the library
            # keeps the device address of earlier Boards: apply this Board's.
            _applied = self.address_word
            lib.Dravo_SetI2CDeviceAddress(self._hardware, self._device)
            if log.isEnabledFor(_DEBUG):
                _log_call("Dravo_OpenUsbDevice", "", f"ok {self._device_path or ''}".rstrip())

    def close(self) -> None:
        """Closes the board (Dravo_CloseUsbDevice) if this Board holds it; else does nothing."""
        global _heard
        with _calls:
            if self.is_open:
                library().Dravo_CloseUsbDevice()
                _heard = None
                if log.isEnabledFor(_DEBUG):
                    _log_call("Dravo_CloseUsbDevice", "", "ok")
            self._generation = 0
            self._device_path = None

    @property
    def is_open(self) -> bool:
        """True while this Board holds the process's board connection."""
        return self._generation != 0 and self._generation == _open_generation

    @property
    def device_path(self) -> Optional[str]:
        """The opened board's device path, from the library's "DeviceName = (...)"
        line; None when closed, on Windows, or when the line could not be read
        reliably."""
        return self._device_path if self.is_open else None

    def _no_board(self, call: str) -> NoBoardError:
        if self._generation != 0:
            reason = "another Board opened the board since"
        else:
            reason = "this Board is not open (use 'with Board() as board' or open())"
        return NoBoardError(f"{call}: no board open: {reason}", call)

    def _ready(self, call: str, hardware: int, device: int, name_target: bool = False) -> ctypes.CDLL:
        """The library, ready for call to the target hardware << 8 | device.

        Raises NoBoardError unless this Board holds the board. Applies the
        target's addresses if the library holds others, and, with name_target
        (for byte writes), names its device to the board with a word setup that
        writes no register unless the board last heard of it. Done again if a
        nested operation ran meanwhile, so that the caller's library call,
        made right after, goes to its target."""
        global _operations, _applied, _heard
        if not self._generation or self._generation != _open_generation:
            raise self._no_board(call)
        lib = self._lib
        _operations += 1
        word = hardware << 8 | device
        if _heard != word:
            # This call makes the board hear of word's device, or of none.
            _heard = None
        while True:
            begun = _operations
            if _applied != word:
                _applied = word
                lib.Dravo_SetI2CDeviceAddress(hardware, device)
            if name_target and _heard != word:
                _heard = None
                failed = lib.Dravo_WriteI2CWord(0, 0, None)
                if log.isEnabledFor(_DEBUG):
                    _log_call("Dravo_WriteI2CWord", f"0x0000, [] (names 0x{word:04x})", "failed" if failed else "ok")
                if failed:
                    raise TargetNotAnsweringError(
                        f"Dravo_WriteI2CWord failed naming I2C target 0x{word:04x} "
                        "(a word setup) before the byte writes; nothing written; check that a "
                        "target answers at that address word",
                        "Dravo_WriteI2CWord",
                        address_word=word,
                        done=0,
                    )
                if _operations == begun:
                    _heard = word
            if _operations == begun:
                return lib
            # Another operation ran in between: apply and name everything again.
            _applied = _heard = None

    # --- I2C addresses -----------------------------------------------------

    @property
    def device_address(self) -> int:
        """The I2C device address of transfers (0x03 until set)."""
        return self._device

    @property
    def hardware_address(self) -> int:
        """The I2C hardware address of transfers (0xa0 until set)."""
        return self._hardware

    @property
    def address_word(self) -> int:
        """The I2C address word of transfers: hardware address << 8 | device address."""
        return self._hardware << 8 | self._device

    def set_address(self, device: int, hardware: Optional[int] = None) -> None:
        """Chooses the I2C target: device address 0 to 0xff and, if given, hardware
        address 0 to 0xff (Dravo_SetI2CDeviceAddress). Sends nothing; kept across opens."""
        global _applied
        device = _checks.in_range("device", device, 0, 0xFF)
        if hardware is not None:
            hardware = _checks.in_range("hardware", hardware, 0, 0xFF)
        with _calls:
            self._device = device
            if hardware is not None:
                self._hardware = hardware
            if self.is_open:
                _applied = self.address_word
                library().Dravo_SetI2CDeviceAddress(self._hardware, self._device)

    def target(self, device: int, hardware: Optional[int] = None) -> Target:
        """A handle on the I2C target at device address device (0 to 0xff) and
        hardware address hardware (0 to 0xff; by default this Board's): its
        read/write/read_words/write_words always address that target, whatever
        set_address() chose. It works while this Board is open."""
        from .target import Target

        device = _checks.in_range("device", device, 0, 0xFF)
        hardware = self._hardware if hardware is None else _checks.in_range("hardware", hardware, 0, 0xFF)
        return Target(self, hardware, device)

    def send_hardware_address(self) -> None:
        """Sends the hardware address to the board (Dravo_SetI2CHWAddress)."""
        with _calls:
            lib = self._ready("Dravo_SetI2CHWAddress", self._hardware, self._device)
            failed = lib.Dravo_SetI2CHWAddress()
            if log.isEnabledFor(_DEBUG):
                _log_call("Dravo_SetI2CHWAddress", "", "failed" if failed else "ok")
            if failed:
                raise BoardError(
                    f"Dravo_SetI2CHWAddress failed sending hardware address 0x{self._hardware:02x}",
                    "Dravo_SetI2CHWAddress",
                    address_word=self.address_word,
                )

    # --- I2C registers -----------------------------------------------------

    @staticmethod
    def _i2c_failed(
        call: str, doing: str, count: int, unit: str, first: int, word: int,
        done: int = 0, failed_call: int = 0, values: Optional[object] = None,
    ) -> TargetNotAnsweringError:
        return TargetNotAnsweringError(
            f"{call} failed {doing} {_plural(count, unit)} from 0x{first:04x} of I2C target "
            f"0x{word:04x}{_run_note(count, done, failed_call)}; check that a target answers "
            "at that address word",
            call,
            register=first,
            count=count,
            address_word=word,
            done=done,
            values=values,  # type: ignore[arg-type]
        )

    # A run's common case (ints within range, bytes, a list of words) is
    # checked inline; anything else goes to _checks, which gives the exact
    # error. The open board, addresses and naming are _ready()'s, for every call.

    def read(self, reg: int, count: int = 1) -> bytes:
        """Reads count byte registers from reg on (reg 0 to 0xffff, count 1 to
        0x10000 - reg): one library call (Dravo_ReadI2C) for up to RUN_CHUNK, else
        one per RUN_CHUNK registers."""
        if not (type(reg) is int and type(count) is int and 0 <= reg and 1 <= count <= SPACE - reg):
            reg, count = _checks.run("reg", reg, "count", count)
        return self._read_bytes(self._hardware, self._device, reg, count)

    def _read_bytes(self, hardware: int, device: int, reg: int, count: int) -> bytes:
        data = _NO_BYTE * count
        if count > RUN_CHUNK:
            self._run("Dravo_ReadI2C", hardware, device, reg, count, data, False)
            return data.tobytes()
        with _calls:
            failed = self._ready("Dravo_ReadI2C", hardware, device).Dravo_ReadI2C(
                reg, count, data.buffer_info()[0]
            )
            if log.isEnabledFor(_DEBUG):
                _log_call("Dravo_ReadI2C", f"0x{reg:04x}, {count}", "failed" if failed else data.tobytes().hex())
        if failed:
            raise self._i2c_failed(
                "Dravo_ReadI2C", "reading", count, "byte register", reg, hardware << 8 | device,
                values=b"",
            )
        return data.tobytes()

    def write(self, reg: int, data: ByteData) -> None:
        """Writes data (bytes or ints 0 to 0xff; 1 to 0x10000 - reg of them) to the
        byte registers from reg on: one library call (Dravo_WriteI2C) for up to
        RUN_CHUNK bytes, else one per RUN_CHUNK bytes.

        A byte write names no device, so the board writes the target it last
        heard of; unless that is the chosen one (after an open, set_address(),
        detect() or a transfer to another target), the write names it first with
        a word setup that writes no register (Dravo_WriteI2CWord with no words)."""
        if type(data) is bytes and type(reg) is int and 0 <= reg and 1 <= len(data) <= SPACE - reg:
            raw = data
        else:
            reg = _checks.in_range("reg", reg, 0, 0xFFFF)
            raw = _checks.byte_data("data", data, reg, "reg")
        self._write_bytes(self._hardware, self._device, reg, raw)

    def _write_bytes(self, hardware: int, device: int, reg: int, raw: bytes) -> None:
        if len(raw) > RUN_CHUNK:
            self._run("Dravo_WriteI2C", hardware, device, reg, len(raw), raw, False)
            return
        with _calls:
            failed = self._ready("Dravo_WriteI2C", hardware, device, True).Dravo_WriteI2C(reg, len(raw), raw)
            if log.isEnabledFor(_DEBUG):
                _log_call("Dravo_WriteI2C", f"0x{reg:04x}, {raw.hex()}", "failed" if failed else "ok")
        if failed:
            raise self._i2c_failed(
                "Dravo_WriteI2C", "writing", len(raw), "byte register", reg, hardware << 8 | device
            )

    def read_words(self, reg: int, count: int = 1) -> list[int]:
        """Reads count 16-bit registers from reg on (reg 0 to 0xffff, count 1 to
        0x10000 - reg): one library call (Dravo_ReadI2CWord) for up to RUN_CHUNK,
        else one per RUN_CHUNK registers, each with its word setup."""
        if not (type(reg) is int and type(count) is int and 0 <= reg and 1 <= count <= SPACE - reg):
            reg, count = _checks.run("reg", reg, "count", count)
        return self._read_words(self._hardware, self._device, reg, count)

    def _read_words(self, hardware: int, device: int, reg: int, count: int) -> list[int]:
        words = _NO_WORD * count
        if count > RUN_CHUNK:
            self._run("Dravo_ReadI2CWord", hardware, device, reg, count, words, True)
            return words.tolist()
        with _calls:
            failed = self._ready("Dravo_ReadI2CWord", hardware, device).Dravo_ReadI2CWord(
                reg, count, words.buffer_info()[0]
            )
            if log.isEnabledFor(_DEBUG):
                _log_call("Dravo_ReadI2CWord", f"0x{reg:04x}, {count}", "failed" if failed else str(words.tolist()))
        if failed:
            raise self._i2c_failed(
                "Dravo_ReadI2CWord", "reading", count, "word register", reg, hardware << 8 | device,
                values=[],
            )
        return words.tolist()

    def write_words(self, reg: int, words: WordData) -> None:
        """Writes words (ints 0 to 0xffff; 1 to 0x10000 - reg of them; not bytes) to
        the 16-bit registers from reg on: one library call (Dravo_WriteI2CWord) for
        up to RUN_CHUNK words, else one per RUN_CHUNK words, each with its word setup."""
        packed = _checks.quick_words(words)
        if not (packed and type(reg) is int and 0 <= reg and len(packed) <= SPACE - reg):
            reg = _checks.in_range("reg", reg, 0, 0xFFFF)
            packed = _checks.word_data("words", words, reg, "reg")
        self._write_words(self._hardware, self._device, reg, packed)

    def _write_words(self, hardware: int, device: int, reg: int, packed: "array.array[int]") -> None:
        if len(packed) > RUN_CHUNK:
            self._run("Dravo_WriteI2CWord", hardware, device, reg, len(packed), packed, True)
            return
        with _calls:
            failed = self._ready("Dravo_WriteI2CWord", hardware, device).Dravo_WriteI2CWord(
                reg, len(packed), packed.buffer_info()[0]
            )
            if log.isEnabledFor(_DEBUG):
                _log_call("Dravo_WriteI2CWord", f"0x{reg:04x}, {packed.tolist()}", "failed" if failed else "ok")
        if failed:
            raise self._i2c_failed(
                "Dravo_WriteI2CWord", "writing", len(packed), "word register", reg,
                hardware << 8 | device,
            )

    def _run(
        self, call: str, hardware: int, device: int, first: int, count: int,
        items: "bytes | array.array[int]", words: bool,
    ) -> None:
        """A run of count items from register first on as library calls of at
        most RUN_CHUNK items. A failure raises TargetNotAnsweringError and Ctrl-C
        between the calls RunInterrupted, both with done (the items of the calls
        that went through) and, for a read, values (theirs)."""
        reading = call in ("Dravo_ReadI2C", "Dravo_ReadI2CWord")
        unit = "word register" if words else "byte register"
        size = 2 if words else 1
        if isinstance(items, bytes):
            address: Optional[int] = None
        else:
            address = items.buffer_info()[0]
        done = 0

        def so_far() -> Optional[object]:
            if not reading:
                return None
            assert not isinstance(items, bytes)
            return items[:done].tobytes() if not words else items[:done].tolist()

        try:
            while done < count:
                n = min(RUN_CHUNK, count - done)
                reg = first + done
                with _calls:
                    lib = self._ready(call, hardware, device, call == "Dravo_WriteI2C")
                    function = getattr(lib, call)
                    if address is None:
                        assert isinstance(items, bytes)
                        failed = function(reg, n, items[done : done + n])
                    else:
                        failed = function(reg, n, address + done * size)
                    if log.isEnabledFor(_DEBUG):
                        _log_call(call, f"0x{reg:04x}, {n}", "failed" if failed else "ok")
                if failed:
                    raise self._i2c_failed(
                        call, "reading" if reading else "writing", count, unit, first,
                        hardware << 8 | device, done, n, so_far(),
                    )
                done += n
        except KeyboardInterrupt as interrupt:
            if isinstance(interrupt, RunInterrupted):
                raise
            raise RunInterrupted(
                f"{call} run of {_plural(count, unit)} from 0x{first:04x} interrupted: "
                f"{done} went through",
                call, register=first, count=count, done=done, values=so_far(),  # type: ignore[arg-type]
            ) from interrupt
        except NoBoardError as error:
            error.count, error.done, error.values = count, done, so_far()  # type: ignore[assignment]
            raise

    def dump(self, first: int = 0, last: Optional[int] = None, words: bool = False) -> dict[int, int]:
        """Reads registers first to last (first 0 to 0xffff, last first to 0xffff;
        by default the end of first's block of 256), as read() or read_words() do:
        byte registers, or 16-bit word registers with words=True. Returns {register: value}."""
        first = _checks.in_range("first", first, 0, 0xFFFF)
        last = first | 0xFF if last is None else _checks.in_range("last", last, first, 0xFFFF)
        if not isinstance(words, bool):
            raise TypeError(f"words must be a bool, not {type(words).__name__}")
        count = last - first + 1
        values = self.read_words(first, count) if words else self.read(first, count)
        return {first + i: value for i, value in enumerate(values)}

    def detect(self, first: int = 0x00, last: int = 0xFF) -> list[int]:
        """The device addresses from first to last (0 to 0xff) at which an I2C target
        answers at the current hardware address, each probed with a one-byte read of
        register 0 (Dravo_ReadI2C).

        The library cannot tell a failed exchange from a target that does not
        answer: an address whose probe failed for any reason is left out. The
        chosen device address stays as it was; the next write() names it to the
        board again."""
        global _applied, _heard
        first = _checks.in_range("first", first, 0, 0xFF)
        last = _checks.in_range("last", last, first, 0xFF)
        found: list[int] = []
        byte = _NO_BYTE * 1
        with _calls:
            lib = self._ready("Dravo_ReadI2C", self._hardware, self._device)
            try:
                for device in range(first, last + 1):
                    _applied = _heard = None
                    lib.Dravo_SetI2CDeviceAddress(self._hardware, device)
                    if lib.Dravo_ReadI2C(0, 1, byte.buffer_info()[0]) == 0:
                        found.append(device)
            finally:
                _applied = _heard = None
            if log.isEnabledFor(_DEBUG):
                _log_call("detect", f"0x{first:02x}, 0x{last:02x}", str([hex(d) for d in found]))
        return found

    # --- ports -----------------------------------------------------------------

    def read_port(self, port: int) -> int:
        """Reads the byte (0 to 255) of board port 0 to 0xffff (Dravo_ReadPort)."""
        port = _checks.in_range("port", port, 0, 0xFFFF)
        with _calls:
            value = self._ready("Dravo_ReadPort", self._hardware, self._device).Dravo_ReadPort(port)
            if log.isEnabledFor(_DEBUG):
                _log_call("Dravo_ReadPort", f"0x{port:04x}", "failed" if value < 0 else f"0x{value:02x}")
        if value < 0:
            raise BoardError(
                f"Dravo_ReadPort failed reading port 0x{port:04x}", "Dravo_ReadPort", port=port
            )
        return int(value)

    def write_port(self, port: int, value: int) -> None:
        """Writes the byte value (0 to 0xff) to board port 0 to 0xffff (Dravo_WritePort)."""
        port = _checks.in_range("port", port, 0, 0xFFFF)
        value = _checks.in_range("value", value, 0, 0xFF)
        with _calls:
            failed = self._ready("Dravo_WritePort", self._hardware, self._device).Dravo_WritePort(port, value)
            if log.isEnabledFor(_DEBUG):
                _log_call("Dravo_WritePort", f"0x{port:04x}, 0x{value:02x}", "failed" if failed else "ok")
        if failed:
            raise BoardError(
                f"Dravo_WritePort failed writing 0x{value:02x} to port 0x{port:04x}",
                "Dravo_WritePort",
                port=port,
            )

    # --- the board's word buffer -------------------------------------------------

    def read_buffer(self, index: int, count: int = 1) -> list[int]:
        """Reads count words of the board's buffer from position index on (index 0 to
        0xffff, count 1 to 0x10000 - index): one library call
        (Dravo_Read_Word_FromBuffer) for up to RUN_CHUNK words, else one per RUN_CHUNK."""
        if not (type(index) is int and type(count) is int and 0 <= index and 1 <= count <= SPACE - index):
            index, count = _checks.run("index", index, "count", count)
        words = _NO_WORD * count
        address = words.buffer_info()[0]
        call = "Dravo_Read_Word_FromBuffer"
        done = 0
        try:
            while done < count:
                n = min(RUN_CHUNK, count - done)
                with _calls:
                    failed = self._ready(call, self._hardware, self._device).Dravo_Read_Word_FromBuffer(
                        index + done, n, address + 2 * done
                    )
                    if log.isEnabledFor(_DEBUG):
                        _log_call(call, f"0x{index + done:04x}, {n}", "failed" if failed else "ok")
                if failed:
                    raise BoardError(
                        f"{call} failed reading {_plural(count, 'word')} from buffer position "
                        f"0x{index:04x}{_run_note(count, done, n)}",
                        call, index=index, count=count, done=done, values=words[:done].tolist(),
                    )
                done += n
        except KeyboardInterrupt as interrupt:
            raise RunInterrupted(
                f"{call} run of {_plural(count, 'word')} from buffer position 0x{index:04x} "
                f"interrupted: {done} went through",
                call, index=index, count=count, done=done, values=words[:done].tolist(),
            ) from interrupt
        return words.tolist()

    def write_buffer(self, index: int, words: WordData) -> None:
        """Writes words (ints 0 to 0xffff; 1 to 0x10000 - index of them; not bytes) into
        the board's buffer from position index on. The library writes one word a call
        (Dravo_Write_Word_ToBuffer), so a failure names its position, and Ctrl-C is
        honoured between words."""
        packed = _checks.quick_words(words)
        if not (packed and type(index) is int and 0 <= index and len(packed) <= SPACE - index):
            index = _checks.in_range("index", index, 0, 0xFFFF)
            packed = _checks.word_data("words", words, index, "index")
        call = "Dravo_Write_Word_ToBuffer"
        done = 0
        try:
            with _calls:
                write_word = self._ready(call, self._hardware, self._device).Dravo_Write_Word_ToBuffer
                debug = log.isEnabledFor(_DEBUG)
                for position, word in enumerate(packed, index):
                    failed = write_word(position, word)
                    if debug:
                        _log_call(call, f"0x{position:04x}, 0x{word:04x}", "failed" if failed else "ok")
                    if failed:
                        raise BoardError(
                            f"{call} failed writing 0x{word:04x} at buffer "
                            f"position 0x{position:04x} ({_plural(done, 'word')} of {len(packed)} "
                            "went through before it)",
                            call, index=position, count=len(packed), done=done,
                        )
                    done += 1
        except KeyboardInterrupt as interrupt:
            raise RunInterrupted(
                f"{call} run of {_plural(len(packed), 'word')} from buffer position 0x{index:04x} "
                f"interrupted: {done} went through",
                call, index=index, count=len(packed), done=done,
            ) from interrupt

    def _move(self, call: str, doing: str, reg: int, count: int) -> None:
        reg = _checks.in_range("reg", reg, 0, 0xFF)
        count = _checks.in_range("count", count, 1, 256, hexadecimal=False)
        with _calls:
            move = getattr(self._ready(call, self._hardware, self._device), call)
            # The move's index: the first register above the count (256 as 0).
            failed = move(reg, count & 0xFF)
            if log.isEnabledFor(_DEBUG):
                _log_call(call, f"0x{reg:02x}, {count}", "failed" if failed else "ok")
            if failed:
                raise TargetNotAnsweringError(
                    f"{call} failed {doing} {_plural(count, 'byte register')} from 0x{reg:02x} "
                    f"of I2C target 0x{self.address_word:04x}; check that a target answers at "
                    "that address word",
                    call, register=reg, count=count, address_word=self.address_word,
                )

    def buffer_to_i2c(self, reg: int, count: int) -> None:
        """Has the board write count (1 to 256) byte registers from reg (0 to 0xff) on
        with the low bytes of buffer words 0, 1, ... (Dravo_Write_I2C_FromBuffer)."""
        self._move("Dravo_Write_I2C_FromBuffer", "writing", reg, count)

    def buffer_from_i2c(self, reg: int, count: int) -> None:
        """Has the board read count (1 to 256) byte registers from reg (0 to 0xff) on
        into buffer words 0, 1, ... (Dravo_Read_I2C_ToBuffer)."""
        self._move("Dravo_Read_I2C_ToBuffer", "reading", reg, count)

    # --- SPI -------------------------------------------------------------------------

    def spi_write(self, dword: int) -> None:
        """Sends the 32-bit word dword (0 to 0xffffffff) over SPI (Dravo_Write_SPI_DWORD)."""
        dword = _checks.in_range("dword", dword, 0, 0xFFFFFFFF)
        with _calls:
            failed = self._ready("Dravo_Write_SPI_DWORD", self._hardware, self._device).Dravo_Write_SPI_DWORD(dword)
            if log.isEnabledFor(_DEBUG):
                _log_call("Dravo_Write_SPI_DWORD", f"0x{dword:08x}", "failed" if failed else "ok")
        if failed:
            raise BoardError(
                f"Dravo_Write_SPI_DWORD failed sending 0x{dword:08x}", "Dravo_Write_SPI_DWORD"
            )

    def spi_read(self, reg: int) -> int:
        """Reads SPI register reg (0 to 0xfff) and returns its 32-bit value
        (Dravo_Read_SPI_DWORD); raises BoardError when the read failed.

        The library answers 1 also when the read failed; the platform's
        last-error code, cleared before the call and set by a failed exchange,
        tells the two apart. Where the loaded library offers no last-error
        code to read, a 1 comes with an AmbiguousResultWarning instead."""
        reg = _checks.in_range("reg", reg, 0, 0xFFF)
        with _calls:
            lib = self._ready("Dravo_Read_SPI_DWORD", self._hardware, self._device)
            last_error = _last_error.of(lib)
            if last_error is not None:
                last_error.clear()
            value = lib.Dravo_Read_SPI_DWORD(reg) & 0xFFFFFFFF
            error = last_error.get() if value == 1 and last_error is not None else 0
            if log.isEnabledFor(_DEBUG):
                _log_call("Dravo_Read_SPI_DWORD", f"0x{reg:03x}", f"failed (error {error})" if error else f"0x{value:08x}")
        if value == 1:
            if error:
                raise BoardError(
                    f"Dravo_Read_SPI_DWORD failed reading SPI register 0x{reg:03x} (error {error})",
                    "Dravo_Read_SPI_DWORD",
                    register=reg,
                )
            if last_error is None:
                warnings.warn(
                    AmbiguousResultWarning(
                        f"Dravo_Read_SPI_DWORD answered 1 for SPI register 0x{reg:03x}: 1 is also "
                        "its failure result, and this library offers no last-error code to tell"
                    ),
                    stacklevel=2,
                )
        return int(value)

    # --- driver installation (no board needed) ------------------------------------------

    @staticmethod
    def _install(call: str, base_dir: PathText, inf_name: str, gave_up: Optional[str] = None) -> None:
        """Runs the install call on base_dir\\Driver\\inf_name; on failure raises
        BoardError with gave_up, or else naming the INF that failed."""
        encoded = _checks.base_dir("base_dir", base_dir, inf_name, "mbcs" if WINDOWS else None)
        lib = library()
        with _calls:
            failed = getattr(lib, call)(encoded)
        if failed:
            inf_path = os.fspath(base_dir) + "\\Driver\\" + inf_name
            raise BoardError(
                gave_up
                or f"{call} failed installing {inf_path} (the library showed the error in a message box)",
                call,
            )
        if log.isEnabledFor(_DEBUG):
            _log_call(call, repr(os.fspath(base_dir)), "ok")

    @staticmethod
    def force_install(base_dir: PathText) -> None:
        """Installs the board driver base_dir\\Driver\\BrelDravo.inf, always
        (Dravo_ForceInstall). base_dir is used as given. Needs no board; callable
        as Board.force_install(...). On failure the library shows an error box."""
        Board._install("Dravo_ForceInstall", base_dir, "BrelDravo.inf")

    @staticmethod
    def install(base_dir: PathText) -> None:
        """Installs the board driver base_dir\\Driver\\BrelDravo.inf only if the system
        knows no interface of the board's class (Dravo_Install). It cannot tell
        whether it installed; a failed installation shows an error box. Raises
        BoardError only when the library gave up its scan, nothing installed."""
        Board._install(
            "Dravo_Install", base_dir, "BrelDravo.inf",
            "Dravo_Install gave up scanning for the board's interfaces; nothing was installed",
        )

    @staticmethod
    def install_loader_driver(base_dir: PathText) -> None:
        """Installs the firmware-loader driver base_dir\\Driver\\Tarnel.inf
        (Dravo_Install_brel_driver); the library then shows the next steps (reset or
        reconnect the board, download its firmware) in a box."""
        Board._install("Dravo_Install_brel_driver", base_dir, "Tarnel.inf")
