"""A lab engineer's tests of chip code on the simulated board: pip install
breldravo, then run pytest; the simulated_board fixture comes with it."""

from __future__ import annotations

import pytest

from breldravo import TargetNotAnsweringError
from breldravo.testing import SimulatedBoard


def enable_output(board: SimulatedBoard) -> None:
    """The code under test: sets bit 0 of the chip's control register 0x05."""
    board.board.target(0x03).update(0x05, mask=0x01, value=0x01)


@pytest.mark.simulated_board(registers={0x05: 0x80})
def test_enable_output_keeps_the_other_bits(simulated_board: SimulatedBoard) -> None:
    enable_output(simulated_board)
    assert simulated_board.board.read(0x05) == b"\x81"
    assert [e.request for e in simulated_board.exchanges] == [
        "VR_I2C_READ_BYTE", "VR_I2C_WORD_SETUP", "VR_I2C_WRITE_BYTE", "VR_I2C_READ_BYTE",
    ]


@pytest.mark.simulated_board(fail_exchange=1)
def test_enable_output_reports_a_dead_bus(simulated_board: SimulatedBoard) -> None:
    with pytest.raises(TargetNotAnsweringError) as failed:
        enable_output(simulated_board)
    assert (failed.value.register, failed.value.address_word) == (0x05, 0xA003)
