"""Board: the evaluation board through the BrelDravo library."""

from __future__ import annotations

import array
import ctypes
import os
import threading
import warnings
from types import TracebackType
from typing import Optional, Type

from . import _checks
from ._checks import SPACE, ByteData, PathText, WordData
from ._library import WINDOWS, library
from ._stdout import device_path_in, run_passing_output_through
from .errors import AmbiguousResultWarning, BoardError, NoBoardError, TargetNotAnsweringError

# The library's defaults: the device address at load, the hardware address
# that every open sets.
DEFAULT_DEVICE_ADDRESS = 0x03
DEFAULT_HARDWARE_ADDRESS = 0xA0

# The library keeps one connection per process and its calls must not
# overlap; ctypes lets other threads run during a call, so every call into
# the library holds this lock.
_calls = threading.Lock()
# Counts opens, so that a Board knows whether it still holds the connection.
_open_generation = 0
# Read runs are filled into arrays made from these.
_NO_BYTE = array.array("B", [0])
_NO_WORD = array.array("H", [0])


def _plural(count: int, unit: str) -> str:
    return f"{count} {unit}" if count == 1 else f"{count} {unit}s"


def _run_note(count: int) -> str:
    """What is known of a failed run of count items made in one library call."""
    if count == 1:
        return ""
    return f" (fewer than {count} went through; the library does not say how many)"


