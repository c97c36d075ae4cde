"""The library's connection lines: let through to the C runtime's stdout as
they are, and read on the way where that can be done reliably."""

from __future__ import annotations

import contextlib
import ctypes
import os
import signal
import sys
import tempfile
import threading
from types import FrameType
from typing import Callable, Iterator, Optional, Tuple

_MARKER = b"DeviceName = ("
# The library keeps the device path in 280 bytes; a path that long may have
# been cut short, so it is not reported.
_LONGEST_WHOLE_PATH = 278


def _c_runtime_flush() -> Callable[[], None]:
    libc = ctypes.CDLL(None)
    fflush = libc.fflush
    fflush.argtypes = [ctypes.c_void_p]
    fflush.restype = ctypes.c_int

    def flush() -> None:
        fflush(None)

    return flush


def _write_all(descriptor: int, data: bytes) -> None:
    view = memoryview(data)
    while view:
        written = os.write(descriptor, view)
        view = view[written:]


@contextlib.contextmanager
def signals_deferred() -> Iterator[None]:
    """Holds back the Python handlers of signals (Ctrl-C's KeyboardInterrupt
    among them) for the block, so that none runs in the middle of it; each
    signal that arrived meanwhile is raised again once the block is done.

    Python runs handlers only in the main thread: elsewhere nothing can tear
    the block and nothing is changed."""
    if threading.current_thread() is not threading.main_thread():
        yield
        return
    arrived: list[int] = []

    def hold(signum: int, frame: Optional[FrameType]) -> None:
        arrived.append(signum)

    held: dict[signal.Signals, Callable[[int, Optional[FrameType]], object]] = {}
    try:
        for number in signal.valid_signals():
            try:
                handler = signal.getsignal(number)
            except (OSError, ValueError):
                continue
            if callable(handler):
                held[number] = handler
                signal.signal(number, hold)
        yield
    finally:
        for number, handler in held.items():
            signal.signal(number, handler)
        for signum in dict.fromkeys(arrived):
            signal.raise_signal(signum)


def run_passing_output_through(call: Callable[[], int]) -> Tuple[int, Optional[bytes]]:
    """Runs call and returns its result and what the C runtime printed meanwhile.

    Natively the C runtime's stdout (file descriptor 1) goes to a temporary
    file during the call, and what was printed is written on to descriptor 1
    unchanged afterwards. On Windows the library prints through its own C
    runtime, which this process cannot redirect reliably: the output goes
    straight through and None is returned for it, as when descriptor 1 is
    closed, or when no temporary file can be made (no writable temporary
    directory). Signals must be held back meanwhile (signals_deferred()), so
    that descriptor 1 is always put back.
    """
    if sys.platform == "win32":
        return call(), None
    try:
        saved = os.dup(1)
    except OSError:
        return call(), None
    try:
        try:
            capture = tempfile.TemporaryFile()
        except OSError:
            return call(), None
        with capture:
            flush = _c_runtime_flush()
            if sys.stdout is not None:
                sys.stdout.flush()
            flush()
            os.dup2(capture.fileno(), 1)
            try:
                result = call()
            finally:
                flush()
                os.dup2(saved, 1)
            capture.seek(0)
            printed = capture.read()
    finally:
        os.close(saved)
    _write_all(1, printed)
    return result, printed


def device_path_in(printed: Optional[bytes]) -> Optional[str]:
    """The path of the library's last "DeviceName = (...)" line, if whole."""
    if printed is None:
        return None
    start = printed.rfind(_MARKER)
    if start < 0:
        return None
    end = printed.find(b")\n", start)
    if end < 0:
        return None
    path = printed[start + len(_MARKER) : end]
    if b"\n" in path or len(path) > _LONGEST_WHOLE_PATH:
        return None
    return os.fsdecode(path)
