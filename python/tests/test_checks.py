"""Bad arguments: TypeError or ValueError naming the argument and its range,
raised before anything is sent (the simulator's trace stays empty)."""

from __future__ import annotations

from typing import Any

import pytest

from conftest import RunBoard, check_ran, make_runner

REG = "reg must be 0x0 to 0xffff, got "

# (call on an open board, exception, message)
CASES = [
    ("board.read(-1)", "ValueError", REG + "-1"),
    ("board.read(0x10000)", "ValueError", REG + "0x10000"),
    ("board.read(1.0)", "TypeError", "reg must be an integer, not float"),
    ("board.read(None)", "TypeError", "reg must be an integer, not NoneType"),
    ("board.read('16')", "TypeError", "reg must be an integer, not str"),
    ("board.read(0, 0)", "ValueError", "count must be 1 to 0x10000 - reg (65536 for reg 0x0000), got 0"),
    ("board.read(0xfff0, 17)", "ValueError",
     "count must be 1 to 0x10000 - reg (16 for reg 0xfff0), got 17"),
    ("board.read(0, 2**62)", "ValueError",
     "count must be 1 to 0x10000 - reg (65536 for reg 0x0000), got 4611686018427387904"),
    ("board.read(0, 2.5)", "TypeError", "count must be an integer, not float"),
    ("board.write(0, 'abc')", "TypeError",
     "data must be bytes or a sequence of integers 0 to 0xff, not str"),
    ("board.write(0, None)", "TypeError",
     "data must be bytes or a sequence of integers 0 to 0xff, not NoneType"),
    ("board.write(0, 5)", "TypeError", "data must be bytes or a sequence of integers 0 to 0xff, not int"),
    ("board.write(0, [1, 256])", "ValueError", "data[1] must be 0x0 to 0xff, got 0x100"),
    ("board.write(0, [1, -1])", "ValueError", "data[1] must be 0x0 to 0xff, got -1"),
    ("board.write(0, [1.0])", "TypeError", "data[0] must be an integer, not float"),
    ("board.write(0, b'')", "ValueError",
     "data must hold 1 to 0x10000 - reg bytes (65536 for reg 0x0000), got 0"),
    ("board.write(0xffff, b'ab')", "ValueError",
     "data must hold 1 to 0x10000 - reg bytes (1 for reg 0xffff), got 2"),
    # Huge runs are refused by their length, before a single item is read.
    ("board.write(0, range(2**40))", "ValueError",
     "data must hold 1 to 0x10000 - reg bytes (65536 for reg 0x0000), got 1099511627776"),
    ("board.write_words(0, range(2**40))", "ValueError",
     "words must hold 1 to 0x10000 - reg words (65536 for reg 0x0000), got 1099511627776"),
    ("board.write_buffer(0, range(2**40))", "ValueError",
     "words must hold 1 to 0x10000 - index words (65536 for index 0x0000), got 1099511627776"),
    ("board.write(0, memoryview(bytes(0x10001)))", "ValueError",
     "data must hold 1 to 0x10000 - reg bytes (65536 for reg 0x0000), got 65537"),
    ("board.read_words(0, 0x10001)", "ValueError",
     "count must be 1 to 0x10000 - reg (65536 for reg 0x0000), got 65537"),
    ("board.write_words(0, [0x10000])", "ValueError", "words[0] must be 0x0 to 0xffff, got 0x10000"),
    ("board.write_words(0, [1, -1])", "ValueError", "words[1] must be 0x0 to 0xffff, got -1"),
    ("board.write_words(0, [None])", "TypeError", "words[0] must be an integer, not NoneType"),
    ("board.write_words(0, 'ab')", "TypeError", "words must be a sequence of integers 0 to 0xffff, not str"),
    ("board.write_words(0, b'ab')", "TypeError",
     "words must be a sequence of integers 0 to 0xffff, not bytes"),
    ("board.write_words(0, bytearray(b'ab'))", "TypeError",
     "words must be a sequence of integers 0 to 0xffff, not bytearray"),
    ("board.write_words(0, memoryview(b'ab'))", "TypeError",
     "words must be a sequence of integers 0 to 0xffff, not memoryview"),
    ("board.write_buffer(0, b'ab')", "TypeError",
     "words must be a sequence of integers 0 to 0xffff, not bytes"),
    ("board.write(0, memoryview(array.array('H', [0x1234])))", "TypeError",
     "data must be a memoryview of bytes (format 'B'), not of items of format 'H' (2 bytes each); "
     "write their values as words (write_words) or cast the view to 'B'"),
    ("board.write_words(0, [])", "ValueError",
     "words must hold 1 to 0x10000 - reg words (65536 for reg 0x0000), got 0"),
    ("board.dump(0x10, 0x0f)", "ValueError", "last must be 0x10 to 0xffff, got 0xf"),
    ("board.dump(0, 0x10, words=1)", "TypeError", "words must be a bool, not int"),
    ("board.detect(0, 0x100)", "ValueError", "last must be 0x0 to 0xff, got 0x100"),
    ("board.read_port(0x10000)", "ValueError", "port must be 0x0 to 0xffff, got 0x10000"),
    ("board.write_port(0, 0x100)", "ValueError", "value must be 0x0 to 0xff, got 0x100"),
    ("board.write_port(0, None)", "TypeError", "value must be an integer, not NoneType"),
    ("board.read_buffer(0, 0)", "ValueError",
     "count must be 1 to 0x10000 - index (65536 for index 0x0000), got 0"),
    ("board.write_buffer(0x10000, [1])", "ValueError", "index must be 0x0 to 0xffff, got 0x10000"),
    ("board.write_buffer(0xffff, [1, 2])", "ValueError",
     "words must hold 1 to 0x10000 - index words (1 for index 0xffff), got 2"),
    ("board.write_buffer(0, [1, 0x10000])", "ValueError", "words[1] must be 0x0 to 0xffff, got 0x10000"),
    ("board.buffer_to_i2c(0x100, 1)", "ValueError", "reg must be 0x0 to 0xff, got 0x100"),
    ("board.buffer_to_i2c(0, 0)", "ValueError", "count must be 1 to 256, got 0"),
    ("board.buffer_from_i2c(0, 257)", "ValueError", "count must be 1 to 256, got 257"),
    ("board.spi_write(-1)", "ValueError", "dword must be 0x0 to 0xffffffff, got -1"),
    ("board.spi_write(0x100000000)", "ValueError", "dword must be 0x0 to 0xffffffff, got 0x100000000"),
    ("board.spi_write(1.5)", "TypeError", "dword must be an integer, not float"),
    ("board.spi_read(0x1000)", "ValueError", "reg must be 0x0 to 0xfff, got 0x1000"),
    ("board.set_address(0x100)", "ValueError", "device must be 0x0 to 0xff, got 0x100"),
    ("board.set_address(0x50, 0x100)", "ValueError", "hardware must be 0x0 to 0xff, got 0x100"),
    ("board.set_address(1.5)", "TypeError", "device must be an integer, not float"),
    ("Board.force_install('')", "ValueError", "base_dir is empty"),
    ("Board.force_install(None)", "TypeError", "base_dir must be a str or path, not NoneType"),
    ("Board.install(b'C:\\\\Eval')", "TypeError", "base_dir must be a str or path, not bytes"),
    ("Board.install('C:\\\\E\\0val')", "ValueError", "base_dir holds a NUL character"),
    ("Board.force_install('x' * 491)", "ValueError",
     "base_dir is 491 bytes long (at most 490, so that base_dir\\Driver\\BrelDravo.inf fits 511)"),
    ("Board.install_loader_driver('x' * 494)", "ValueError",
     "base_dir is 494 bytes long (at most 493, so that base_dir\\Driver\\Tarnel.inf fits 511)"),
]