class Board:
    """The evaluation board: a context manager that opens it on entry and
    closes it on exit, also when the block raises.

    The library keeps one board connection per process: opening a Board
    closes the connection of any other. Transfers use the I2C address word
    (hardware address << 8 | device address) chosen with set_address();
    the defaults are hardware address 0xa0 and device address 0x03.
    """

    # The library, from the first open on.
    _lib: ctypes.CDLL

    def __init__(self) -> None:
        """A Board that is not open yet (use ``with Board() as board`` or open())."""
        self._generation = 0
        self._device = DEFAULT_DEVICE_ADDRESS
        self._hardware = DEFAULT_HARDWARE_ADDRESS
        self._device_path: Optional[str] = None
        # A byte write carries no device address: the board writes the
        # target it last heard of. True once a word setup has named the
        # chosen target since the open or the last change of address.
        self._target_named = False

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
        Raises NoBoardError when no board opened.
        """
        global _open_generation
        lib = library()
        with _calls:
            result, printed = run_passing_output_through(lib.Dravo_OpenUsbDevice)
            _open_generation += 1  # an open board was closed either way
            if result != 0:
                self._generation = 0
                self._device_path = None
                said = ""
                if printed:
                    last = printed.rstrip(b"\r\n").rsplit(b"\n", 1)[-1]
                    said = f"; the library said: {last.decode(errors='replace')}"
                raise NoBoardError(
                    "no board opened (Dravo_OpenUsbDevice failed)" + said
                    + "; check that the board is plugged in and powered and that its driver "
                    "is installed",
                    "Dravo_OpenUsbDevice",
                )
            self._generation = _open_generation
            self._lib = lib
            self._target_named = False
            self._device_path = device_path_in(printed)
            # The open set the hardware address back to 0xa0; the library
            # keeps the device address of earlier Boards: apply this Board's.
            lib.Dravo_SetI2CDeviceAddress(self._hardware, self._device)

    def close(self) -> None:
        """Closes the board (Dravo_CloseUsbDevice) if this Board holds it; else does nothing."""
        with _calls:
            if self.is_open:
                library().Dravo_CloseUsbDevice()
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

    def _library(self, call: str) -> ctypes.CDLL:
        """The library, for a call that needs this Board open."""
        if not self._generation or self._generation != _open_generation:
            raise self._no_board(call)
        return self._lib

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
        device = _checks.in_range("device", device, 0, 0xFF)
        if hardware is not None:
            hardware = _checks.in_range("hardware", hardware, 0, 0xFF)
        with _calls:
            self._device = device
            if hardware is not None:
                self._hardware = hardware
            self._target_named = False
            if self.is_open:
                library().Dravo_SetI2CDeviceAddress(self._hardware, self._device)

    def send_hardware_address(self) -> None:
        """Sends the hardware address to the board (Dravo_SetI2CHWAddress)."""
        with _calls:
            lib = self._library("Dravo_SetI2CHWAddress")
            if lib.Dravo_SetI2CHWAddress() != 0:
                raise BoardError(
                    f"Dravo_SetI2CHWAddress failed sending hardware address 0x{self._hardware:02x}",
                    "Dravo_SetI2CHWAddress",
                )

    # --- I2C registers -----------------------------------------------------

    def _i2c_failed(self, call: str, doing: str, count: int, unit: str, first: int) -> TargetNotAnsweringError:
        return TargetNotAnsweringError(
            f"{call} failed {doing} {_plural(count, unit)} from 0x{first:04x} of I2C target "
            f"0x{self.address_word:04x}{_run_note(count)}; check that a target answers at that "
            "address word",
            call,
        )

    # The run methods check the common case (ints within range, bytes, a list
    # of words) and the open board inline and leave everything else to _checks
    # and _no_board, which give the exact error: a call with few items costs
    # little more than the library's (calling _library() here adds 20 to 80 ns).

    def read(self, reg: int, count: int = 1) -> bytes:
        """Reads count byte registers from reg on (reg 0 to 0xffff, count 1 to
        0x10000 - reg), in one library call (Dravo_ReadI2C)."""
        if not (type(reg) is int and type(count) is int and 0 <= reg and 1 <= count <= SPACE - reg):
            reg, count = _checks.run("reg", reg, "count", count)
        data = _NO_BYTE * count
        with _calls:
            if not self._generation or self._generation != _open_generation:
                raise self._no_board("Dravo_ReadI2C")
            failed = self._lib.Dravo_ReadI2C(reg, count, data.buffer_info()[0])
        if failed:
            raise self._i2c_failed("Dravo_ReadI2C", "reading", count, "byte register", reg)
        return data.tobytes()

    def write(self, reg: int, data: ByteData) -> None:
        """Writes data (bytes or ints 0 to 0xff; 1 to 0x10000 - reg of them) to the
        byte registers from reg on, in one library call (Dravo_WriteI2C).

        A byte write names no device, so the board writes the target it last
        heard of; the first write after an open or set_address() names the
        chosen one first with a word setup that writes no register
        (Dravo_WriteI2CWord with no words)."""
        if type(data) is bytes and type(reg) is int and 0 <= reg and 1 <= len(data) <= SPACE - reg:
            raw = data
        else:
            reg = _checks.in_range("reg", reg, 0, 0xFFFF)
            raw = _checks.byte_data("data", data, reg, "reg")
        with _calls:
            if not self._generation or self._generation != _open_generation:
                raise self._no_board("Dravo_WriteI2C")
            if not self._target_named:
                if self._lib.Dravo_WriteI2CWord(0, 0, None):
                    raise TargetNotAnsweringError(
                        f"Dravo_WriteI2CWord failed naming I2C target 0x{self.address_word:04x} "
                        "(a word setup) before the byte writes; nothing written; check that a "
                        "target answers at that address word",
                        "Dravo_WriteI2CWord",
                    )
                self._target_named = True
            failed = self._lib.Dravo_WriteI2C(reg, len(raw), raw)
        if failed:
            raise self._i2c_failed("Dravo_WriteI2C", "writing", len(raw), "byte register", reg)

    def read_words(self, reg: int, count: int = 1) -> list[int]:
        """Reads count 16-bit registers from reg on (reg 0 to 0xffff, count 1 to
        0x10000 - reg), in one library call (Dravo_ReadI2CWord)."""
        if not (type(reg) is int and type(count) is int and 0 <= reg and 1 <= count <= SPACE - reg):
            reg, count = _checks.run("reg", reg, "count", count)
        words = _NO_WORD * count
        with _calls:
            if not self._generation or self._generation != _open_generation:
                raise self._no_board("Dravo_ReadI2CWord")
            failed = self._lib.Dravo_ReadI2CWord(reg, count, words.buffer_info()[0])
        if failed:
            raise self._i2c_failed("Dravo_ReadI2CWord", "reading", count, "word register", reg)
        return words.tolist()

    def write_words(self, reg: int, words: WordData) -> None:
        """Writes words (ints 0 to 0xffff; 1 to 0x10000 - reg of them) to the 16-bit
        registers from reg on, in one library call (Dravo_WriteI2CWord)."""
        packed = _checks.quick_words(words)
        if not (packed and type(reg) is int and 0 <= reg and len(packed) <= SPACE - reg):
            reg = _checks.in_range("reg", reg, 0, 0xFFFF)
            packed = _checks.word_data("words", words, reg, "reg")
        with _calls:
            if not self._generation or self._generation != _open_generation:
                raise self._no_board("Dravo_WriteI2CWord")
            failed = self._lib.Dravo_WriteI2CWord(reg, len(packed), packed.buffer_info()[0])
        if failed:
            raise self._i2c_failed("Dravo_WriteI2CWord", "writing", len(packed), "word register", reg)

    def dump(self, first: int = 0, last: Optional[int] = None, words: bool = False) -> dict[int, int]:
        """Reads registers first to last (first 0 to 0xffff, last first to 0xffff;
        by default the end of first's block of 256) in one library call: byte
        registers, or 16-bit word registers with words=True. Returns {register: value}."""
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
        register 0 (Dravo_ReadI2C). The chosen device address stays as it was; the
        next write() names it to the board again."""
        first = _checks.in_range("first", first, 0, 0xFF)
        last = _checks.in_range("last", last, first, 0xFF)
        found: list[int] = []
        byte = _NO_BYTE * 1
        with _calls:
            lib = self._library("Dravo_ReadI2C")
            try:
                for device in range(first, last + 1):
                    lib.Dravo_SetI2CDeviceAddress(self._hardware, device)
                    if lib.Dravo_ReadI2C(0, 1, byte.buffer_info()[0]) == 0:
                        found.append(device)
            finally:
                lib.Dravo_SetI2CDeviceAddress(self._hardware, self._device)
                self._target_named = False
        return found

    # --- ports -----------------------------------------------------------------

    def read_port(self, port: int) -> int:
        """Reads the byte (0 to 255) of board port 0 to 0xffff (Dravo_ReadPort)."""
        port = _checks.in_range("port", port, 0, 0xFFFF)
        with _calls:
            value = self._library("Dravo_ReadPort").Dravo_ReadPort(port)
        if value < 0:
            raise BoardError(f"Dravo_ReadPort failed reading port 0x{port:04x}", "Dravo_ReadPort")
        return int(value)

    def write_port(self, port: int, value: int) -> None:
        """Writes the byte value (0 to 0xff) to board port 0 to 0xffff (Dravo_WritePort)."""
        port = _checks.in_range("port", port, 0, 0xFFFF)
        value = _checks.in_range("value", value, 0, 0xFF)
        with _calls:
            if self._library("Dravo_WritePort").Dravo_WritePort(port, value) != 0:
                raise BoardError(
                    f"Dravo_WritePort failed writing 0x{value:02x} to port 0x{port:04x}",
                    "Dravo_WritePort",
                )

    # --- the board's word buffer -------------------------------------------------

    def read_buffer(self, index: int, count: int = 1) -> list[int]:
        """Reads count words of the board's buffer from position index on (index 0 to
        0xffff, count 1 to 0x10000 - index), in one library call (Dravo_Read_Word_FromBuffer)."""
        if not (type(index) is int and type(count) is int and 0 <= index and 1 <= count <= SPACE - index):
            index, count = _checks.run("index", index, "count", count)
        words = _NO_WORD * count
        with _calls:
            if not self._generation or self._generation != _open_generation:
                raise self._no_board("Dravo_Read_Word_FromBuffer")
            failed = self._lib.Dravo_Read_Word_FromBuffer(index, count, words.buffer_info()[0])
        if failed:
            raise BoardError(
                f"Dravo_Read_Word_FromBuffer failed reading {_plural(count, 'word')} from "
                f"buffer position 0x{index:04x}{_run_note(count)}",
                "Dravo_Read_Word_FromBuffer",
            )
        return words.tolist()

    def write_buffer(self, index: int, words: WordData) -> None:
        """Writes words (ints 0 to 0xffff; 1 to 0x10000 - index of them) into the board's
        buffer from position index on. The library writes one word a call
        (Dravo_Write_Word_ToBuffer), so a failure names its position."""
        packed = _checks.quick_words(words)
        if not (packed and type(index) is int and 0 <= index and len(packed) <= SPACE - index):
            index = _checks.in_range("index", index, 0, 0xFFFF)
            packed = _checks.word_data("words", words, index, "index")
        with _calls:
            if not self._generation or self._generation != _open_generation:
                raise self._no_board("Dravo_Write_Word_ToBuffer")
            write_word = self._lib.Dravo_Write_Word_ToBuffer
            for position, word in enumerate(packed, index):
                if write_word(position, word):
                    done = position - index
                    raise BoardError(
                        f"Dravo_Write_Word_ToBuffer failed writing 0x{word:04x} at buffer "
                        f"position 0x{position:04x} ({_plural(done, 'word')} of {len(packed)} "
                        "went through before it)",
                        "Dravo_Write_Word_ToBuffer",
                    )

    def _move(self, call: str, doing: str, reg: int, count: int) -> None:
        reg = _checks.in_range("reg", reg, 0, 0xFF)
        count = _checks.in_range("count", count, 1, 256, hexadecimal=False)
        with _calls:
            move = getattr(self._library(call), call)
            # The move's index: the first register above the count (256 as 0).
            if move(reg, count & 0xFF) != 0:
                raise TargetNotAnsweringError(
                    f"{call} failed {doing} {_plural(count, 'byte register')} from 0x{reg:02x} "
                    f"of I2C target 0x{self.address_word:04x}; check that a target answers at "
                    "that address word",
                    call,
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
            if self._library("Dravo_Write_SPI_DWORD").Dravo_Write_SPI_DWORD(dword) != 0:
                raise BoardError(
                    f"Dravo_Write_SPI_DWORD failed sending 0x{dword:08x}", "Dravo_Write_SPI_DWORD"
                )

    def spi_read(self, reg: int) -> int:
        """Reads SPI register reg (0 to 0xfff) and returns its 32-bit value
        (Dravo_Read_SPI_DWORD). The library answers 1 also when the read failed,
        so a 1 comes with an AmbiguousResultWarning."""
        reg = _checks.in_range("reg", reg, 0, 0xFFF)
        with _calls:
            value = self._library("Dravo_Read_SPI_DWORD").Dravo_Read_SPI_DWORD(reg) & 0xFFFFFFFF
        if value == 1:
            warnings.warn(
                AmbiguousResultWarning(
                    f"Dravo_Read_SPI_DWORD answered 1 for SPI register 0x{reg:03x}: 1 is also "
                    "its failure result, so the register reads 1 or the read failed"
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
