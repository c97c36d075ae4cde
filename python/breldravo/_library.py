"""Finding and loading the BrelDravo library, and the prototypes of its exports."""

from __future__ import annotations

import ctypes
import os
import struct
import sys
import threading
from pathlib import Path
from typing import Callable, Optional

from .errors import LibraryLoadError, LibraryNotFoundError

ENVIRONMENT_VARIABLE = "BRELDRAVO_LIBRARY"
WINDOWS = sys.platform == "win32"
LIBRARY_NAME = "BrelDravo.dll" if WINDOWS else "libBrelDravo.so"

# The PE machine field of the two Windows builds.
_PE_MACHINES = {0x014C: ("win32", 32), 0x8664: ("win64", 64)}

_c_int = ctypes.c_int
_u8 = ctypes.c_ubyte
_u16 = ctypes.c_ushort
# Runs travel as the address of an array.array of bytes ("B") or 16-bit
# words ("H"), or, for written bytes, as the bytes object itself: no copy
# into or out of a ctypes array.
_run = ctypes.c_void_p

# Each export: (argument types, result type), as BrelDravo.h declares them.
_PROTOTYPES: dict[str, tuple[list[type], type]] = {
    "Dravo_OpenUsbDevice": ([], _c_int),
    "Dravo_CloseUsbDevice": ([], _c_int),
    "Dravo_SetI2CDeviceAddress": ([_c_int, _u8], _c_int),
    "Dravo_SetI2CHWAddress": ([], _c_int),
    "Dravo_WriteI2C": ([_c_int, _c_int, ctypes.c_char_p], _c_int),
    "Dravo_ReadI2C": ([_c_int, _c_int, _run], _c_int),
    "Dravo_WriteI2CWord": ([_c_int, _c_int, _run], _c_int),
    "Dravo_ReadI2CWord": ([_c_int, _c_int, _run], _c_int),
    "Dravo_WritePort": ([_u16, _u8], _c_int),
    "Dravo_ReadPort": ([_u16], _c_int),
    "Dravo_Write_Word_ToBuffer": ([_u16, _u16], _c_int),
    "Dravo_Read_Word_FromBuffer": ([_c_int, _c_int, _run], _c_int),
    "Dravo_Write_I2C_FromBuffer": ([_c_int, _u8], _c_int),
    "Dravo_Read_I2C_ToBuffer": ([_c_int, _u8], _c_int),
    "Dravo_Write_SPI_DWORD": ([ctypes.c_uint], _c_int),
    "Dravo_Read_SPI_DWORD": ([_c_int], _c_int),
    "Dravo_ForceInstall": ([ctypes.c_char_p], _c_int),
    "Dravo_Install": ([ctypes.c_char_p], _c_int),
    "Dravo_Install_brel_driver": ([ctypes.c_char_p], _c_int),
}

_loaded: Optional[ctypes.CDLL] = None
_load_lock = threading.Lock()


def pe_build(path: str) -> Optional[tuple[str, int]]:
    """("win32", 32) or ("win64", 64) for a Windows DLL of either build; None if not a PE file."""
    try:
        with open(path, "rb") as file:
            header = file.read(64)
            if len(header) < 64 or header[:2] != b"MZ":
                return None
            (pe_offset,) = struct.unpack_from("<I", header, 0x3C)
            file.seek(pe_offset)
            signature = file.read(6)
    except OSError:
        return None
    if len(signature) < 6 or signature[:4] != b"PE\0\0":
        return None
    (machine,) = struct.unpack_from("<H", signature, 4)
    return _PE_MACHINES.get(machine, (f"machine 0x{machine:04x}", 0))


def python_bits() -> int:
    """32 or 64: the width of this Python's pointers."""
    return struct.calcsize("P") * 8


# The ELF machine field of the common architectures.
_ELF_MACHINES = {
    3: "x86", 8: "MIPS", 20: "PowerPC", 21: "PowerPC 64", 22: "s390", 40: "ARM",
    62: "x86-64", 183: "ARM64 (aarch64)", 243: "RISC-V", 258: "LoongArch",
}


def elf_build(path: str) -> Optional[tuple[int, int, str]]:
    """(bits, machine number, machine name) of an ELF file; None if not one."""
    try:
        with open(path, "rb") as file:
            header = file.read(20)
    except OSError:
        return None
    if len(header) < 20 or header[:4] != b"\x7fELF" or header[4] not in (1, 2) or header[5] not in (1, 2):
        return None
    bits = 32 if header[4] == 1 else 64
    (machine,) = struct.unpack_from("<H" if header[5] == 1 else ">H", header, 18)
    return bits, machine, _ELF_MACHINES.get(machine, f"machine {machine}")


