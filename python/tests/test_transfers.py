"""Every Board method's main path on the simulated board: what it sends and
what it gives back."""

from __future__ import annotations

import pytest

from conftest import RunBoard, check_ran

IMAGE = """\
    I2C target 0xa003 (hardware address 0xa0, device address 0x03): byte registers 0x0000 to 0x001f
           0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef
    0000: 42 44 01 00 7f 80 ff 10 00 00 00 00 00 00 00 00    BD..............
    0010: 44 72 61 76 6f 20 65 76 61 6c 00 00 00 00 00 00    Dravo eval......
    I2C target 0xa003 (hardware address 0xa0, device address 0x03): word registers 0x0000 to 0x000f
           0,8  1,9  2,a  3,b  4,c  5,d  6,e  7,f
    0000: 1234 beef 0001 8000 0000 0000 0000 0000
    I2C target 0xa050 (hardware address 0xa0, device address 0x50): byte registers 0x0000 to 0x000f
           0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef
    0000: 50 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00    P...............
    I2C target 0xb011 (hardware address 0xb0, device address 0x11): byte registers 0x0000 to 0x000f
           0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef
    0000: 11 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00    ................
"""


def test_reads_give_the_registers_of_the_image(run_board: RunBoard) -> None:
    run = check_ran(
        run_board(
            """
            with Board() as board:
                emit(board.read(0x10, 10).decode())
                emit(board.read(0x04, 4).hex())
                emit(board.read_words(0, 4))
                emit({str(k): v for k, v in board.dump(0x00, 0x03).items()})
                emit({str(k): v for k, v in board.dump(0x01, 0x02, words=True).items()})
                emit(len(board.dump()))
            """,
            image=IMAGE,
        )
    )
    assert run.values == [
        "Dravo eval",
        "7f80ff10",
        [0x1234, 0xBEEF, 0x0001, 0x8000],
        {"0": 0x42, "1": 0x44, "2": 0x01, "3": 0x00},
        {"1": 0xBEEF, "2": 0x0001},
        256,
    ]


# Each call with the requests it must send (the trace's exchange lines without
# the bytes delivered), after `with Board() as board:`.
SENDS = [
    ("board.read(0xfffe, 2)", [
        "VR_I2C_READ_BYTE value=0xa003 index=0xfffe read-back=1",
        "VR_I2C_READ_BYTE value=0xa003 index=0xffff read-back=1",
    ]),
    ("board.write(0x07, b'\\x55\\xaa')", [
        "VR_I2C_WORD_SETUP value=0xa003 index=0x0000 read-back=0",
        "VR_I2C_WRITE_BYTE value=0xa055 index=0x0007 read-back=1",
        "VR_I2C_WRITE_BYTE value=0xa0aa index=0x0008 read-back=1",
    ]),
    ("board.write(0x07, [0x01, 0x02])", [
        "VR_I2C_WORD_SETUP value=0xa003 index=0x0000 read-back=0",
        "VR_I2C_WRITE_BYTE value=0xa001 index=0x0007 read-back=1",
        "VR_I2C_WRITE_BYTE value=0xa002 index=0x0008 read-back=1",
    ]),
    ("board.read_words(0x20, 2)", [
        "VR_I2C_WORD_SETUP value=0xa003 index=0x0000 read-back=1",
        "VR_I2C_READ_WORD value=0xa003 index=0x0020 read-back=2",
        "VR_I2C_READ_WORD value=0xa003 index=0x0021 read-back=2",
    ]),
    ("board.write_words(0x20, [0x1234, 0xbeef])", [
        "VR_I2C_WORD_SETUP value=0xa003 index=0x0000 read-back=0",
        "VR_I2C_WRITE_WORD value=0x1234 index=0x0020 read-back=0",
        "VR_I2C_WRITE_WORD value=0xbeef index=0x0021 read-back=0",
    ]),
    ("board.set_address(0x50, 0xb0); board.send_hardware_address()", [
        "VR_SET_I2C_HW_ADDRESS value=0x00b0 index=0x0000 read-back=1",
    ]),
    ("board.read_port(0xffff)", ["VR_PORT_READ value=0x0000 index=0xffff read-back=1"]),
    ("board.write_port(0x20, 0x5a)", ["VR_PORT_WRITE value=0x005a index=0x0020 read-back=1"]),
    ("board.read_buffer(0xfffe, 2)", [
        "VR_BUFFER_READ_WORD value=0x0000 index=0xfffe read-back=2",
        "VR_BUFFER_READ_WORD value=0x0000 index=0xffff read-back=2",
    ]),
    ("board.write_buffer(5, [0x1234, 0xffff])", [
        "VR_BUFFER_WRITE_WORD value=0x1234 index=0x0005 read-back=1",
        "VR_BUFFER_WRITE_WORD value=0xffff index=0x0006 read-back=1",
    ]),
    ("board.buffer_to_i2c(0x40, 256)", [
        "VR_I2C_WRITE_FROM_BUFFER value=0xa003 index=0x4000 read-back=1",
    ]),
    ("board.buffer_from_i2c(0xff, 3)", [
        "VR_I2C_READ_TO_BUFFER value=0xa003 index=0xff03 read-back=1",
    ]),
    ("board.spi_write(0xbeef0050)", ["VR_SPI_WRITE_DWORD value=0x0050 index=0xbeef read-back=1"]),
    ("board.spi_read(0xfff)", ["VR_SPI_READ_DWORD value=0xfffe index=0x0000 read-back=4"]),
    ("board.set_address(0x50); board.read(0)", [
        "VR_I2C_READ_BYTE value=0xa050 index=0x0000 read-back=1",
    ]),
]


