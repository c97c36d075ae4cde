"""The errors' attributes survive pickling, copying and a trip from a worker process."""

from __future__ import annotations

import copy
import pickle

from breldravo import BoardError, NoBoardError, RunInterrupted, TargetNotAnsweringError
from breldravo.target import PollTimeout
from conftest import RunBoard, check_ran

ATTRIBUTES = ("call", "register", "port", "index", "count", "address_word", "done", "values")


def described(error: BaseException) -> list[object]:
    return [type(error).__name__, str(error)] + [getattr(error, name, "-") for name in ATTRIBUTES]


def test_errors_pickle_and_copy_whole() -> None:
    errors: list[BaseException] = [
        TargetNotAnsweringError("reading failed", "Dravo_ReadI2C", register=0x10, count=600,
                                address_word=0xA050, done=512, values=b"\x01" * 512),
        BoardError("port failed", "Dravo_ReadPort", port=0x20),
        NoBoardError("no board", "Dravo_OpenUsbDevice"),
        BoardError("buffer failed", "Dravo_Read_Word_FromBuffer", index=5, count=3, done=0, values=[]),
        RunInterrupted("interrupted", "Dravo_ReadI2CWord", register=0, count=2000, done=1024,
                       values=[7] * 1024),
    ]
    for error in errors:
        for rebuilt in (pickle.loads(pickle.dumps(error)), copy.copy(error), copy.deepcopy(error)):
            assert described(rebuilt) == described(error)
    timeout = pickle.loads(pickle.dumps(PollTimeout("did not reach", 0x42)))
    assert (str(timeout), timeout.last) == ("did not reach", 0x42)
    assert issubclass(RunInterrupted, KeyboardInterrupt)


def test_an_error_raised_in_a_worker_process_comes_back_whole(run_board: RunBoard) -> None:
    run = check_ran(
        run_board(
            """
            import multiprocessing, concurrent.futures
            def read_absent_target():
                with Board() as board:
                    board.set_address(0x50, 0xb0)
                    board.read(0x10, 4)
            def described(error):
                return [type(error).__name__, str(error), error.call, error.register, error.count,
                        error.address_word, error.done]
            context = multiprocessing.get_context("fork")
            with context.Pool(1) as pool:
                try:
                    pool.apply_async(read_absent_target).get(timeout=60)
                except BoardError as error:
                    emit(described(error))
            with concurrent.futures.ProcessPoolExecutor(1, mp_context=context) as executor:
                try:
                    executor.submit(read_absent_target).result(timeout=60)
                except BoardError as error:
                    emit(described(error))
            """
        )
    )
    expected = [
        "TargetNotAnsweringError",
        "Dravo_ReadI2C failed reading 4 byte registers from 0x0010 of I2C target 0xb050 (fewer "
        "than 4 went through; the library does not say how many); check that a target answers "
        "at that address word",
        "Dravo_ReadI2C", 0x10, 4, 0xB050, 0,
    ]
    assert run.values == [expected, expected]
