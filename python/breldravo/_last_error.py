"""The platform's last-error code as the loaded library sets it: on Windows
the thread's own (ctypes keeps it per call with use_last_error); natively
the stand-in's SetLastError/GetLastError that the library links."""

from __future__ import annotations

import ctypes
import sys
from typing import Callable, Optional


class LastError:
    """Clears and reads the last-error code the library's calls set."""

    def __init__(self, clear: Callable[[], None], get: Callable[[], int]) -> None:
        self.clear = clear
        self.get = get


_known: dict[int, Optional[LastError]] = {}


def _windows() -> LastError:
    # ctypes's copy of the thread's code, swapped in and out around each call
    # of a library loaded with use_last_error=True.
    set_last_error = getattr(ctypes, "set_last_error")
    get_last_error = getattr(ctypes, "get_last_error")

    def clear() -> None:
        set_last_error(0)

    return LastError(clear, lambda: int(get_last_error()))


def _stand_in(lib: ctypes.CDLL) -> Optional[LastError]:
    try:
        set_last_error = lib.SetLastError
        get_last_error = lib.GetLastError
    except AttributeError:
        return None
    set_last_error.argtypes = [ctypes.c_uint32]
    set_last_error.restype = None
    get_last_error.argtypes = []
    get_last_error.restype = ctypes.c_uint32
    def clear() -> None:
        set_last_error(0)

    return LastError(clear, lambda: int(get_last_error()))


def of(lib: ctypes.CDLL) -> Optional[LastError]:
    """The last-error code of lib's calls; None where lib offers none to read."""
    key = id(lib)
    if key not in _known:
        _known[key] = _windows() if sys.platform == "win32" else _stand_in(lib)
    return _known[key]
