"""The simulated_board marker's chips= (a file, or the same description as a
dict) and clock_step=, and SimulatedBoard.fresh() between the cases of a test."""

from __future__ import annotations

import os
import subprocess
import sys
import textwrap
from pathlib import Path

import pytest

from breldravo import NoBoardError
from breldravo.testing import SimulatedBoard, chips_text
from conftest import PACKAGE_ROOT, library_path

LAB_CHIP_FILE = Path(__file__).parent / "chips" / "lab_chip.txt"
LAB_CHIP = {
    0xA003: ["read-only 0x00", "counter 0x20", "fifo 0x30 0x11 0x22 then 0xee", "self-clearing 0x08 bits 0x80"],
}
ID = {0x00: 0xBD}


def statements(path: Path) -> list[str]:
    """The lines of a chip description less comments and blank lines."""
    lines = (line.split("#", 1)[0].split() for line in path.read_text().splitlines())
    return [" ".join(words) for words in lines if words]


@pytest.mark.parametrize(
    "form",
    [
        pytest.param("file", marks=pytest.mark.simulated_board(chips=LAB_CHIP_FILE, registers=ID)),
        pytest.param("file named by a str", marks=pytest.mark.simulated_board(chips=str(LAB_CHIP_FILE), registers=ID)),
        pytest.param("dict", marks=pytest.mark.simulated_board(chips=LAB_CHIP, registers=ID)),
    ],
)
def test_chips_as_a_file_or_a_dict_make_the_same_chip(simulated_board: SimulatedBoard, form: str) -> None:
    assert statements(LAB_CHIP_FILE) == chips_text(LAB_CHIP).splitlines()  # the same description
    board = simulated_board.board
    board.write(0x00, b"\x12")  # read-only: acknowledged, kept
    board.write(0x08, b"\x81")  # the start bit clears itself
    given = [board.read(register)[0] for register in (0x00, 0x20, 0x20, 0x20, 0x30, 0x30, 0x30, 0x30, 0x08)]
    assert given == [0xBD, 0, 1, 2, 0x11, 0x22, 0xEE, 0xEE, 0x01]
    assert [(e.request, e.index, e.ok) for e in simulated_board.exchanges] == [
        ("VR_I2C_WORD_SETUP", 0, True), ("VR_I2C_WRITE_BYTE", 0x00, True), ("VR_I2C_WRITE_BYTE", 0x08, True),
    ] + [("VR_I2C_READ_BYTE", register, True) for register in (0x00, 0x20, 0x20, 0x20, 0x30, 0x30, 0x30, 0x30, 0x08)]


def test_a_chip_dict_is_written_as_its_text() -> None:
    chips = {0xA050: ["eeprom size 256 page 16 write-cycle 5ms"], 0x0003: "counter 0x20\nfifo 0x30 1 2"}
    assert chips_text(chips) == (
        "target 0xa050\neeprom size 256 page 16 write-cycle 5ms\ntarget 0x0003\ncounter 0x20\nfifo 0x30 1 2\n"
    )
    for bad in (0x10000, -1, "0xa003", 3.0):
        with pytest.raises(ValueError, match="is not an I2C address word"):
            chips_text({bad: ["counter 0x20"]})  # type: ignore[dict-item]


RAMP = {0xA003: ["ramp 0x40 from 0 to 3 every 1ms"]}


# Exchange n happens at n times the step: the first read (exchange 1) of a
# ramp stepping every 1 ms is at 1 ms, its step 1 on a clock of 1 ms an
# exchange; on a clock that stands still it never moves.
@pytest.mark.parametrize(
    "seen",
    [
        pytest.param([1, 2, 3, 0, 1, 2, 3, 0], marks=pytest.mark.simulated_board(chips=RAMP, clock_step="1ms"), id="1ms"),
        pytest.param([0, 1, 1, 2, 2, 3, 3, 0], marks=pytest.mark.simulated_board(chips=RAMP, clock_step="500us"), id="500us"),
        pytest.param([0] * 8, marks=pytest.mark.simulated_board(chips=RAMP, clock_step="0"), id="0"),
    ],
)
def test_clock_step_moves_values_by_exchanges(simulated_board: SimulatedBoard, seen: list[int]) -> None:
    board = simulated_board.board
    assert [board.read(0x40)[0] for _ in range(8)] == seen


