"""simulated_board.on_access(): a Python callback on the reads and writes of
a simulated target's registers, through the simulator's hook entry point."""

from __future__ import annotations

from pathlib import Path
from typing import Callable, Optional, Union

import pytest

from breldravo import TargetNotAnsweringError, _library, _simulator_hook
from breldravo.testing import NACK, Access, AccessCallback, Nack, SimulatedBoard
from test_chip_descriptions import run_pytest

Seen = list[tuple[Access, int, int]]


Answer = Union[int, None, Nack]


def recording(seen: Seen, answer: Union[Answer, Callable[[Access, int, int], Answer]] = None,
              only: Optional[int] = None) -> AccessCallback:
    """A callback that notes each call in seen and answers answer (or what
    answer(access, register, value) gives) for register only (every register
    if None), None for the others."""

    def callback(access: Access, register: int, value: int) -> Answer:
        seen.append((access, register, value))
        if only is not None and register != only:
            return None
        return answer(access, register, value) if callable(answer) else answer

    return callback


@pytest.mark.simulated_board(registers={0x10: 0x41, 0x11: 0x07}, word_registers={0x20: 0x1234})
def test_a_hook_changes_what_a_read_gives(simulated_board: SimulatedBoard) -> None:
    board = simulated_board.board
    seen: Seen = []
    simulated_board.on_access(0xA003, recording(seen, lambda access, register, value: (
        value + 1 if register == 0x10 else 0xBEEF if access is Access.WORD_READ else None)))
    assert board.read(0x10, 2) == b"\x42\x07"
    assert board.read_words(0x20) == [0xBEEF]
    assert seen == [(Access.BYTE_READ, 0x10, 0x41), (Access.BYTE_READ, 0x11, 0x07), (Access.WORD_READ, 0x20, 0x1234)]
    assert [e.delivered for e in simulated_board.exchanges if e.request == "VR_I2C_READ_BYTE"] == [b"\x42", b"\x07"]
    # The chip keeps its own value; without the hook it reads so again.
    simulated_board.on_access(0xA003, None)
    assert board.read(0x10) == b"\x41"
    assert len(seen) == 3


@pytest.mark.simulated_board(target=0xA050, registers={0x40: 0x00})
def test_a_hook_changes_what_a_write_stores(simulated_board: SimulatedBoard) -> None:
    board = simulated_board.board
    chip = board.target(0x50)
    seen: Seen = []
    simulated_board.on_access(0xA050, recording(seen, lambda access, register, value: (
        value ^ 0xFFFF if access is Access.WORD_WRITE else value | 0x80 if access is Access.BYTE_WRITE else None)))
    chip.write(0x05, b"\x01")
    chip.write_words(0x30, [0x1234])
    board.set_address(0x50)
    board.write_buffer(0, [0x11, 0x22, 0x33])
    board.buffer_to_i2c(0x40, 3)  # once a byte
    other = board.target(0x03)  # another target's exchanges do not call it
    other.write(0x05, b"\x01")
    assert other.read(0x05) == b"\x01"
    simulated_board.on_access(0xA050, None)
    assert chip.read(0x05) == b"\x81"
    assert chip.read_words(0x30) == [0xEDCB]
    assert chip.read(0x40, 3) == b"\x91\xa2\xb3"
    assert [(access, register) for access, register, _ in seen] == [
        (Access.BYTE_WRITE, 0x05), (Access.WORD_WRITE, 0x30),
        (Access.BYTE_WRITE, 0x40), (Access.BYTE_WRITE, 0x41), (Access.BYTE_WRITE, 0x42),
    ]
    assert [value for _, _, value in seen] == [0x01, 0x1234, 0x11, 0x22, 0x33]
    assert all(access.is_write for access, _, _ in seen)


@pytest.mark.simulated_board(registers={0x06: 0x66, 0x07: 0x77})
def test_a_hook_fails_an_exchange_with_nack(simulated_board: SimulatedBoard) -> None:
    board = simulated_board.board
    seen: Seen = []
    simulated_board.on_access(0xA003, recording(seen, NACK, only=0x07))
    assert board.read(0x06) == b"\x66"
    with pytest.raises(TargetNotAnsweringError):
        board.read(0x07)
    with pytest.raises(TargetNotAnsweringError):
        board.write(0x07, b"\x01")
    simulated_board.on_access(0xA003, None)
    assert board.read(0x07) == b"\x77"  # the refused write stored nothing
    reads_and_writes = [e for e in simulated_board.exchanges if e.request != "VR_I2C_WORD_SETUP"]
    assert [(e.request, e.index, e.ok) for e in reads_and_writes] == [
        ("VR_I2C_READ_BYTE", 0x06, True), ("VR_I2C_READ_BYTE", 0x07, False),
        ("VR_I2C_WRITE_BYTE", 0x07, False), ("VR_I2C_READ_BYTE", 0x07, True),
    ]
    assert seen == [(Access.BYTE_READ, 0x06, 0x66), (Access.BYTE_READ, 0x07, 0x77), (Access.BYTE_WRITE, 0x07, 0x01)]