def _describe_elf(build: tuple[int, int, str]) -> str:
    bits, _, name = build
    return f"{bits}-bit {name}"


def check_elf_architecture(path: str, interpreter: str = sys.executable) -> None:
    """Raises LibraryLoadError if path is an ELF library of another
    architecture than this Python's (read from its executable)."""
    build = elf_build(path)
    own = elf_build(os.path.realpath(interpreter)) if build is not None else None
    if build is None or own is None:
        return
    if build[:2] != own[:2]:
        raise LibraryLoadError(
            f"{path} is a {_describe_elf(build)} library, but this Python is a "
            f"{_describe_elf(own)} program: it loads only a {_describe_elf(own)} "
            f"{LIBRARY_NAME}"
        )


def check_architecture(path: str) -> None:
    """Raises LibraryLoadError if path is a Windows DLL or ELF library this
    Python cannot load."""
    build = pe_build(path)
    if build is None:
        if not WINDOWS:
            check_elf_architecture(path)
        return
    name, bits = build
    if not WINDOWS:
        raise LibraryLoadError(
            f"{path} is the {name} Windows DLL; on this system load {LIBRARY_NAME} instead"
        )
    wanted = "win64" if python_bits() == 64 else "win32"
    if name != wanted:
        raise LibraryLoadError(
            f"{path} is the {name} build of BrelDravo.dll ({bits}-bit), but this Python is "
            f"{python_bits()}-bit and needs the {wanted} build "
            f"(dist\\{wanted}\\release\\BrelDravo.dll); a {bits}-bit DLL loads only "
            f"into a {bits}-bit Python"
        )


def _system_search() -> str:
    if WINDOWS:
        return (
            "the DLL search path (the folder of python.exe, System32 and the folders "
            "added with os.add_dll_directory; not PATH)"
        )
    return "the system's library search path (LD_LIBRARY_PATH, /etc/ld.so.cache, /lib, /usr/lib)"


def _open(path: str, failure: Callable[[OSError], LibraryLoadError]) -> ctypes.CDLL:
    """The library at path (or found by that name); a loader's error as failure(error)."""
    # The exports use the C calling convention (__cdecl) on every platform.
    try:
        return ctypes.CDLL(path, use_last_error=WINDOWS)
    except OSError as error:
        if getattr(error, "winerror", None) == 193:  # ERROR_BAD_EXE_FORMAT
            wanted = "win64" if python_bits() == 64 else "win32"
            raise LibraryLoadError(
                f"{path}: Windows cannot load it into this {python_bits()}-bit Python "
                f"(error 193, not a DLL of this architecture); use the {wanted} build "
                f"(dist\\{wanted}\\release\\BrelDravo.dll)"
            ) from error
        raise failure(error) from error


def _find_and_open() -> ctypes.CDLL:
    given = os.environ.get(ENVIRONMENT_VARIABLE)
    if given:
        # A name without a directory is a file in the current directory, not
        # one for the system's search to find.
        if not os.path.dirname(given):
            given = os.path.join(os.getcwd(), given)
        if not os.path.isfile(given):
            raise LibraryNotFoundError(
                f"{ENVIRONMENT_VARIABLE} names {given}, which is not a file"
            )
        check_architecture(given)
        return _open(
            given,
            lambda error: LibraryLoadError(f"{given} (from {ENVIRONMENT_VARIABLE}) did not load: {error}"),
        )

    beside = Path(__file__).resolve().parent / LIBRARY_NAME
    if beside.is_file():
        check_architecture(str(beside))
        return _open(str(beside), lambda error: LibraryLoadError(f"{beside} did not load: {error}"))

    return _open(
        LIBRARY_NAME,
        lambda error: LibraryNotFoundError(
            f"{LIBRARY_NAME} not found: {ENVIRONMENT_VARIABLE} is not set, {beside} does not "
            f"exist, and {_system_search()} does not have it (the system said: {error}); "
            f"set {ENVIRONMENT_VARIABLE} to the library's path"
        ),
    )


def library() -> ctypes.CDLL:
    """The loaded library with its prototypes declared; loaded on first use."""
    global _loaded
    if _loaded is not None:
        return _loaded
    with _load_lock:
        if _loaded is None:
            loaded = _find_and_open()
            for name, (argtypes, restype) in _PROTOTYPES.items():
                try:
                    function = getattr(loaded, name)
                except AttributeError:
                    raise LibraryLoadError(
                        f"{loaded._name} does not export {name}: not a BrelDravo library"
                    ) from None
                function.argtypes = argtypes
                function.restype = restype
            _loaded = loaded
        return _loaded
