"""Opening and closing: the context manager, the library's connection lines,
the device path."""

from __future__ import annotations

from conftest import RunBoard, check_ran

PATH = "\\\\?\\usb#vid_0b1a&pid_d7a0#5&2f4c81e&0&1#{00873fe0-61a9-11d2-ab5f-01c150b2738c}"
OPENED = f"Attempting to open {PATH}\nDeviceName = ({PATH})\n".encode()


def test_with_opens_on_entry_and_closes_on_exit(run_board: RunBoard) -> None:
    run = check_ran(
        run_board(
            """
            board = Board()
            emit(board.is_open)
            with board as entered:
                emit([entered is board, board.is_open, board.device_path])
                board.read_port(1)
            emit([board.is_open, board.device_path])
            """
        )
    )
    assert run.values == [False, [True, True, PATH], [False, None]]
    events = [line.split(" ")[0] for line in run.trace[1:]]
    assert events == ["open", "exchange", "close"]


def test_with_closes_when_the_block_raises(run_board: RunBoard) -> None:
    run = run_board(
        """
        with Board() as board:
            board.write_port(1, 2)
            raise RuntimeError("lab script failed")
        """
    )
    assert run.returncode == 1
    assert "RuntimeError: lab script failed" in run.stderr
    assert run.trace[-1] == "close -> ok"
    assert [line.split(" ")[0] for line in run.trace[1:]] == ["open", "exchange", "close"]


def test_with_closes_when_a_transfer_fails(run_board: RunBoard) -> None:
    run = run_board(
        """
        with Board() as board:
            board.read(0, 2)
        """,
        fail=[2],
    )
    assert "TargetNotAnsweringError: Dravo_ReadI2C failed reading 2 byte registers" in run.stderr
    assert run.trace[-1] == "close -> ok"


def test_connection_lines_pass_through_as_printed(run_board: RunBoard) -> None:
    # In order with the script's own output, byte for byte, and also when
    # stdout is a pipe (as here).
    run = check_ran(
        run_board(
            """
            print("before", flush=True)
            with Board() as board:
                print("opened", board.device_path is not None)
                board.open()
                print("again")
            print("closed")
            """
        )
    )
    assert run.stdout == b"before\n" + OPENED + b"opened True\n" + OPENED + b"again\nclosed\n"


def test_no_device_path_without_a_stdout(run_board: RunBoard) -> None:
    # With descriptor 1 closed the lines cannot be read back; the open works.
    run = check_ran(
        run_board(
            """
            import os
            sys.stdout = None
            os.close(1)
            with Board() as board:
                emit([board.is_open, board.device_path, board.read_port(0)])
            """
        )
    )
    assert run.values == [[True, None, 0]]
