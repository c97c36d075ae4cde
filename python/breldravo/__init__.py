"""breldravo: the USB evaluation board from Python, through the BrelDravo library.

    from breldravo import Board

    with Board() as board:               # opens the board; closes it on exit
        board.write(0x10, b"\\x11\\x22")   # I2C byte registers 0x10, 0x11
        print(board.read(0x10, 2).hex())

Every argument is checked (TypeError, ValueError) before anything is sent; a
failed library call raises BoardError, or its subclasses NoBoardError and
TargetNotAnsweringError.

Long runs go to the library as calls of at most RUN_CHUNK items, so that
Ctrl-C is honoured between them (RunInterrupted, a KeyboardInterrupt, says how
many items went through). board.target(0x50) gives a Target whose calls
always address that device. Each library call is logged at DEBUG to the
"breldravo" logger.

Type aliases of the arguments, for annotations:
    ByteData: bytes, bytearray, a memoryview of bytes or a sequence of ints 0 to 0xff.
    WordData: a sequence of ints 0 to 0xffff (bytes, bytearray and memoryview
        are refused at run time, which the type cannot say).
    PathText: a str or os.PathLike[str].

The library is loaded on first use: the file named by BRELDRAVO_LIBRARY if
set; else BrelDravo.dll on Windows (the win32 build for a 32-bit Python, the
win64 build for a 64-bit one) or libBrelDravo.so elsewhere, looked for beside
this package and then through the system's search.
"""

from ._checks import ByteData, PathText, WordData
from .board import DEFAULT_DEVICE_ADDRESS, DEFAULT_HARDWARE_ADDRESS, RUN_CHUNK, Board
from .errors import (
    AmbiguousResultWarning,
    BoardError,
    LibraryLoadError,
    LibraryNotFoundError,
    NoBoardError,
    RunInterrupted,
    TargetNotAnsweringError,
)
from .target import PollTimeout, Target

__version__ = "1.0.0"

__all__ = [
    "AmbiguousResultWarning",
    "Board",
    "BoardError",
    "ByteData",
    "DEFAULT_DEVICE_ADDRESS",
    "DEFAULT_HARDWARE_ADDRESS",
    "LibraryLoadError",
    "LibraryNotFoundError",
    "NoBoardError",
    "PathText",
    "PollTimeout",
    "RUN_CHUNK",
    "RunInterrupted",
    "Target",
    "TargetNotAnsweringError",
    "WordData",
]
