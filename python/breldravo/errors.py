"""The exceptions and warnings the package raises."""

from __future__ import annotations

from typing import Any, Optional, Sequence, Union

# Values read before a run stopped: bytes for byte registers, ints for words.
ReadValues = Union[bytes, Sequence[int]]


class LibraryLoadError(OSError):
    """The BrelDravo library could not be loaded (wrong file, wrong architecture)."""


class LibraryNotFoundError(LibraryLoadError):
    """No BrelDravo library was found; the message says where the package looked."""


class BoardError(Exception):
    """A library call failed, or needs a board that is not open.

    ``call`` names the library function (e.g. ``"Dravo_ReadI2C"``). Where they
    are known, ``register`` (I2C or SPI register), ``port``, ``index`` (buffer
    position), ``count`` (items asked for), ``address_word`` (the I2C target),
    ``done`` (items known to have gone through before the failure) and
    ``values`` (what a read got before it stopped) are set; the others are None.
    Errors pickle and copy with all of these.
    """

    register: Optional[int]
    port: Optional[int]
    index: Optional[int]
    count: Optional[int]
    address_word: Optional[int]
    done: Optional[int]
    values: Optional[ReadValues]

    def __init__(
        self,
        message: str,
        call: str,
        *,
        register: Optional[int] = None,
        port: Optional[int] = None,
        index: Optional[int] = None,
        count: Optional[int] = None,
        address_word: Optional[int] = None,
        done: Optional[int] = None,
        values: Optional[ReadValues] = None,
    ) -> None:
        super().__init__(message)
        self.call = call
        self.register = register
        self.port = port
        self.index = index
        self.count = count
        self.address_word = address_word
        self.done = done
        self.values = values

    def __reduce__(self) -> tuple[Any, ...]:
        # Rebuilt from message and call, the other attributes as its state.
        return (type(self), (str(self), self.call), dict(self.__dict__))


class NoBoardError(BoardError):
    """No board is open: none was found, or this Board was closed or never opened."""


class TargetNotAnsweringError(BoardError):
    """An I2C transfer failed: most often no target answers at the I2C address word.

    The library cannot tell this from a board that stopped answering altogether.
    """


class RunInterrupted(KeyboardInterrupt):
    """Ctrl-C (KeyboardInterrupt) arrived between the library calls of a long run.

    ``call``, ``register`` (or ``index``), ``count``, ``done`` (items known to
    have gone through) and ``values`` (for a read, the values of those items)
    say where the run stopped. An ``except KeyboardInterrupt`` catches it.
    """

    def __init__(
        self,
        message: str,
        call: str,
        *,
        register: Optional[int] = None,
        index: Optional[int] = None,
        count: Optional[int] = None,
        done: int = 0,
        values: Optional[ReadValues] = None,
    ) -> None:
        super().__init__(message)
        self.call = call
        self.register = register
        self.index = index
        self.count = count
        self.done = done
        self.values = values

    def __reduce__(self) -> tuple[Any, ...]:
        return (type(self), (str(self), self.call), dict(self.__dict__))


class AmbiguousResultWarning(UserWarning):
    """An SPI read answered 1, which is also the library's failure result, on a
    platform where the last-error code cannot tell the two apart."""
