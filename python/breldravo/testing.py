"""pytest support: a fresh simulated board for each test.

Installing breldravo registers this module as a pytest plugin, so any test
can take the ``simulated_board`` fixture::

    import pytest

    @pytest.mark.simulated_board(registers={0x10: 0x42})
    def test_reads_the_id(simulated_board):
        assert simulated_board.board.read(0x10) == b"\\x42"
        assert [e.request for e in simulated_board.exchanges] == ["VR_I2C_READ_BYTE"]

The marker's keywords set the board up (all optional):
    registers      {register: byte} of the target (byte registers)
    word_registers {register: word} of the target (16-bit registers)
    target         the address word those registers belong to (0xa003)
    spi_registers  {register: 32-bit value} of the SPI registers
    image          a register image file, as `dravo dump` writes one
    chips          how targets behave as chips: a chip description file
                   (BRELDRAVO_SIM_CHIPS), or the same description as a dict
                   {address word: [lines]}, each entry a `target` line and the
                   behaviour lines under it (a str of one or more lines will
                   do for the list), written to a file of the test's own
    clock_step     the simulator's clock advances by this much an exchange
                   (BRELDRAVO_SIM_CLOCK_STEP, e.g. "1ms": exchange n happens
                   at n ms), so that settling, write cycles and moving values
                   do not depend on time
    fail_exchange  an exchange number, or several, that fail (from 1)
    absent         True: no board is present (board.open() raises NoBoardError)

An image or chip description the simulator refuses fails the test's setup
with NoBoardError naming the file, the line and what is wrong.

An EEPROM whose write cycle lasts 5 ms on a clock that advances 1 ms an
exchange, the same in both forms::

    EEPROM = {0xA050: ["eeprom size 256 page 16 write-cycle 5ms"]}

    @pytest.mark.simulated_board(chips=EEPROM, clock_step="1ms")
    def test_the_write_cycle(simulated_board):
        eeprom = simulated_board.board.target(0x50)
        eeprom.write(0x10, b"\\x5a")
        assert eeprom.poll_ack(reads=10) == 5  # 4 reads not acknowledged
        assert eeprom.read(0x10) == b"\\x5a"

    # or chips="eeprom.txt", a file holding:
    #   target 0xa050
    #   eeprom size 256 page 16 write-cycle 5ms

Within a test, ``simulated_board.fresh()`` starts another case on a fresh
board: it closes the board, names a new session (BRELDRAVO_SIM_SESSION) and
opens it again, so the board is back in its default state with the same
registers, image and chips, exchanges counted from 1 and no hooks; from then
on ``exchanges`` and ``trace_lines`` hold the new case's only::

    @pytest.mark.simulated_board(chips={0xA003: ["counter 0x20"]})
    def test_each_case_counts_from_0(simulated_board):
        for case in range(3):
            simulated_board.fresh()
            ...

``simulated_board.on_access(address_word, callback)`` calls callback(access,
register, value) on every read and write of that target's registers (a buffer
move: once a byte), access an Access (BYTE_READ, BYTE_WRITE, WORD_READ,
WORD_WRITE), value what the chip is about to give (a read) or store (a
write). It returns the value to give or store instead, None to leave it as
the chip has it, or NACK to fail the exchange as not acknowledged;
on_access(address_word, None) removes it, and fresh() and the end of the test
remove them all; a target the board lacks is a ValueError. A callback that raises, or returns anything else, fails the
exchange, and what it raised is raised again at the end of the test. It runs
inside the library's call: it must not use the board itself::

    from breldravo.testing import NACK

    def test_a_chip_that_answers_once(simulated_board):
        reads = []
        def first_read_only(access, register, value):
            reads.append(register)
            return value if len(reads) == 1 else NACK
        simulated_board.on_access(0xA003, first_read_only)

The hook goes through the simulator's own entry point
BrelDravoSim_SetTargetHook, which natively libBrelDravoSim.so.1 exports, the
simulator the library runs on. On Windows the simulator is linked into the
simulated BrelDravo.dll, whose exports are the library's fixed set:
on_access raises NotImplementedError there, saying so.

The board runs against the simulator the library is built with: natively
the libBrelDravo.so of a simulator build (named by BRELDRAVO_LIBRARY), on
Windows the wheel's breldravo/simulated/BrelDravo.dll, which is loaded when
BRELDRAVO_LIBRARY is unset. Each test's settings go to the simulator
through its BRELDRAVO_SIM_* variables with a trace file of the test's own;
the simulator reads them again at the open's scan and, as they differ from
the last test's, starts from its default state with exchanges counted from 1.
So one pytest process runs every test, each on a board of its own.
"""

