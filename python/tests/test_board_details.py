"""Smaller promises of Board: its repr, its DEBUG records, detect()'s word on
failed exchanges, and the target a write lands on after detect()."""

from __future__ import annotations

import logging
import re

import pytest

from breldravo import Board
from breldravo.testing import SimulatedBoard

EEPROM = {"target": 0xA050, "registers": {0x00: 0x45}}


def test_repr_shows_state_path_and_target(simulated_board: SimulatedBoard) -> None:
    board = simulated_board.board
    board.set_address(0x50)
    assert repr(board) == f"<breldravo.Board open {board.device_path} target 0xa050>"
    assert board.device_path and board.device_path.startswith("\\\\?\\usb#vid_0b1a&pid_d7a0#breldravo")
    board.close()
    assert repr(board) == "<breldravo.Board closed target 0xa050>"
    assert repr(Board()) == "<breldravo.Board closed target 0xa003>"
    assert repr(board.target(0x51, 0xB0)) == "<breldravo.Target 0xb051 of <breldravo.Board closed target 0xa050>>"


def test_each_call_is_logged_at_debug(simulated_board: SimulatedBoard, caplog: pytest.LogCaptureFixture) -> None:
    board = simulated_board.board
    with caplog.at_level(logging.DEBUG, logger="breldravo"):
        board.write(0x10, b"\x01\x02")
        board.read(0x10, 2)
        board.write_port(0x20, 0x5A)
        board.read_words(0x20, 1)
        with pytest.raises(Exception):
            board.target(0x77).read(0)
    assert [record.getMessage() for record in caplog.records] == [
        "Dravo_WriteI2CWord(0x0000, [] (names 0xa003)) -> ok",
        "Dravo_WriteI2C(0x0010, 0102) -> ok",
        "Dravo_ReadI2C(0x0010, 2) -> 0102",
        "Dravo_WritePort(0x0020, 0x5a) -> ok",
        "Dravo_ReadI2CWord(0x0020, 1) -> [0]",
        "Dravo_ReadI2C(0x0000, 1) -> failed",
    ]
    caplog.clear()
    board.read(0x10, 2)  # not enabled: no record
    assert caplog.records == []


def test_detect_says_a_failed_exchange_reads_as_no_answer() -> None:
    doc = " ".join((Board.detect.__doc__ or "").split())
    assert "cannot tell a failed exchange from a target that does not answer" in doc


@pytest.mark.simulated_board(**EEPROM)
def test_write_detect_write_lands_on_the_chosen_device(simulated_board: SimulatedBoard) -> None:
    board = simulated_board.board
    board.write(0x08, b"\x11")
    assert board.detect(0x40, 0x5F) == [0x50]  # the board last heard of device 0x5f
    before = len(simulated_board.exchanges)
    board.write(0x09, b"\x22")
    sent = [(e.request, e.value) for e in simulated_board.exchanges[before:]]
    assert sent == [("VR_I2C_WORD_SETUP", 0xA003), ("VR_I2C_WRITE_BYTE", 0xA022)]
    assert board.read(0x08, 2) == b"\x11\x22"
    assert board.target(0x50).read(0x08, 2) == b"\x00\x00"


@pytest.mark.simulated_board(**EEPROM)
def test_a_target_handle_and_the_board_take_turns(simulated_board: SimulatedBoard) -> None:
    board = simulated_board.board
    eeprom = board.target(0x50)
    board.write(0x01, b"\xa1")
    eeprom.write(0x01, b"\xe1")
    board.write(0x02, b"\xa2")
    eeprom.write_words(0x03, [0xE3E3])
    board.write_words(0x03, [0xA3A3])
    assert board.read(0x01, 2) == b"\xa1\xa2"
    assert eeprom.read(0x01, 1) == b"\xe1"
    assert eeprom.read_words(0x03) == [0xE3E3]
    assert board.read_words(0x03) == [0xA3A3]
    assert (board.address_word, eeprom.address_word) == (0xA003, 0xA050)
    setups = [e.value for e in simulated_board.exchanges if e.request == "VR_I2C_WORD_SETUP"]
    # Each byte write names its target when the board last heard of the other.
    assert setups[:3] == [0xA003, 0xA050, 0xA003]
    assert re.fullmatch(r"<breldravo.Target 0xa050 of <breldravo.Board open .* target 0xa003>>", repr(eeprom))
