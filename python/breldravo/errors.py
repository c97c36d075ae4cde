"""The exceptions and warnings the package raises."""

from __future__ import annotations


class LibraryLoadError(OSError):
    """The BrelDravo library could not be loaded (wrong file, wrong architecture)."""


class LibraryNotFoundError(LibraryLoadError):
    """No BrelDravo library was found; the message says where the package looked."""


class BoardError(Exception):
    """A library call failed, or needs a board that is not open.

    ``call`` names the library function (e.g. ``"Dravo_ReadI2C"``).
    """

    def __init__(self, message: str, call: str) -> None:
        super().__init__(message)
        self.call = call


class NoBoardError(BoardError):
    """No board is open: none was found, or this Board was closed or never opened."""


class TargetNotAnsweringError(BoardError):
    """An I2C transfer failed: most often no target answers at the I2C address word.

    The library cannot tell this from a board that stopped answering altogether.
    """


class AmbiguousResultWarning(UserWarning):
    """An SPI read answered 1, which is also the library's failure result."""