@pytest.mark.parametrize("call, requests", SENDS, ids=[call for call, _ in SENDS])
def test_each_method_sends_its_requests(run_board: RunBoard, call: str, requests: list[str]) -> None:
    run = check_ran(run_board(f"with Board() as board:\n    {call}\n", image=IMAGE))
    assert [line.split(" -> ")[0] for line in run.exchanges] == requests


def test_written_values_read_back_and_moves_go_through_the_buffer(run_board: RunBoard) -> None:
    run = check_ran(
        run_board(
            """
            with Board() as board:
                board.write(0x10, bytearray(b"\\x11\\x22\\x33"))
                emit(board.read(0x10, 3).hex())
                board.write_words(0x08, [0xa0a0, 0x0303])
                emit(board.read_words(0x08, 2))
                board.write_port(0x20, 0x5a)
                emit(board.read_port(0x20))
                board.write_buffer(0, [0x1ab, 0x2cd, 0x3ef])
                emit(board.read_buffer(0, 3))
                board.buffer_to_i2c(0x40, 3)
                emit(board.read(0x40, 3).hex())
                board.buffer_from_i2c(0x10, 2)
                emit(board.read_buffer(0, 3))
                board.spi_write(0x12340050)
                emit(board.spi_read(5))
            """
        )
    )
    assert run.values == [
        "112233",
        [0xA0A0, 0x0303],
        0x5A,
        [0x1AB, 0x2CD, 0x3EF],
        "abcdef",
        [0x11, 0x22, 0x3EF],
        0x1234,
    ]


def test_runs_are_one_library_call(run_board: RunBoard) -> None:
    # Counts the calls that reach the library's exports.
    run = check_ran(
        run_board(
            """
            import breldravo.board as board_module
            real = board_module.library()
            calls = []
            class Counting:
                def __getattr__(self, name):
                    function = getattr(real, name)
                    def counted(*args):
                        calls.append(name)
                        return function(*args)
                    return counted
            board_module.library = lambda: Counting()
            with Board() as board:
                board.write(0, bytes(1))  # the first write after the open names its target
                for run in ("board.read(0, 300)", "board.write(0, bytes(300))",
                            "board.read_words(0, 300)", "board.write_words(0, [0] * 300)",
                            "board.read_buffer(0, 300)", "board.dump(0, 299)",
                            "board.dump(0, 299, words=True)"):
                    calls.clear()
                    eval(run)
                    emit([run, calls])
            """
        )
    )
    for run_text, calls in run.values:
        assert len(calls) == 1, (run_text, calls)


