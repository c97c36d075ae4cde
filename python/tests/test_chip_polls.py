"""Target.poll() bounded by a number of reads, and Target.poll_ack() through
an EEPROM's write cycle, on chips whose time is counted in exchanges or on
the simulator's stepped clock, so that every count is exact."""

from __future__ import annotations

import pickle
from typing import Any

import pytest

from breldravo import PollTimeout, Target
from breldravo.testing import Exchange, SimulatedBoard

# Bit 0 of 0x05 settles to 1 three exchanges after 0x04 := 1; 0x06 keeps
# what it holds whatever is written.
SETTLING = {0xA003: ["settle 0x05 bits 0x01 to 1 after 3 exchanges when 0x04 is 1", "read-only 0x06"]}


def reads_since(simulated_board: SimulatedBoard, before: int) -> list[tuple[int, bool, bytes]]:
    """(register, ok, byte given) of each byte read after the first before exchanges."""
    exchanges = simulated_board.exchanges[before:]
    return [(e.index, e.ok, e.delivered) for e in exchanges if e.request == "VR_I2C_READ_BYTE"]


@pytest.mark.simulated_board(chips=SETTLING, registers={0x05: 0x40})
def test_poll_with_reads_gives_up_after_exactly_that_many(simulated_board: SimulatedBoard) -> None:
    # (reads allowed, timeout, what the poll gives): the bit is seen on the 4th read.
    cases = [(4, None, 0x41), (10, None, 0x41), (3, None, None), (3, 3600.0, None)]
    for reads, timeout, result in cases:
        simulated_board.fresh()
        chip = simulated_board.board.target(0x03)
        chip.write(0x04, b"\x01")
        before = len(simulated_board.exchanges)
        if result is not None:
            assert chip.poll(0x05, 0x01, mask=0x01, reads=reads, timeout=timeout, interval=0) == result
            assert reads_since(simulated_board, before) == [(0x05, True, b"\x40")] * 3 + [(0x05, True, b"\x41")]
        else:
            with pytest.raises(PollTimeout) as gave_up:
                chip.poll(0x05, 0x01, mask=0x01, reads=reads, timeout=timeout, interval=0)
            assert gave_up.value.last == 0x40
            bound = "in 3 reads" if timeout is None else "within 3600.0 s or 3 reads"
            assert str(gave_up.value) == (
                f"register 0x0005 of I2C target 0xa003 did not reach 0x01 (mask 0x01) {bound}; last read 0x40"
            )
            assert reads_since(simulated_board, before) == [(0x05, True, b"\x40")] * 3


@pytest.mark.simulated_board(chips=SETTLING, registers={0x06: 0x0C})
def test_poll_on_a_register_that_never_changes(simulated_board: SimulatedBoard) -> None:
    chip = simulated_board.board.target(0x03)
    chip.write(0x06, b"\xff")  # read-only: acknowledged, kept
    before = len(simulated_board.exchanges)
    with pytest.raises(PollTimeout) as gave_up:
        chip.poll(0x06, 0xFF, reads=25, interval=0)
    assert gave_up.value.last == 0x0C
    assert reads_since(simulated_board, before) == [(0x06, True, b"\x0c")] * 25


@pytest.mark.simulated_board(registers={0x05: 0x81})
def test_poll_bounds_are_checked_before_anything_is_sent(simulated_board: SimulatedBoard) -> None:
    chip = simulated_board.board.target(0x03)
    cases: list[tuple[dict[str, Any], type[Exception], str]] = [
        (dict(reads=0), ValueError, "reads must be 1 or more, got 0"),
        (dict(reads=-3), ValueError, "reads must be 1 or more, got -3"),
        (dict(reads=2.0), TypeError, "reads must be an integer, not float"),
        (dict(reads="2"), TypeError, "reads must be an integer, not str"),
        (dict(timeout=-1), ValueError, "timeout must be 0 or more seconds, got -1"),
        (dict(timeout="1"), TypeError, "timeout must be a number of seconds, not str"),
        (dict(interval=-0.5), ValueError, "interval must be 0 or more seconds, got -0.5"),
    ]
    for keywords, error, message in cases:
        with pytest.raises(error, match=f"^{message}$"):
            chip.poll(0x05, 0x81, **keywords)
        with pytest.raises(error, match=f"^{message}$"):
            chip.poll_ack(**keywords)
    assert simulated_board.exchanges == []
    # With neither bound the poll keeps its time bound of 1 s; a value there at once is one read.
    assert chip.poll(0x05, 0x81) == 0x81
    assert chip.poll(0x05, 0x01, 0x0F, 0.5, 0.01, 1) == 0x81  # every argument by position
    assert len(simulated_board.exchanges) == 2