from __future__ import annotations

import os
import sys
from dataclasses import dataclass
from pathlib import Path
from typing import Any, Iterable, Iterator, Mapping, Optional, Union

import pytest

from ._simulator_hook import NACK, Access, AccessCallback, Nack, TargetHooks
from .board import Board
from .errors import NoBoardError

__all__ = [
    "NACK", "SETTINGS", "Access", "AccessCallback", "Exchange", "Nack", "SimulatedBoard",
    "chips_text", "image_text", "parse_exchange",
]

# Every setting the simulator reads, each cleared before a test sets its own:
# the list in sim/include/sim/settings.h, which tests/test_simulated_board.py
# holds this to.
SETTINGS = (
    "BRELDRAVO_SIM_TRACE", "BRELDRAVO_SIM_IMAGE", "BRELDRAVO_SIM_CHIPS", "BRELDRAVO_SIM_CLOCK_STEP",
    "BRELDRAVO_SIM_SESSION", "BRELDRAVO_SIM_BOARD",
    "BRELDRAVO_SIM_FAIL_EXCHANGE", "BRELDRAVO_SIM_PLACED_INF", "BRELDRAVO_SIM_MESSAGE_BOXES",
)

# The marker's keywords.
OPTIONS = (
    "registers", "word_registers", "spi_registers", "target", "image", "chips", "clock_step",
    "fail_exchange", "absent",
)

# A chip description as a dict: {address word: the behaviour lines under its `target` line}.
ChipLines = Union[str, Iterable[str]]
Chips = Union[str, "os.PathLike[str]", Mapping[int, ChipLines]]


@dataclass(frozen=True)
class Exchange:
    """One exchange with the board, from the simulator's trace."""

    number: int  # counted from 1 in each test
    request: str  # the request code's name, e.g. "VR_I2C_READ_BYTE"
    value: int
    index: int
    read_back: int  # bytes asked back
    ok: bool
    delivered: bytes  # the bytes the board gave back
    error: Optional[int]  # the error code of a failed exchange


def parse_exchange(line: str) -> Optional[Exchange]:
    """The Exchange of a trace line "exchange N: CODE value=0x.. index=0x..
    read-back=N -> ok [..]" (or "-> failed (error E)"); None for other lines."""
    if not line.startswith("exchange "):
        return None
    head, outcome = line.rstrip("\n").split(" -> ", 1)
    number, request = head[len("exchange "):].split(": ", 1)
    fields = request.split()
    named = dict(field.split("=", 1) for field in fields[1:])
    ok = outcome.startswith("ok")
    delivered = b""
    error = None
    if ok and "[" in outcome:
        delivered = bytes.fromhex(outcome[outcome.index("[") + 1 : outcome.rindex("]")])
    elif not ok and "(error " in outcome:
        error = int(outcome.split("(error ", 1)[1].rstrip(")"))
    return Exchange(int(number), fields[0], int(named["value"], 16), int(named["index"], 16),
                    int(named["read-back"]), ok, delivered, error)


def image_text(
    target: int, registers: Mapping[int, int], word_registers: Mapping[int, int],
    spi_registers: Mapping[int, int],
) -> str:
    """A register image that sets the given registers of target, and SPI registers."""
    hardware, device = target >> 8, target & 0xFF
    name = f"I2C target 0x{target:04x} (hardware address 0x{hardware:02x}, device address 0x{device:02x})"
    lines = []
    for kind, values, width in (("byte", registers, 2), ("word", word_registers, 4)):
        if not values:
            continue
        lines.append(f"{name}: {kind} registers 0x0000 to 0xffff")
        for register, value in sorted(values.items()):
            if not (0 <= register <= 0xFFFF and 0 <= value < 1 << (4 * width)):
                raise ValueError(f"{kind} register 0x{register:x} := 0x{value:x} is out of range")
            lines.append(f"{register:04x}: {value:0{width}x}")
    if spi_registers:
        lines.append("SPI registers")
        for register, value in sorted(spi_registers.items()):
            if not (0 <= register <= 0xFFF and 0 <= value <= 0xFFFFFFFF):
                raise ValueError(f"SPI register 0x{register:x} := 0x{value:x} is out of range")
            lines.append(f"{register:04x}: {value:08x}")
    return "\n".join(lines) + "\n"


