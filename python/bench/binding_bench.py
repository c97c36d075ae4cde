"""What the Python binding costs per item on top of the C library.

Each case times a Board method on a run of items against the same run made
by calling the library's export directly through ctypes with a buffer made
beforehand: that is the C library doing the run plus one crossing into C, so
the difference per item is the binding's own cost (argument checks, the
buffer it makes, the result it builds). Runs natively on the simulated board
with its recording switched off, so that the simulator allocates nothing per
exchange. Prints a Markdown table; figures, not pass/fail.

    BRELDRAVO_LIBRARY=build/release/src/libBrelDravo.so python3 python/bench/binding_bench.py
    ... binding_bench.py --brief     # a quick run that only shows it works
"""

from __future__ import annotations

import argparse
import logging
import array
import ctypes
import os
import sys
import time
from pathlib import Path
from typing import Callable

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from breldravo import Board  # noqa: E402
from breldravo._library import library  # noqa: E402

USB_EXCHANGE_NS = 125_000  # one high-speed USB microframe
Call = Callable[[], object]


def simulator_recording(on: bool) -> None:
    """sim::setRecording of the simulator the native library links."""
    simulator = ctypes.CDLL("libBrelDravoSim.so.1")  # already loaded with the library
    set_recording = getattr(simulator, "_ZN3sim12setRecordingEb")
    set_recording.argtypes = [ctypes.c_bool]
    set_recording.restype = None
    set_recording(on)


def calls_lasting(call: Call, seconds: float) -> int:
    """How many calls of call take about seconds."""
    calls = 1
    while calls < 1 << 24:
        start = time.perf_counter_ns()
        for _ in range(calls):
            call()
        if time.perf_counter_ns() - start >= seconds * 1e9:
            break
        calls *= 2
    return calls


def per_call_ns(binding: Call, direct: Call, seconds: float, repetitions: int) -> tuple[float, float]:
    """The time per call of binding and of direct: the fastest of repetitions
    each (the machine's load only ever adds), the two measured in turn so
    that both see the same conditions."""
    calls = calls_lasting(direct, seconds)
    best = [float("inf"), float("inf")]
    for _ in range(repetitions):
        for which, call in enumerate((binding, direct)):
            start = time.perf_counter_ns()
            for _ in range(calls):
                call()
            best[which] = min(best[which], (time.perf_counter_ns() - start) / calls)
    return best[0], best[1]


def cases(board: Board, items: int) -> list[tuple[str, Call, Call]]:
    """(method, binding call, direct call of the export) for a run of items."""
    lib = library()
    data = bytes(range(256)) * (items // 256) + bytes(range(items % 256))
    words = [i & 0xFFFF for i in range(items)]
    # Arrays made beforehand; the direct calls pass their addresses, as the binding does.
    byte_array = array.array("B", data)
    word_array = array.array("H", words)
    write_word = lib.Dravo_Write_Word_ToBuffer

    def write_buffer_direct() -> None:
        for i, word in enumerate(words):
            write_word(i, word)

    return [
        ("read", lambda: board.read(0, items), lambda: lib.Dravo_ReadI2C(0, items, byte_array.buffer_info()[0])),
        ("write", lambda: board.write(0, data), lambda: lib.Dravo_WriteI2C(0, items, data)),
        ("read_words", lambda: board.read_words(0, items),
         lambda: lib.Dravo_ReadI2CWord(0, items, word_array.buffer_info()[0])),
        ("write_words", lambda: board.write_words(0, words),
         lambda: lib.Dravo_WriteI2CWord(0, items, word_array.buffer_info()[0])),
        ("read_buffer", lambda: board.read_buffer(0, items),
         lambda: lib.Dravo_Read_Word_FromBuffer(0, items, word_array.buffer_info()[0])),
        # The library writes one buffer word a call: its direct run is a loop.
        ("write_buffer", lambda: board.write_buffer(0, words), write_buffer_direct),
    ]


def logging_costs(board: Board, seconds: float, repetitions: int) -> None:
    """What the "breldravo" logger costs a one-item read: its check alone when
    DEBUG is off (the default), and a record per call when on."""
    logger = logging.getLogger("breldravo")
    check = logger.isEnabledFor
    off_ns, _ = per_call_ns(lambda: check(logging.DEBUG), lambda: None, seconds, repetitions)
    handler = logging.NullHandler()
    logger.addHandler(handler)
    logger.setLevel(logging.DEBUG)
    try:
        on_ns, _ = per_call_ns(lambda: board.read(0, 1), lambda: None, seconds, repetitions)
    finally:
        logger.removeHandler(handler)
        logger.setLevel(logging.NOTSET)
    plain_ns, _ = per_call_ns(lambda: board.read(0, 1), lambda: None, seconds, repetitions)
    print("| logging | ns per call |")
    print("|---|---:|")
    print(f"| off (the default): the isEnabledFor check | {off_ns:.1f} |")
    print(f"| read(0, 1), logging off | {plain_ns:.1f} |")
    print(f"| read(0, 1), DEBUG on (NullHandler) | {on_ns:.1f} |")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--brief", action="store_true", help="a quick run: few items, short times")
    arguments = parser.parse_args()
    counts = [1, 64] if arguments.brief else [1, 64, 4096]
    seconds = 0.002 if arguments.brief else 0.1
    repetitions = 1 if arguments.brief else 7

    print(f"Library: {os.environ.get('BRELDRAVO_LIBRARY', '(found by the package)')}")
    print(f"Python {sys.version.split()[0]}; fastest of {repetitions} runs of about {seconds} s each")
    print()
    print("| method | items | binding ns/item | C library ns/item | binding - C ns/item "
          "| of a 125 µs exchange |")
    print("|---|---:|---:|---:|---:|---:|")
    with Board() as board:
        simulator_recording(False)
        for items in counts:
            for name, binding, direct in cases(board, items):
                binding_ns, direct_ns = (
                    ns / items for ns in per_call_ns(binding, direct, seconds, repetitions)
                )
                extra = binding_ns - direct_ns
                print(f"| {name} | {items} | {binding_ns:.1f} | {direct_ns:.1f} | {extra:.1f} "
                      f"| {100 * extra / USB_EXCHANGE_NS:.4f}% |")
        print()
        logging_costs(board, seconds, repetitions)
        simulator_recording(True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
