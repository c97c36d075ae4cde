"""breldravo: the USB evaluation board from Python, through the BrelDravo library.

    from breldravo import Board

    with Board() as board:               # opens the board; closes it on exit
        board.write(0x10, b"\\x11\\x22")   # I2C byte registers 0x10, 0x11
        print(board.read(0x10, 2).hex())

Every argument is checked (TypeError, ValueError) before anything is sent; a
failed library call raises BoardError, or its subclasses NoBoardError and
TargetNotAnsweringError.

The library is loaded on first use: the file named by BRELDRAVO_LIBRARY if
set; else BrelDravo.dll on Windows (the win32 build for a 32-bit Python, the
win64 build for a 64-bit one) or libBrelDravo.so elsewhere, looked for beside
this package and then through the system's search.
"""

from .board import DEFAULT_DEVICE_ADDRESS, DEFAULT_HARDWARE_ADDRESS, Board
from .errors import (
    AmbiguousResultWarning,
    BoardError,
    LibraryLoadError,
    LibraryNotFoundError,
    NoBoardError,
    TargetNotAnsweringError,
)

__version__ = "1.0.0"

__all__ = [
    "AmbiguousResultWarning",
    "Board",
    "BoardError",
    "DEFAULT_DEVICE_ADDRESS",
    "DEFAULT_HARDWARE_ADDRESS",
    "LibraryLoadError",
    "LibraryNotFoundError",
    "NoBoardError",
    "TargetNotAnsweringError",
]