def chips_text(chips: Mapping[int, ChipLines]) -> str:
    """The chip description of {address word: lines}: each address word's
    `target` line, then its lines, in the dict's order."""
    lines = []
    for target, behaviours in chips.items():
        if not (isinstance(target, int) and 0 <= target <= 0xFFFF):
            raise ValueError(f"chips: {target!r} is not an I2C address word (0 to 0xffff)")
        lines.append(f"target 0x{target:04x}")
        lines.extend([behaviours] if isinstance(behaviours, str) else behaviours)
    return "\n".join(lines) + "\n"


class SimulatedBoard:
    """A test's simulated board: ``board`` (a Board, open unless the marker
    said absent=True), and the ``exchanges`` made so far; fresh() starts
    another case, on_access() sets a hook on a target."""

    def __init__(
        self, board: Board, trace: Path, *, session: str = "", opens: bool = True,
        monkeypatch: Optional[pytest.MonkeyPatch] = None,
    ) -> None:
        """The Board of a test and its trace file (made by the fixture); fresh()
        names sessions after session, opens the board again if opens, and sets
        the session's variable through monkeypatch (else in os.environ)."""
        self.board = board
        self.trace = trace
        self._session = session
        self._opens = opens
        self._monkeypatch = monkeypatch
        self._cases = 1
        self._first_line = 0  # of the case's trace lines
        self._hooks = TargetHooks()

    def __repr__(self) -> str:
        """<SimulatedBoard board=... trace=...>."""
        return f"<SimulatedBoard board={self.board!r} trace={self.trace}>"

    def _all_trace_lines(self) -> list[str]:
        return self.trace.read_text().splitlines() if self.trace.exists() else []

    @property
    def trace_lines(self) -> list[str]:
        """Every line of the trace so far since the case began (the test's, or
        the last fresh())."""
        return self._all_trace_lines()[self._first_line :]

    @property
    def exchanges(self) -> list[Exchange]:
        """The exchanges made so far in this case, in order."""
        found = (parse_exchange(line) for line in self.trace_lines)
        return [exchange for exchange in found if exchange is not None]

    def fresh(self) -> None:
        """Starts another case on a fresh board: closes it, names a new session
        (BRELDRAVO_SIM_SESSION) and opens it again (unless the marker said
        absent=True). The board is back in its default state with the same
        registers, image and chips, exchanges count from 1, and no hooks are
        left; trace_lines and exchanges hold the new case's only."""
        self._hooks.remove_all()
        self.board.close()
        self._cases += 1
        self._set_session(f"{self._session} (case {self._cases})")
        self._first_line = len(self._all_trace_lines())
        if self._opens:
            self._open()

    def _open(self) -> None:
        """Opens the board; when the simulator refused a setting (a malformed
        image or chip description), NoBoardError says what it said."""
        try:
            self.board.open()
        except NoBoardError as error:
            said = [
                line[2:] for line in self.trace_lines
                if line.startswith("# BRELDRAVO_SIM_") and line.endswith("the board is absent")
            ]
            if not said:
                raise
            raise NoBoardError(f"the simulated board is absent: {said[-1]}", error.call) from error

    def _set_session(self, name: str) -> None:
        if self._monkeypatch is not None:
            self._monkeypatch.setenv("BRELDRAVO_SIM_SESSION", name)
        else:
            os.environ["BRELDRAVO_SIM_SESSION"] = name

    def on_access(self, address_word: int, callback: Optional[AccessCallback]) -> None:
        """Calls callback(access, register, value) on every read and write of the
        registers of the I2C target at address_word (0 to 0xffff), in place of
        its earlier one; None removes it. See the module's text for what it
        returns. ValueError when the board has no such target;
        NotImplementedError where the simulator has no hook (Windows)."""
        if not (isinstance(address_word, int) and 0 <= address_word <= 0xFFFF):
            raise ValueError(f"address_word must be 0 to 0xffff, got {address_word!r}")
        if callback is not None and not callable(callback):
            raise TypeError(f"callback must be callable or None, not {type(callback).__name__}")
        self._hooks.set(address_word, callback)

    def _end(self) -> None:
        """Removes the hooks and closes the board; raises again what a hook raised."""
        try:
            self._hooks.remove_all()
        finally:
            self.board.close()
        if self._hooks.errors:
            raise self._hooks.errors[0]


