"""Failed library calls: which exception, and what its message says."""

from __future__ import annotations

import pytest

from conftest import RunBoard, check_ran

RUN_NOTE = "went through; the library does not say how many)"
TARGET_HINT = "; check that a target answers at that address word"

# A call whose nth exchange fails, and the exception it must raise.
FAILURES = [
    ("board.read(0x10, 4)", 3, "TargetNotAnsweringError", "Dravo_ReadI2C",
     "Dravo_ReadI2C failed reading 4 byte registers from 0x0010 of I2C target 0xa003 "
     "(fewer than 4 " + RUN_NOTE + TARGET_HINT),
    ("board.read(0x10)", 1, "TargetNotAnsweringError", "Dravo_ReadI2C",
     "Dravo_ReadI2C failed reading 1 byte register from 0x0010 of I2C target 0xa003" + TARGET_HINT),
    # Exchange 1 is the word setup that names the write's target.
    ("board.write(0x10, b'ab')", 3, "TargetNotAnsweringError", "Dravo_WriteI2C",
     "Dravo_WriteI2C failed writing 2 byte registers from 0x0010 of I2C target 0xa003 "
     "(fewer than 2 " + RUN_NOTE + TARGET_HINT),
    ("board.write(0x10, b'ab')", 1, "TargetNotAnsweringError", "Dravo_WriteI2CWord",
     "Dravo_WriteI2CWord failed naming I2C target 0xa003 (a word setup) before the byte "
     "writes; nothing written" + TARGET_HINT),
    ("board.read_words(0x20, 3)", 1, "TargetNotAnsweringError", "Dravo_ReadI2CWord",
     "Dravo_ReadI2CWord failed reading 3 word registers from 0x0020 of I2C target 0xa003 "
     "(fewer than 3 " + RUN_NOTE + TARGET_HINT),
    ("board.write_words(0x20, [1, 2])", 3, "TargetNotAnsweringError", "Dravo_WriteI2CWord",
     "Dravo_WriteI2CWord failed writing 2 word registers from 0x0020 of I2C target 0xa003 "
     "(fewer than 2 " + RUN_NOTE + TARGET_HINT),
    ("board.dump(0x00, 0x0f)", 16, "TargetNotAnsweringError", "Dravo_ReadI2C",
     "Dravo_ReadI2C failed reading 16 byte registers from 0x0000 of I2C target 0xa003 "
     "(fewer than 16 " + RUN_NOTE + TARGET_HINT),
    ("board.send_hardware_address()", 1, "BoardError", "Dravo_SetI2CHWAddress",
     "Dravo_SetI2CHWAddress failed sending hardware address 0xa0"),
    ("board.read_port(0x20)", 1, "BoardError", "Dravo_ReadPort",
     "Dravo_ReadPort failed reading port 0x0020"),
    ("board.write_port(0x20, 0x5a)", 1, "BoardError", "Dravo_WritePort",
     "Dravo_WritePort failed writing 0x5a to port 0x0020"),
    ("board.read_buffer(0x100, 8)", 5, "BoardError", "Dravo_Read_Word_FromBuffer",
     "Dravo_Read_Word_FromBuffer failed reading 8 words from buffer position 0x0100 "
     "(fewer than 8 " + RUN_NOTE),
    ("board.write_buffer(5, [1, 2, 3])", 2, "BoardError", "Dravo_Write_Word_ToBuffer",
     "Dravo_Write_Word_ToBuffer failed writing 0x0002 at buffer position 0x0006 "
     "(1 word of 3 went through before it)"),
    ("board.buffer_to_i2c(0x40, 256)", 1, "TargetNotAnsweringError", "Dravo_Write_I2C_FromBuffer",
     "Dravo_Write_I2C_FromBuffer failed writing 256 byte registers from 0x40 of I2C target "
     "0xa003" + TARGET_HINT),
    ("board.buffer_from_i2c(0x10, 3)", 1, "TargetNotAnsweringError", "Dravo_Read_I2C_ToBuffer",
     "Dravo_Read_I2C_ToBuffer failed reading 3 byte registers from 0x10 of I2C target 0xa003"
     + TARGET_HINT),
    ("board.spi_write(0xbeef0050)", 1, "BoardError", "Dravo_Write_SPI_DWORD",
     "Dravo_Write_SPI_DWORD failed sending 0xbeef0050"),
]


@pytest.mark.parametrize(
    "call, nth, exception, library_call, message", FAILURES, ids=[f[0] for f in FAILURES]
)
def test_a_failed_call_raises_naming_call_and_items(
    run_board: RunBoard, call: str, nth: int, exception: str, library_call: str, message: str
) -> None:
    run = check_ran(
        run_board(
            f"""
            with Board() as board:
                try:
                    {call}
                except BoardError as error:
                    emit([type(error).__name__, error.call, str(error)])
            """,
            fail=[nth],
        )
    )
    assert run.values == [[exception, library_call, message]]
    # The run stopped at the failing exchange.
    assert len(run.exchanges) == nth
    assert "-> failed" in run.exchanges[-1]