@pytest.mark.simulated_board(registers={0x10: 0x42}, chips={0xA003: ["counter 0x20", "fifo 0x30 1 2"]})
def test_fresh_gives_the_default_board_with_the_same_image_and_chips(simulated_board: SimulatedBoard) -> None:
    board = simulated_board.board
    for case in range(3):
        if case:
            simulated_board.fresh()
        assert board.is_open
        assert board.read(0x10) == b"\x42"
        assert [board.read(0x20)[0] for _ in range(3)] == [0, 1, 2]
        assert [board.read(0x30)[0] for _ in range(3)] == [1, 2, 0]
        board.write(0x10, b"\x99")
        assert board.read(0x10) == b"\x99"
        # Counted from 1 again; trace_lines and exchanges hold this case's only.
        assert [e.number for e in simulated_board.exchanges] == list(range(1, 11))
        assert sum(line.startswith("exchange ") for line in simulated_board.trace_lines) == 10
    # The trace file keeps every case.
    assert sum(line.startswith("exchange ") for line in simulated_board.trace.read_text().splitlines()) == 30


@pytest.mark.simulated_board(absent=True)
def test_fresh_leaves_an_absent_board_closed(simulated_board: SimulatedBoard) -> None:
    simulated_board.fresh()
    assert not simulated_board.board.is_open
    with pytest.raises(NoBoardError):
        simulated_board.board.open()


def run_pytest(tmp_path: Path, tests: str) -> subprocess.CompletedProcess[str]:
    """pytest run in a process of its own on the module tests, with the package's plugin."""
    folder = tmp_path / "lab-tests"
    folder.mkdir()
    (folder / "conftest.py").write_text(textwrap.dedent("""
        from importlib.metadata import entry_points
        if not any(point.name == "breldravo" for point in entry_points(group="pytest11")):
            pytest_plugins = ["breldravo.testing"]
    """))
    (folder / "test_lab.py").write_text(textwrap.dedent(tests))
    env = {key: value for key, value in os.environ.items() if not key.startswith("BRELDRAVO_")}
    # Wide enough for the summary's lines to be whole.
    env.update(BRELDRAVO_LIBRARY=str(library_path()), PYTHONPATH=str(PACKAGE_ROOT), COLUMNS="10000")
    return subprocess.run(
        [sys.executable, "-m", "pytest", "-p", "no:cacheprovider", "-q", "-rA", "."],
        env=env, cwd=folder, capture_output=True, text=True, timeout=120,
    )


def test_a_setting_the_simulator_refuses_is_named_at_the_tests_setup(tmp_path: Path) -> None:
    (tmp_path / "image.txt").write_text("not a register image\n")
    done = run_pytest(tmp_path, f"""
        import pytest

        @pytest.mark.simulated_board(chips={{0xA003: ["counter 0x20", "no-such-behaviour 0x10"]}})
        def test_chips(simulated_board):
            pass

        @pytest.mark.simulated_board(image={str(tmp_path / "image.txt")!r})
        def test_image(simulated_board):
            pass
    """)
    assert done.returncode == 1, done.stdout + done.stderr
    errors = [line for line in done.stdout.splitlines() if line.startswith("ERROR test_lab.py")]
    assert len(errors) == 2, done.stdout
    chips, image = errors
    assert chips.startswith("ERROR test_lab.py::test_chips - breldravo.errors.NoBoardError: "
                            "the simulated board is absent: BRELDRAVO_SIM_CHIPS="), chips
    assert "breldravo-simulator-chips.txt, line 3: " in chips, chips
    assert image.startswith("ERROR test_lab.py::test_image - breldravo.errors.NoBoardError: "
                            "the simulated board is absent: BRELDRAVO_SIM_IMAGE="), image
    assert "breldravo-simulator-image.txt, line 1 (the end): no register in it" in image, image
