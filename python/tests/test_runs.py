"""Long runs: sent as library calls of at most RUN_CHUNK items, with the
exchanges of one call; a failure or Ctrl-C says how many items went through."""

from __future__ import annotations

import textwrap

import pytest

from breldravo import RUN_CHUNK
from conftest import RunBoard, check_ran

COUNT = 2 * RUN_CHUNK + 276

# Counts the library calls of each method through the DEBUG records.
COUNTING = """
import logging
class Calls(logging.Handler):
    def __init__(self):
        super().__init__()
        self.made = []
    def emit(self, record):
        self.made.append(record.args[0])
calls = Calls()
logging.getLogger("breldravo").addHandler(calls)
logging.getLogger("breldravo").setLevel(logging.DEBUG)
"""


def codes_and_indexes(exchanges: list[str]) -> list[tuple[str, int]]:
    return [(line.split()[0], int(line.split("index=")[1].split()[0], 16)) for line in exchanges]


def test_long_runs_are_several_calls_with_the_exchanges_of_one(run_board: RunBoard) -> None:
    run = check_ran(
        run_board(
            COUNTING + textwrap.dedent(f"""
            with Board() as board:
                for call in ("board.read(0, {COUNT})", "board.write(0, bytes({COUNT}))",
                             "board.read_words(0, {COUNT})", "board.write_words(0, [0] * {COUNT})",
                             "board.read_buffer(0, {COUNT})", "board.read(0, {RUN_CHUNK})"):
                    before = len(sent())
                    calls.made.clear()
                    eval(call)
                    emit([call, calls.made, len(sent()) - before])
            """)
        )
    )
    names = ["Dravo_ReadI2C", "Dravo_WriteI2C", "Dravo_ReadI2CWord", "Dravo_WriteI2CWord",
             "Dravo_Read_Word_FromBuffer"]
    made = [[name] * 3 for name in names] + [["Dravo_ReadI2C"]]
    made[1].insert(0, "Dravo_WriteI2CWord")  # the word setup that names the target
    assert [value[1] for value in run.values] == made
    sent = codes_and_indexes(run.exchanges)
    reads, rest = sent[:COUNT], sent[COUNT:]
    assert reads == [("VR_I2C_READ_BYTE", i) for i in range(COUNT)]
    # One word setup names the byte write's target; none per chunk.
    writes, rest = rest[: COUNT + 1], rest[COUNT + 1 :]
    assert writes == [("VR_I2C_WORD_SETUP", 0)] + [("VR_I2C_WRITE_BYTE", i) for i in range(COUNT)]
    for code in ("VR_I2C_READ_WORD", "VR_I2C_WRITE_WORD"):
        # A word run's calls each begin with their word setup.
        words, rest = rest[: COUNT + 3], rest[COUNT + 3 :]
        expected = []
        for first in range(0, COUNT, RUN_CHUNK):
            expected.append(("VR_I2C_WORD_SETUP", 0))
            expected += [(code, i) for i in range(first, min(COUNT, first + RUN_CHUNK))]
        assert words == expected
    buffer, rest = rest[:COUNT], rest[COUNT:]
    assert buffer == [("VR_BUFFER_READ_WORD", i) for i in range(COUNT)]
    assert len(rest) == RUN_CHUNK


IMAGE = """\
    I2C target 0xa003 (hardware address 0xa0, device address 0x03): byte registers 0x0000 to 0x0003
    0000: 07 08 09 0a
    I2C target 0xa003 (hardware address 0xa0, device address 0x03): word registers 0x0000 to 0x0001
    0000: 1234 beef
    """
NOTE = "the library does not say how many); check that a target answers at that address word"
# A long run whose nth exchange fails, and what its error holds.
FAILURES = [
    (f"board.read(0, {COUNT})", 600,
     ["Dravo_ReadI2C", COUNT, 512,
      f"Dravo_ReadI2C failed reading {COUNT} byte registers from 0x0000 of I2C target 0xa003 "
      f"(512 of {COUNT} went through, and fewer than 512 of the failing call's; " + NOTE,
      512, [7, 8, 9]]),
    (f"board.read_words(0, {COUNT})", 700,
     ["Dravo_ReadI2CWord", COUNT, 512,
      f"Dravo_ReadI2CWord failed reading {COUNT} word registers from 0x0000 of I2C target "
      f"0xa003 (512 of {COUNT} went through, and fewer than 512 of the failing call's; " + NOTE,
      512, [0x1234, 0xBEEF, 0]]),
    (f"board.read_buffer(0, {COUNT})", 1100,
     ["Dravo_Read_Word_FromBuffer", COUNT, 1024,
      f"Dravo_Read_Word_FromBuffer failed reading {COUNT} words from buffer position 0x0000 "
      f"(1024 of {COUNT} went through, and fewer than 276 of the failing call's; the library "
      "does not say how many)",
      1024, [0, 0, 0]]),
    (f"board.write(0, bytes({COUNT}))", 10,
     ["Dravo_WriteI2C", COUNT, 0,
      f"Dravo_WriteI2C failed writing {COUNT} byte registers from 0x0000 of I2C target 0xa003 "
      f"(fewer than 512 of {COUNT} went through; " + NOTE,
      None, None]),
]


@pytest.mark.parametrize("call, nth, expected", FAILURES, ids=[f[0] for f in FAILURES])
def test_a_failure_in_a_later_call_reports_what_went_through(
    run_board: RunBoard, call: str, nth: int, expected: list[object]
) -> None:
    run = check_ran(
        run_board(
            f"""
            with Board() as board:
                try:
                    {call}
                except BoardError as error:
                    values = error.values
                    emit([error.call, error.count, error.done, str(error),
                          None if values is None else len(values), values and list(values)[:3]])
            """,
            image=IMAGE,
            fail=[nth],
        )
    )
    assert run.values == [expected]


def test_ctrl_c_between_the_calls_of_a_run_keeps_what_was_read(run_board: RunBoard) -> None:
    # SIGALRM, whose handler raises KeyboardInterrupt as Ctrl-C does, fires
    # while long reads run; tried until one lands between two calls.
    run = check_ran(
        run_board(
            """
            import signal
            def ctrl_c(signum, frame):
                raise KeyboardInterrupt
            signal.signal(signal.SIGALRM, ctrl_c)
            with Board() as board:
                board.write(0, bytes(range(256)) * 256)
                outcome = None
                for attempt in range(200):
                    try:
                        signal.setitimer(signal.ITIMER_REAL, 0.0005 + attempt * 0.0001)
                        board.read(0, 65536)
                        signal.setitimer(signal.ITIMER_REAL, 0)
                    except RunInterrupted as interrupted:
                        if 0 < interrupted.done < 65536:
                            outcome = interrupted
                            break
                    except KeyboardInterrupt:
                        pass
                signal.setitimer(signal.ITIMER_REAL, 0)
                emit([outcome.call, outcome.register, outcome.count, outcome.done % 512,
                      outcome.values == bytes(range(256)) * (outcome.done // 256),
                      str(outcome) == f"Dravo_ReadI2C run of 65536 byte registers from 0x0000 "
                                      f"interrupted: {outcome.done} went through",
                      isinstance(outcome, KeyboardInterrupt)])
                emit(board.read(0, 4).hex())  # the board still answers
            """
        )
    )
    assert run.values == [["Dravo_ReadI2C", 0, 65536, 0, True, True, True], "00010203"]
