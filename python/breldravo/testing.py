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
    fail_exchange  an exchange number, or several, that fail (from 1)
    absent         True: no board is present (board.open() raises NoBoardError)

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

from .board import Board

# Every setting the simulator reads, each cleared before a test sets its own:
# the list in sim/include/sim/settings.h, which tests/test_simulated_board.py
# holds this to.
SETTINGS = (
    "BRELDRAVO_SIM_TRACE", "BRELDRAVO_SIM_IMAGE", "BRELDRAVO_SIM_CHIPS", "BRELDRAVO_SIM_CLOCK_STEP",
    "BRELDRAVO_SIM_SESSION", "BRELDRAVO_SIM_BOARD",
    "BRELDRAVO_SIM_FAIL_EXCHANGE", "BRELDRAVO_SIM_PLACED_INF", "BRELDRAVO_SIM_MESSAGE_BOXES",
)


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


class SimulatedBoard:
    """A test's simulated board: ``board`` (a Board, open unless the marker
    said absent=True), and the ``exchanges`` made so far."""

    def __init__(self, board: Board, trace: Path) -> None:
        """The Board of a test and its trace file (made by the fixture)."""
        self.board = board
        self.trace = trace

    def __repr__(self) -> str:
        """<SimulatedBoard board=... trace=...>."""
        return f"<SimulatedBoard board={self.board!r} trace={self.trace}>"

    @property
    def trace_lines(self) -> list[str]:
        """Every line of the test's trace so far."""
        return self.trace.read_text().splitlines() if self.trace.exists() else []

    @property
    def exchanges(self) -> list[Exchange]:
        """The exchanges made so far in this test, in order."""
        found = (parse_exchange(line) for line in self.trace_lines)
        return [exchange for exchange in found if exchange is not None]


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
        "fail_exchange=None, absent=False): how the test's simulated board is set up",
    )


@pytest.fixture
def simulated_board(
    request: pytest.FixtureRequest, tmp_path: Path, monkeypatch: pytest.MonkeyPatch
) -> Iterator[SimulatedBoard]:
    """A fresh simulated board for this test, set up by its simulated_board marker."""
    marker = request.node.get_closest_marker("simulated_board")
    options: dict[str, Any] = dict(marker.kwargs) if marker else {}
    unknown = set(options) - {
        "registers", "word_registers", "spi_registers", "target", "image", "fail_exchange", "absent",
    }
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
    failures = _failures(options.get("fail_exchange"))
    if failures:
        monkeypatch.setenv("BRELDRAVO_SIM_FAIL_EXCHANGE", failures)
    if options.get("absent"):
        monkeypatch.setenv("BRELDRAVO_SIM_BOARD", "absent")
    board = Board()
    if not options.get("absent"):
        board.open()
    try:
        yield SimulatedBoard(board, trace)
    finally:
        board.close()