def _simulated_dll_beside_package() -> Optional[Path]:
    dll = Path(__file__).resolve().parent / "simulated" / "BrelDravo.dll"
    return dll if dll.is_file() else None


def _failures(fail_exchange: Union[int, Iterable[int], None]) -> str:
    if fail_exchange is None:
        return ""
    numbers = [fail_exchange] if isinstance(fail_exchange, int) else list(fail_exchange)
    return ",".join(str(int(n)) for n in numbers)


def pytest_configure(config: pytest.Config) -> None:
    """Declares the simulated_board marker."""
    config.addinivalue_line(
        "markers",
        "simulated_board(registers=None, word_registers=None, spi_registers=None, target=0xa003, image=None, "
        "chips=None, clock_step=None, fail_exchange=None, absent=False): how the test's simulated board is set up",
    )


@pytest.fixture
def simulated_board(
    request: pytest.FixtureRequest, tmp_path: Path, monkeypatch: pytest.MonkeyPatch
) -> Iterator[SimulatedBoard]:
    """A fresh simulated board for this test, set up by its simulated_board marker."""
    marker = request.node.get_closest_marker("simulated_board")
    options: dict[str, Any] = dict(marker.kwargs) if marker else {}
    unknown = set(options) - set(OPTIONS)
    if unknown:
        raise TypeError(f"simulated_board marker: unknown keywords {sorted(unknown)}")
    if sys.platform == "win32" and not os.environ.get("BRELDRAVO_LIBRARY"):
        dll = _simulated_dll_beside_package()
        if dll is not None:
            monkeypatch.setenv("BRELDRAVO_LIBRARY", str(dll))
    for name in SETTINGS:
        monkeypatch.delenv(name, raising=False)
    trace = tmp_path / "breldravo-simulator-trace.txt"
    monkeypatch.setenv("BRELDRAVO_SIM_TRACE", str(trace))
    images = []
    if options.get("image") is not None:
        images.append(Path(options["image"]).read_text())
    if options.get("registers") or options.get("word_registers") or options.get("spi_registers"):
        images.append(image_text(options.get("target", 0xA003), options.get("registers") or {},
                                 options.get("word_registers") or {}, options.get("spi_registers") or {}))
    if images:
        image = tmp_path / "breldravo-simulator-image.txt"
        image.write_text("".join(images))
        monkeypatch.setenv("BRELDRAVO_SIM_IMAGE", str(image))
    chips: Optional[Chips] = options.get("chips")
    if isinstance(chips, Mapping):
        chips_file = tmp_path / "breldravo-simulator-chips.txt"
        chips_file.write_text(chips_text(chips))
        monkeypatch.setenv("BRELDRAVO_SIM_CHIPS", str(chips_file))
    elif chips is not None:
        monkeypatch.setenv("BRELDRAVO_SIM_CHIPS", str(Path(chips).resolve()))
    if options.get("clock_step") is not None:
        monkeypatch.setenv("BRELDRAVO_SIM_CLOCK_STEP", str(options["clock_step"]))
    session = request.node.nodeid
    monkeypatch.setenv("BRELDRAVO_SIM_SESSION", session)
    failures = _failures(options.get("fail_exchange"))
    if failures:
        monkeypatch.setenv("BRELDRAVO_SIM_FAIL_EXCHANGE", failures)
    if options.get("absent"):
        monkeypatch.setenv("BRELDRAVO_SIM_BOARD", "absent")
    board = Board()
    opens = not options.get("absent")
    simulated = SimulatedBoard(board, trace, session=session, opens=opens, monkeypatch=monkeypatch)
    if opens:
        simulated._open()
    try:
        yield simulated
    finally:
        simulated._end()