@pytest.mark.simulated_board(registers={0x10: 0x41}, chips={0xA003: ["counter 0x20"]})
def test_a_target_has_one_hook_and_fresh_removes_it(simulated_board: SimulatedBoard) -> None:
    board = simulated_board.board
    first: Seen = []
    second: Seen = []
    simulated_board.on_access(0xA003, recording(first, 0x01))
    simulated_board.on_access(0xA003, recording(second, 0x02))  # replaces the first
    assert board.read(0x10) == b"\x02"
    assert board.read(0x20) == b"\x02"  # the hook sees the counter's value
    assert (first, [register for _, register, _ in second]) == ([], [0x10, 0x20])
    simulated_board.fresh()
    assert board.read(0x10) == b"\x41"
    assert board.read(0x20) + board.read(0x20) == b"\x00\x01"
    assert len(second) == 2 and first == []


@pytest.mark.simulated_board()
def test_hooks_are_checked(simulated_board: SimulatedBoard) -> None:
    for address_word, error in ((0x10000, ValueError), (-1, ValueError), ("0xa003", ValueError)):
        with pytest.raises(error, match="address_word must be 0 to 0xffff"):
            simulated_board.on_access(address_word, lambda *_: None)  # type: ignore[arg-type]
    with pytest.raises(TypeError, match="callback must be callable or None, not int"):
        simulated_board.on_access(0xA003, 5)  # type: ignore[arg-type]
    with pytest.raises(ValueError, match="^the simulated board has no I2C target 0xa051 to call a hook for$"):
        simulated_board.on_access(0xA051, lambda *_: None)
    simulated_board.on_access(0xA051, None)  # nothing to remove: nothing done


def test_no_hook_on_windows(simulated_board: SimulatedBoard, monkeypatch: pytest.MonkeyPatch) -> None:
    # As the simulated BrelDravo.dll, whose exports are fixed, has it.
    monkeypatch.setattr(_library, "WINDOWS", True)
    monkeypatch.setattr(_simulator_hook, "_set_target_hook", None)
    with pytest.raises(NotImplementedError) as refused:
        simulated_board.on_access(0xA003, lambda *_: None)
    assert str(refused.value) == (
        "a hook on a simulated target's registers is not available: on Windows the simulator is "
        "linked into the simulated BrelDravo.dll, whose exports are the library's fixed set, without "
        "BrelDravoSim_SetTargetHook; hooks work natively only, where the library runs on libBrelDravoSim.so.1"
    )


def test_what_a_hook_raises_fails_its_exchange_and_the_test(tmp_path: Path) -> None:
    done = run_pytest(tmp_path, """
        import pytest
        from breldravo import TargetNotAnsweringError

        def broken(access, register, value):
            raise RuntimeError(f"broken at 0x{register:02x}")

        def test_raises(simulated_board):
            simulated_board.on_access(0xA003, broken)
            with pytest.raises(TargetNotAnsweringError):
                simulated_board.board.read(0x10)
            assert simulated_board.exchanges[-1].ok is False

        @pytest.mark.parametrize("answer", [0x100, -3, "1", 1.0])
        def test_returns_what_is_no_value(simulated_board, answer):
            simulated_board.on_access(0xA003, lambda *_: answer)
            with pytest.raises(TargetNotAnsweringError):
                simulated_board.board.read(0x10)

        def test_after_them(simulated_board):
            # The hooks of the tests before are gone.
            assert simulated_board.board.read(0x10) == b"\\x00"
    """)
    summary = [line for line in done.stdout.splitlines() if line.startswith(("PASSED", "ERROR", "FAILED"))]
    assert summary == [
        "PASSED test_lab.py::test_raises",
        "PASSED test_lab.py::test_returns_what_is_no_value[256]",
        "PASSED test_lab.py::test_returns_what_is_no_value[-3]",
        "PASSED test_lab.py::test_returns_what_is_no_value[1]",
        "PASSED test_lab.py::test_returns_what_is_no_value[1.0]",
        "PASSED test_lab.py::test_after_them",
        "ERROR test_lab.py::test_raises - RuntimeError: broken at 0x10",
        "ERROR test_lab.py::test_returns_what_is_no_value[256] - ValueError: a hook on I2C target 0xa003 "
        "returned 256 for the BYTE_READ of register 0x0010: not 0 to 0xff",
        "ERROR test_lab.py::test_returns_what_is_no_value[-3] - ValueError: a hook on I2C target 0xa003 "
        "returned -3 for the BYTE_READ of register 0x0010: not 0 to 0xff",
        "ERROR test_lab.py::test_returns_what_is_no_value[1] - TypeError: a hook on I2C target 0xa003 "
        "returned '1' for the BYTE_READ of register 0x0010: not an int, None or NACK",
        "ERROR test_lab.py::test_returns_what_is_no_value[1.0] - TypeError: a hook on I2C target 0xa003 "
        "returned 1.0 for the BYTE_READ of register 0x0010: not an int, None or NACK",
    ], done.stdout