def test_detect_lists_the_answering_device_addresses(run_board: RunBoard) -> None:
    run = check_ran(
        run_board(
            """
            with Board() as board:
                board.set_address(0x42)
                emit(board.detect())
                emit(board.device_address)
                board.set_address(0x42, 0xb0)
                emit(board.detect())
                emit(board.detect(0x12, 0xff))
                board.set_address(0x03, 0xa0)
                emit(board.read(0, 1).hex())
            """,
            image=IMAGE,
        )
    )
    assert run.values == [[0x03, 0x50], 0x42, [0x11], [], "42"]
    probes = [line for line in run.exchanges if "index=0x0000 read-back=1" in line]
    assert len(probes) == 256 + 256 + 238 + 1
    assert probes[0].startswith("VR_I2C_READ_BYTE value=0xa000 ")
    assert probes[255].startswith("VR_I2C_READ_BYTE value=0xa0ff ")


def test_byte_writes_land_on_the_chosen_target(run_board: RunBoard) -> None:
    # A byte write names no device: the board writes the one it last heard
    # of (0x03 at the start, the last one that answered after detect()).
    run = check_ran(
        run_board(
            """
            with Board() as board:
                board.set_address(0x50)
                board.write(0x0c, b"\\x77")
                board.set_address(0x03)
                emit(board.detect(0x50, 0x50))
                board.write(0x0d, b"\\x66")
                emit(board.read(0x0c, 2).hex())
                board.set_address(0x50)
                emit(board.read(0x0c, 2).hex())
                board.set_address(0x51)
                try:
                    board.write(0x0c, b"\\x55")
                except TargetNotAnsweringError as error:
                    emit(str(error))
            """,
            image=IMAGE,
        )
    )
    assert run.values == [
        [0x50], "0066", "7700",
        "Dravo_WriteI2CWord failed naming I2C target 0xa051 (a word setup) before the byte "
        "writes; nothing written; check that a target answers at that address word",
    ]
    writes = [line for line in run.exchanges if line.startswith("VR_I2C_WRITE_BYTE")]
    assert len(writes) == 2  # nothing was written for 0x51


def test_addresses_survive_reopening_and_do_not_leak_between_boards(run_board: RunBoard) -> None:
    run = check_ran(
        run_board(
            """
            with Board() as board:
                board.set_address(0x50, 0xb0)
                board.open()  # the library sets the hardware address back to 0xa0
                emit([board.address_word, board.read(0).hex()])
            with Board() as other:
                emit([other.address_word, other.read(0).hex()])
            """,
            image=IMAGE.replace("0xb011", "0xb050"),
        )
    )
    assert run.values == [[0xB050, "11"], [0xA003, "42"]]


def test_spi_read_of_a_register_holding_one_is_one_without_a_warning(run_board: RunBoard) -> None:
    run = check_ran(
        run_board(
            """
            with Board() as board:
                board.spi_write(0x00010050)  # register 5 := 1
                board.spi_write(0x00020060)  # register 6 := 2
                with warnings.catch_warnings():
                    warnings.simplefilter("error")
                    emit([board.spi_read(5), board.spi_read(6)])
            """
        )
    )
    assert run.values == [[1, 2]]


def test_calls_from_threads_do_not_overlap(run_board: RunBoard) -> None:
    # ctypes lets other threads run during a call; the library's calls must not
    # overlap, so each run's exchanges stay together in the trace.
    run = check_ran(
        run_board(
            """
            import threading
            with Board() as board:
                def registers():
                    for _ in range(5):
                        board.read(0, 500)
                def buffer():
                    for _ in range(5):
                        board.read_buffer(0, 500)
                threads = [threading.Thread(target=registers), threading.Thread(target=buffer)]
                for thread in threads:
                    thread.start()
                for thread in threads:
                    thread.join()
            """
        )
    )
    codes = [line.split(" ")[0] for line in run.exchanges]
    assert len(codes) == 5000
    runs = [codes[i : i + 500] for i in range(0, 5000, 500)]
    assert all(len(set(block)) == 1 for block in runs), "runs of two threads interleaved"
