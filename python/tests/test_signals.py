"""Signals during calls: the open's output swap is never torn, and a handler
may use the board while a call is under way without a deadlock."""

from __future__ import annotations

from conftest import RunBoard, check_ran
from test_transfers import IMAGE

DEVICE_LINE = b"DeviceName = (\\\\?\\usb#vid_0b1a&pid_d7a0#breldravo-simulator"


def test_a_sigint_storm_during_opens_never_leaves_stdout_swapped(run_board: RunBoard) -> None:
    # A thread sends SIGINT as fast as it can while the main thread opens
    # again and again, catching every KeyboardInterrupt, until at least 300
    # opens are done and 20 of them were interrupted (within a generous
    # minute). Each marker written to descriptor 1 after an open must reach
    # the real stdout.
    run = check_ran(
        run_board(
            """
            import os, signal, threading, time
            # Ctrl-C's KeyboardInterrupt, but only once an open has begun.
            armed = False
            def interrupt(signum, frame):
                global armed
                if armed:
                    armed = False
                    raise KeyboardInterrupt
            signal.signal(signal.SIGINT, interrupt)
            stop = threading.Event()
            def storm():
                while not stop.is_set():
                    os.kill(os.getpid(), signal.SIGINT)
                    time.sleep(0.00005)
            sender = threading.Thread(target=storm)
            sender.start()
            board = Board()
            def attempt():
                global armed
                try:
                    armed = True
                    board.open()
                finally:
                    armed = False
            opens = interrupted = 0
            deadline = time.monotonic() + 60
            while (opens < 300 or interrupted < 20) and time.monotonic() < deadline:
                try:
                    attempt()
                except KeyboardInterrupt:
                    interrupted += 1
                os.write(1, b"marker %d\\n" % opens)
                opens += 1
            stop.set()
            sender.join()
            # An open the storm cut short may have left the board closed;
            # the next one, in peace, opens it.
            board.open()
            emit([opens, interrupted >= 20, board.is_open])
            """
        )
    )
    opens = run.values[0][0]
    markers = [line for line in run.stdout.split(b"\n") if line.startswith(b"marker ")]
    assert markers == [b"marker %d" % n for n in range(opens)]
    assert run.values == [[opens, True, True]]


def test_without_a_writable_temporary_directory_the_lines_pass_straight_through(
    run_board: RunBoard,
) -> None:
    run = check_ran(
        run_board(
            """
            import tempfile
            tempfile.tempdir = "/nonexistent/temporary"
            with Board() as board:
                emit([board.is_open, board.device_path, board.read(0).hex()])
            """
        )
    )
    assert run.values == [[True, None, "00"]]
    assert DEVICE_LINE in run.stdout


def test_a_signal_handler_may_use_the_board_during_a_long_run(run_board: RunBoard) -> None:
    # SIGALRM fires every millisecond during long byte and word writes to
    # target 0xa003 (at least 20 rounds, and more until the handler has run,
    # within a generous minute); its handler reads target 0xa050 (which also
    # makes the board hear of device 0x50). No deadlock, and every write
    # lands on 0xa003.
    run = check_ran(
        run_board(
            """
            import signal, time
            with Board() as board:
                eeprom = board.target(0x50)
                seen = []
                def handler(signum, frame):
                    seen.append(eeprom.read(0)[0])
                signal.signal(signal.SIGALRM, handler)
                signal.setitimer(signal.ITIMER_REAL, 0.001, 0.001)
                rounds = 0
                deadline = time.monotonic() + 60
                while (rounds < 20 or not seen) and time.monotonic() < deadline:
                    data = bytes((rounds + i) & 0xff for i in range(2000))
                    words = [(rounds + i) & 0xffff for i in range(1500)]
                    board.write(0x100, data)
                    board.write_words(0x100, words)
                    rounds += 1
                signal.setitimer(signal.ITIMER_REAL, 0)
                emit([len(seen) > 0, set(seen) == {0x50}])
                emit([board.read(0x100, 2000) == data, board.read_words(0x100, 1500) == words])
                emit(eeprom.read(0, 16).hex())
            """,
            image=IMAGE,
        )
    )
    assert run.values == [[True, True], [True, True], "50" + "00" * 15]


def test_a_nested_call_makes_the_run_name_its_target_again(run_board: RunBoard) -> None:
    # A logging handler runs while a write's chunks are under way: after its
    # read of another target, the write's next chunk names 0xa003 again.
    run = check_ran(
        run_board(
            """
            import logging
            with Board() as board:
                eeprom = board.target(0x50)
                class Nested(logging.Handler):
                    def emit(self, record):
                        if record.args[0] == "Dravo_WriteI2C" and not self.done:
                            self.done = True
                            eeprom.read(0)
                nested = Nested()
                nested.done = False
                logger = logging.getLogger("breldravo")
                logger.addHandler(nested)
                logger.setLevel(logging.DEBUG)
                board.write(0, bytes(range(256)) * 3)
                logger.removeHandler(nested)
                emit(board.read(0, 768) == bytes(range(256)) * 3)
                emit(eeprom.read(0, 16).hex())
            """,
            image=IMAGE,
        )
    )
    assert run.values == [True, "50" + "00" * 15]
    setups = [n for n, line in enumerate(run.exchanges) if line.startswith("VR_I2C_WORD_SETUP")]
    # One setup before the first chunk, the probe of 0x50, another before the second chunk.
    first_chunk = 512
    assert run.exchanges[setups[0]].startswith("VR_I2C_WORD_SETUP value=0xa003")
    assert run.exchanges[setups[0] + 1 + first_chunk].startswith("VR_I2C_READ_BYTE value=0xa050")
    assert run.exchanges[setups[1]].startswith("VR_I2C_WORD_SETUP value=0xa003")
    assert setups[1] == setups[0] + first_chunk + 2