def eeprom(simulated_board: SimulatedBoard) -> Target:
    return simulated_board.board.target(0x50)


def polls_after_the_write(simulated_board: SimulatedBoard) -> list[Exchange]:
    exchanges = simulated_board.exchanges
    (write,) = [n for n, e in enumerate(exchanges) if e.request == "VR_I2C_WRITE_BYTE"]
    return exchanges[write + 1 :]


# (chip line, clock step, polls poll_ack makes: the failed ones and the one that answers)
WRITE_CYCLES = [
    ("eeprom size 256 page 16 write-cycle 5ms", "1ms", 5),
    ("eeprom size 256 page 16 write-cycle 5ms", "250us", 20),
    ("eeprom size 256 page 16 write-cycle 3 exchanges", None, 4),
    ("eeprom size 256 page 16 write-cycle 0 exchanges", None, 1),
]


@pytest.mark.parametrize(
    "polls",
    [
        pytest.param(
            polls, marks=pytest.mark.simulated_board(chips={0xA050: [line]}, clock_step=step),
            id=line.split("write-cycle ")[1] + (f", clock step {step}" if step else ""),
        )
        for line, step, polls in WRITE_CYCLES
    ],
)
def test_poll_ack_waits_out_the_write_cycle(simulated_board: SimulatedBoard, polls: int) -> None:
    chip = eeprom(simulated_board)
    chip.write(0x10, b"\x5a")
    assert chip.poll_ack(reads=100) == polls
    reads = polls_after_the_write(simulated_board)
    # Failed as not acknowledged (ERROR_GEN_FAILURE, 31) while the cycle lasts.
    assert [(e.request, e.index, e.ok, e.error) for e in reads] == [
        ("VR_I2C_READ_BYTE", 0x00, False, 31)
    ] * (polls - 1) + [("VR_I2C_READ_BYTE", 0x00, True, None)]
    assert chip.read(0x10) == b"\x5a"
    # The target answers at once now: a second poll_ack is one read.
    assert chip.poll_ack(reads=1) == 1


@pytest.mark.simulated_board(chips={0xA050: ["eeprom size 256 page 16 write-cycle 5ms"]}, clock_step="0")
def test_poll_ack_gives_up_on_a_target_that_stays_busy(simulated_board: SimulatedBoard) -> None:
    # The clock stands still: the write cycle never ends.
    chip = eeprom(simulated_board)
    chip.write(0x10, b"\x5a")
    with pytest.raises(PollTimeout) as gave_up:
        chip.poll_ack(reads=7, reg=0x10)
    assert gave_up.value.last is None
    assert str(gave_up.value) == (
        "I2C target 0xa050 did not acknowledge a read of register 0x0010 in 7 reads (7 failed)"
    )
    assert pickle.loads(pickle.dumps(gave_up.value)).last is None
    assert [(e.index, e.ok) for e in polls_after_the_write(simulated_board)] == [(0x10, False)] * 7
    timed_out = r"^I2C target 0xa050 did not acknowledge a read of register 0x0000 within 0.05 s \(\d+ failed\)$"
    with pytest.raises(PollTimeout, match=timed_out):
        chip.poll_ack(0.05)


@pytest.mark.simulated_board(
    chips={0xA050: ["eeprom size 256 page 16 write-cycle 2 exchanges"]}, target=0xA050,
    registers={0x0D: 0xDD, 0x0E: 0xEE, 0x0F: 0xFF, 0x00: 0x01, 0x01: 0x02, 0x10: 0x10},
)
def test_poll_ack_after_a_buffer_move_that_wraps_in_its_page(simulated_board: SimulatedBoard) -> None:
    board = simulated_board.board
    board.set_address(0x50)
    board.write_buffer(0, [0xA1, 0xA2, 0xA3, 0xA4])
    board.buffer_to_i2c(0x0E, 4)  # 0x0e, 0x0f, then the page's 0x00, 0x01
    assert board.target(0x50).poll_ack(reads=10) == 3
    assert board.read(0x0D, 4) == b"\xdd\xa1\xa2\x10"
    assert board.read(0x00, 2) == b"\xa3\xa4"