def test_a_target_that_does_not_answer(run_board: RunBoard) -> None:
    run = check_ran(
        run_board(
            """
            with Board() as board:
                board.set_address(0x50, 0xb0)
                emit(outcome(board.read, 0))
                emit(issubclass(TargetNotAnsweringError, BoardError))
            """
        )
    )
    assert run.values == [
        ["TargetNotAnsweringError",
         "Dravo_ReadI2C failed reading 1 byte register from 0x0000 of I2C target 0xb050" + TARGET_HINT],
        True,
    ]


def test_a_failed_spi_read_raises_and_is_not_the_value_one(run_board: RunBoard) -> None:
    run = check_ran(
        run_board(
            """
            with Board() as board:
                board.spi_write(0x00010050)  # register 5 := 1
                with warnings.catch_warnings():
                    warnings.simplefilter("error")
                    for register in (5, 5, 5):
                        try:
                            emit(["ok", board.spi_read(register)])
                        except BoardError as error:
                            emit([type(error).__name__, error.call, error.register, str(error)])
            """,
            # Exchange 1 is the SPI write; the second of the three reads fails.
            fail=[3],
        )
    )
    assert run.values == [
        ["ok", 1],
        ["BoardError", "Dravo_Read_SPI_DWORD", 5,
         "Dravo_Read_SPI_DWORD failed reading SPI register 0x005 (error 31)"],
        ["ok", 1],
    ]


def test_spi_read_warns_only_where_no_last_error_code_tells(monkeypatch: pytest.MonkeyPatch) -> None:
    import breldravo.board as board_module
    from breldravo import AmbiguousResultWarning, Board

    class WithoutLastError:
        """A library whose SPI read answers 1 and that offers no last-error code."""

        def Dravo_SetI2CDeviceAddress(self, hardware: int, device: int) -> int:
            return 0

        def Dravo_Read_SPI_DWORD(self, reg: int) -> int:
            return 1

    board = Board()
    monkeypatch.setattr(board_module, "_open_generation", 7)
    board._generation = 7
    board._lib = WithoutLastError()  # type: ignore[assignment]
    with pytest.warns(AmbiguousResultWarning, match="offers no last-error code"):
        assert board.spi_read(0x12) == 1


# Every transfer of a Board that holds no board, and the call it names.
TRANSFERS = [
    ("board.read(0)", "Dravo_ReadI2C"),
    ("board.write(0, b'a')", "Dravo_WriteI2C"),
    ("board.read_words(0)", "Dravo_ReadI2CWord"),
    ("board.write_words(0, [1])", "Dravo_WriteI2CWord"),
    ("board.dump(0, 1)", "Dravo_ReadI2C"),
    ("board.detect()", "Dravo_ReadI2C"),
    ("board.send_hardware_address()", "Dravo_SetI2CHWAddress"),
    ("board.read_port(0)", "Dravo_ReadPort"),
    ("board.write_port(0, 0)", "Dravo_WritePort"),
    ("board.read_buffer(0)", "Dravo_Read_Word_FromBuffer"),
    ("board.write_buffer(0, [1])", "Dravo_Write_Word_ToBuffer"),
    ("board.buffer_to_i2c(0, 1)", "Dravo_Write_I2C_FromBuffer"),
    ("board.buffer_from_i2c(0, 1)", "Dravo_Read_I2C_ToBuffer"),
    ("board.spi_write(0)", "Dravo_Write_SPI_DWORD"),
    ("board.spi_read(0)", "Dravo_Read_SPI_DWORD"),
]


def test_without_an_open_board_every_transfer_raises_and_sends_nothing(run_board: RunBoard) -> None:
    calls = repr([call for call, _ in TRANSFERS])
    run = check_ran(
        run_board(
            f"""
            def each(board):
                for call in {calls}:
                    try:
                        eval(call)
                        emit([call, "ok"])
                    except NoBoardError as error:
                        emit([call, error.call, str(error)])
            never = Board()
            each(never)
            closed = Board()
            with closed:
                pass
            each(closed)
            first = Board()
            first.open()
            second = Board()
            second.open()
            emit([first.is_open, second.is_open])
            each(first)
            second.close()
            """
        )
    )
    not_open = "this Board is not open (use 'with Board() as board' or open())"
    expected = [[call, name, f"{name}: no board open: {not_open}"] for call, name in TRANSFERS]
    taken = [
        [call, name, f"{name}: no board open: another Board opened the board since"]
        for call, name in TRANSFERS
    ]
    assert run.values == expected + expected + [[False, True]] + taken
    assert run.exchanges == []


def test_no_board_present(run_board: RunBoard) -> None:
    run = check_ran(
        run_board(
            """
            board = Board()
            error = outcome(board.open)
            sys.stdout.flush()
            emit([error, board.is_open, board.device_path])
            with warnings.catch_warnings():
                emit(outcome(Board().__enter__))
            """,
            absent=True,
        )
    )
    message = (
        "no board opened (Dravo_OpenUsbDevice failed); the library said: Failed to open () = 259; "
        "check that the board is plugged in and powered and that its driver is installed"
    )
    assert run.values == [[["NoBoardError", message], False, None], ["NoBoardError", message]]
    # The library's failure line has no line end; the two opens print it twice.
    assert run.stdout == b"Failed to open () = 259Failed to open () = 259"
