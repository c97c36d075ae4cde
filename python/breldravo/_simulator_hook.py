"""Python callbacks on the reads and writes of a simulated target's registers,
through the simulator's own entry point BrelDravoSim_SetTargetHook.

Natively the library runs on the simulator's shared library,
libBrelDravoSim.so.1, which exports the entry point; it is taken from the
process as the library loaded it, so the hook reaches the very board the
library talks to. On Windows the simulator is linked into the simulated
BrelDravo.dll, whose exports are the library's fixed set: no hook there.
"""

from __future__ import annotations

import ctypes
import enum
import os
from typing import Callable, Optional, Union

from . import _library
from .board import _calls

SIMULATOR_LIBRARY = "libBrelDravoSim.so.1"
ENTRY_POINT = "BrelDravoSim_SetTargetHook"
# The hook's answers besides a value (sim/include/sim/hook.h).
_KEEP = -1
_NACK = -2


class Access(enum.IntEnum):
    """What a hooked exchange does with the register: the hook's access codes."""

    BYTE_READ = 0
    BYTE_WRITE = 1
    WORD_READ = 2
    WORD_WRITE = 3

    @property
    def is_write(self) -> bool:
        """True for the writes."""
        return self in (Access.BYTE_WRITE, Access.WORD_WRITE)

    @property
    def largest(self) -> int:
        """The largest value of the register: 0xff for bytes, 0xffff for words."""
        return 0xFF if self in (Access.BYTE_READ, Access.BYTE_WRITE) else 0xFFFF


class Nack(enum.Enum):
    """The type of NACK."""

    NACK = "NACK"


# What a callback returns to fail the exchange as not acknowledged.
NACK = Nack.NACK

# callback(access, register, value): value is what the chip is about to give
# (a read) or store (a write); it returns the value to give or store instead,
# None to leave it, or NACK.
AccessCallback = Callable[[Access, int, int], Union[int, None, Nack]]

_HookFunction = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_uint)
_set_target_hook: Optional[Callable[[int, Optional[int], None], int]] = None


def _unavailable(why: str) -> NotImplementedError:
    return NotImplementedError(f"a hook on a simulated target's registers is not available: {why}")


def set_target_hook_function() -> Callable[[int, Optional[int], None], int]:
    """BrelDravoSim_SetTargetHook(address word, hook address or None, context) of
    the simulator the loaded library runs on; NotImplementedError where there is none."""
    global _set_target_hook
    if _set_target_hook is not None:
        return _set_target_hook
    if _library.WINDOWS:
        raise _unavailable(
            "on Windows the simulator is linked into the simulated BrelDravo.dll, whose exports "
            f"are the library's fixed set, without {ENTRY_POINT}; hooks work natively only, "
            f"where the library runs on {SIMULATOR_LIBRARY}"
        )
    lib = _library.library()
    try:
        simulator = ctypes.CDLL(SIMULATOR_LIBRARY, mode=os.RTLD_NOLOAD)
    except OSError:
        raise _unavailable(
            f"{lib._name} does not run on the simulator ({SIMULATOR_LIBRARY} is not loaded): "
            "load the library of a simulator build"
        ) from None
    try:
        function = getattr(simulator, ENTRY_POINT)
    except AttributeError:
        raise _unavailable(
            f"{SIMULATOR_LIBRARY}, which {lib._name} runs on, does not export {ENTRY_POINT}"
        ) from None
    function.argtypes = [ctypes.c_uint, ctypes.c_void_p, ctypes.c_void_p]
    function.restype = ctypes.c_int
    _set_target_hook = function
    return function  # type: ignore[no-any-return]


class TargetHooks:
    """The callbacks set on simulated targets, each held here while the
    simulator may call it, and what they raised."""

    def __init__(self) -> None:
        """No hooks yet."""
        self._set: dict[int, object] = {}  # the ctypes functions the simulator may call
        self.errors: list[BaseException] = []

    def set(self, address_word: int, callback: Optional[AccessCallback]) -> None:
        """Calls callback on every read and write of the target's registers from
        now on, in place of the target's earlier callback; None removes it.
        ValueError when the board has no such target."""
        set_hook = set_target_hook_function()
        hook = None if callback is None else _HookFunction(self._calling(address_word, callback))
        with _calls:
            failed = set_hook(address_word, None if hook is None else ctypes.cast(hook, ctypes.c_void_p).value, None)
        # The replaced callback is released only now that the simulator no longer holds it.
        if hook is None:
            self._set.pop(address_word, None)
        elif failed:
            raise ValueError(f"the simulated board has no I2C target 0x{address_word:04x} to call a hook for")
        else:
            self._set[address_word] = hook

    def remove_all(self) -> None:
        """Removes every callback set here."""
        for address_word in list(self._set):
            self.set(address_word, None)

    def _calling(self, address_word: int, callback: AccessCallback) -> Callable[[Optional[int], int, int, int], int]:
        def hook(context: Optional[int], access: int, register: int, value: int) -> int:
            try:
                kind = Access(access)
                result = callback(kind, register, value)
                if result is None:
                    return _KEEP
                if result is NACK:
                    return _NACK
                where = (
                    f"a hook on I2C target 0x{address_word:04x} returned {result!r} for the "
                    f"{kind.name} of register 0x{register:04x}"
                )
                if not isinstance(result, int) or isinstance(result, bool):
                    raise TypeError(f"{where}: not an int, None or NACK")
                if not 0 <= result <= kind.largest:
                    raise ValueError(f"{where}: not 0 to 0x{kind.largest:x}")
                return result
            except BaseException as error:  # kept for the test, never lost in the library's call
                self.errors.append(error)
                return _NACK

        return hook