@pytest.fixture(scope="module")
def outcomes(tmp_path_factory: pytest.TempPathFactory) -> dict[str, Any]:
    """All cases in one process on one open board: each call's outcome and what
    the simulator received during it."""
    runner = make_runner(tmp_path_factory.mktemp("checks"))
    calls = repr([call for call, _, _ in CASES])
    run = check_ran(
        runner(
            f"""
            import array
            with Board() as board:
                for call in {calls}:
                    before = len(sent())
                    result = outcome(eval, call)
                    emit([call, result, sent()[before:], board.address_word])
            """
        )
    )
    return {call: (result, received, word) for call, result, received, word in run.values}


@pytest.mark.parametrize("call, exception, message", CASES, ids=[c[0] for c in CASES])
def test_bad_argument_is_refused_before_sending(
    outcomes: dict[str, Any], call: str, exception: str, message: str
) -> None:
    result, received, address_word = outcomes[call]
    assert result == [exception, message]
    assert received == []
    assert address_word == 0xA003  # a refused set_address changed nothing


def test_accepted_argument_forms(run_board: RunBoard) -> None:
    # Integers of any kind Python indexes with, bytes-like data, tuples, paths,
    # and the longest directory whose INF path fits the library's 511 bytes.
    run = check_ran(
        run_board(
            """
            import array, pathlib
            class Register:
                def __index__(self):
                    return 0x10
            with Board() as board:
                board.write(Register(), memoryview(b"\\x01\\x02"))
                board.write(0x12, (3, True))
                board.write_words(0, array.array("H", [7, 8]))
                board.write_buffer(0, (9,))
                emit([board.read(0x10, 4).hex(), board.read_words(0, 2), board.read_buffer(0)])
            Board.force_install(pathlib.PureWindowsPath("C:\\\\Eval"))
            emit(outcome(Board.force_install, "x" * 490))
            """,
            placed_inf=["C:\\Eval\\Driver\\BrelDravo.inf"],
        )
    )
    longest = "x" * 490 + "\\Driver\\BrelDravo.inf"
    assert run.values == [
        ["01020301", [7, 8], [9]],
        ["BoardError", f"Dravo_ForceInstall failed installing {longest} (the library showed the "
                       "error in a message box)"],
    ]
    installs = [line for line in run.trace if line.startswith("install-inf")]
    assert installs == [
        "install-inf C:\\Eval\\Driver\\BrelDravo.inf -> ok",
        f"install-inf {longest} -> failed (error 2)",
    ]
