"""The simulated_board fixture as a lab engineer's tests use it: one pytest
process, a fresh board for each test."""

from __future__ import annotations

import re
from pathlib import Path

import pytest

from breldravo import NoBoardError, TargetNotAnsweringError
from breldravo.testing import SETTINGS, Exchange, SimulatedBoard, parse_exchange
from conftest import REPO


@pytest.mark.simulated_board(registers={0x10: 0x42, 0x11: 0x43}, word_registers={0x20: 0xBEEF})
def test_registers_from_a_dict(simulated_board: SimulatedBoard) -> None:
    board = simulated_board.board
    assert board.read(0x10, 3) == b"\x42\x43\x00"
    assert board.read_words(0x20) == [0xBEEF]
    assert [(e.number, e.request, e.index) for e in simulated_board.exchanges] == [
        (1, "VR_I2C_READ_BYTE", 0x10), (2, "VR_I2C_READ_BYTE", 0x11), (3, "VR_I2C_READ_BYTE", 0x12),
        (4, "VR_I2C_WORD_SETUP", 0), (5, "VR_I2C_READ_WORD", 0x20),
    ]
    assert simulated_board.exchanges[0].delivered == b"\x42"


@pytest.mark.simulated_board(registers={0x00: 0x45}, target=0xA050)
def test_registers_of_another_target(simulated_board: SimulatedBoard) -> None:
    eeprom = simulated_board.board.target(0x50)
    assert eeprom.read(0) == b"\x45"
    with pytest.raises(TargetNotAnsweringError):
        simulated_board.board.target(0x51).read(0)


@pytest.mark.simulated_board(image=REPO / "tools" / "dravo" / "example-image.txt")
def test_registers_from_an_image(simulated_board: SimulatedBoard) -> None:
    assert simulated_board.board.read(0x10, 10) == b"Dravo eval"


def test_each_test_starts_from_the_default_board(simulated_board: SimulatedBoard) -> None:
    # The earlier tests' registers are gone and exchanges count from 1 again.
    assert simulated_board.board.read(0x10) == b"\x00"
    assert [e.number for e in simulated_board.exchanges] == [1]


@pytest.mark.simulated_board(fail_exchange=2)
def test_a_failing_exchange(simulated_board: SimulatedBoard) -> None:
    with pytest.raises(TargetNotAnsweringError) as failed:
        simulated_board.board.read(0, 4)
    assert failed.value.count == 4
    assert [(e.ok, e.error) for e in simulated_board.exchanges] == [(True, None), (False, 31)]


@pytest.mark.simulated_board(absent=True)
def test_an_absent_board(simulated_board: SimulatedBoard) -> None:
    assert not simulated_board.board.is_open
    with pytest.raises(NoBoardError):
        simulated_board.board.open()
    assert simulated_board.exchanges == []


@pytest.mark.simulated_board(registers={0x05: 0b1010_0000})
def test_a_target_handle_updates_and_polls(simulated_board: SimulatedBoard) -> None:
    from breldravo import PollTimeout

    chip = simulated_board.board.target(0x03)
    assert chip.update(0x05, mask=0x0F, value=0x03) == 0b1010_0011
    assert chip.read(0x05) == bytes([0b1010_0011])
    assert chip.poll(0x05, 0x03, mask=0x03, timeout=0.1) == 0b1010_0011
    with pytest.raises(PollTimeout) as timed_out:
        chip.poll(0x05, 0x00, mask=0x0F, timeout=0.02, interval=0.005)
    assert timed_out.value.last == 0b1010_0011
    assert str(timed_out.value) == (
        "register 0x0005 of I2C target 0xa003 did not reach 0x00 (mask 0x0f) within 0.02 s; "
        "last read 0xa3"
    )
    # An update that changes nothing writes nothing.
    before = len(simulated_board.exchanges)
    chip.update(0x05, mask=0x0F, value=0x03)
    assert [e.request for e in simulated_board.exchanges[before:]] == ["VR_I2C_READ_BYTE"]


def test_trace_lines_parse_into_exchanges(tmp_path: Path) -> None:
    cases = [
        ("exchange 3: VR_I2C_READ_WORD value=0xa003 index=0x0020 read-back=2 -> ok [ef be]",
         Exchange(3, "VR_I2C_READ_WORD", 0xA003, 0x20, 2, True, b"\xef\xbe", None)),
        ("exchange 12: VR_PORT_READ value=0x0000 index=0x0005 read-back=1 -> failed (error 31)",
         Exchange(12, "VR_PORT_READ", 0, 5, 1, False, b"", 31)),
        ("exchange 1: VR_I2C_WRITE_WORD value=0x1234 index=0x0020 read-back=0 -> ok",
         Exchange(1, "VR_I2C_WRITE_WORD", 0x1234, 0x20, 0, True, b"", None)),
        ("open \\\\?\\usb#x -> ok", None),
    ]
    for line, expected in cases:
        assert parse_exchange(line) == expected, line


SPI = {0x001: 0x00000001, 0x002: 0x80000000, 0x003: 0xFFFFFFFF, 0xFFF: 0xDEADBEEF, 0x010: 0x7FFFFFFF}


@pytest.mark.simulated_board(spi_registers=SPI)
def test_spi_reads_give_all_32_bits(simulated_board: SimulatedBoard) -> None:
    board = simulated_board.board
    assert {register: board.spi_read(register) for register in SPI} == SPI
    assert board.spi_read(0x004) == 0


def settings_in_the_simulators_header() -> list[str]:
    """The variables of kSettings in sim/include/sim/settings.h."""
    header = (REPO / "sim" / "include" / "sim" / "settings.h").read_text()
    variables = dict(re.findall(r'constexpr Setting (k\w+) = \{\s*"(\w+)"', header))
    listed = re.search(r"kSettings\[\] = \{(.*?)\};", header, re.S)
    assert listed, "no kSettings list in settings.h"
    return [variables[name] for name in re.findall(r"k\w+", listed.group(1))]


def test_the_fixture_clears_every_setting_the_simulator_reads() -> None:
    # A setting the fixture left to the environment would reach every test.
    assert sorted(SETTINGS) == sorted(settings_in_the_simulators_header())
