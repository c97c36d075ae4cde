"""Which library the package loads, and the errors when it cannot."""

from __future__ import annotations

import os
import shutil
import struct
import subprocess
import sys
from pathlib import Path

import pytest

from breldravo import LibraryLoadError, LibraryNotFoundError, _library
from conftest import PACKAGE_ROOT, library_path

OPEN_AND_REPORT = """
import breldravo
try:
    with breldravo.Board() as board:
        print("opened", board.read_port(0))
except breldravo.LibraryLoadError as error:
    print(type(error).__name__ + ": " + str(error))
"""


def run_loader(package_root: Path, **environment: str) -> str:
    """The last line OPEN_AND_REPORT prints with the package from package_root."""
    env = {
        key: value
        for key, value in os.environ.items()
        if key not in ("BRELDRAVO_LIBRARY", "LD_LIBRARY_PATH", "PYTHONPATH")
        and not key.startswith("BRELDRAVO_SIM_")
    }
    env.update(environment, PYTHONPATH=str(package_root))
    directory = env.pop("BRELDRAVO_TEST_CWD", str(package_root))
    done = subprocess.run(
        [sys.executable, "-c", OPEN_AND_REPORT], env=env, cwd=directory, capture_output=True,
        text=True, timeout=60,
    )
    assert done.returncode == 0, done.stderr
    return done.stdout.splitlines()[-1]


def test_found_through_the_environment_beside_the_package_and_the_system_search(
    tmp_path: Path,
) -> None:
    library = library_path()
    assert run_loader(PACKAGE_ROOT, BRELDRAVO_LIBRARY=str(library)) == "opened 0"
    assert run_loader(PACKAGE_ROOT, LD_LIBRARY_PATH=str(library.parent)) == "opened 0"
    copy = tmp_path / "site"
    shutil.copytree(PACKAGE_ROOT / "breldravo", copy / "breldravo")
    shutil.copy(library, copy / "breldravo" / "libBrelDravo.so")
    assert run_loader(copy) == "opened 0"


def test_missing_library_says_where_it_looked(tmp_path: Path) -> None:
    copy = tmp_path / "site"
    shutil.copytree(PACKAGE_ROOT / "breldravo", copy / "breldravo")
    beside = (copy / "breldravo" / "libBrelDravo.so").resolve()
    message = run_loader(copy)
    assert message.startswith(
        f"LibraryNotFoundError: libBrelDravo.so not found: BRELDRAVO_LIBRARY is not set, {beside} "
        "does not exist, and the system's library search path (LD_LIBRARY_PATH, /etc/ld.so.cache, "
        "/lib, /usr/lib) does not have it (the system said: "
    )
    assert message.endswith("; set BRELDRAVO_LIBRARY to the library's path")

    missing = tmp_path / "nowhere" / "libBrelDravo.so"
    assert run_loader(copy, BRELDRAVO_LIBRARY=str(missing)) == (
        f"LibraryNotFoundError: BRELDRAVO_LIBRARY names {missing}, which is not a file"
    )


def test_a_library_that_is_not_breldravo(tmp_path: Path) -> None:
    simulator = library_path().parent.parent / "sim" / "libBrelDravoSim.so"
    assert run_loader(PACKAGE_ROOT, BRELDRAVO_LIBRARY=str(simulator)) == (
        f"LibraryLoadError: {simulator} does not export Dravo_OpenUsbDevice: not a BrelDravo library"
    )
    text = tmp_path / "libBrelDravo.so"
    text.write_text("not a library")
    message = run_loader(PACKAGE_ROOT, BRELDRAVO_LIBRARY=str(text))
    assert message.startswith(f"LibraryLoadError: {text} (from BRELDRAVO_LIBRARY) did not load: ")


def pe_file(path: Path, machine: int) -> Path:
    """The start of a PE file: the DOS header pointing at the PE signature and machine."""
    header = bytearray(0x80)
    header[:2] = b"MZ"
    struct.pack_into("<I", header, 0x3C, 0x40)
    header[0x40:0x46] = b"PE\0\0" + struct.pack("<H", machine)
    path.write_bytes(bytes(header))
    return path


def test_windows_dll_architecture(tmp_path: Path, monkeypatch: pytest.MonkeyPatch) -> None:
    win32 = pe_file(tmp_path / "win32.dll", 0x014C)
    win64 = pe_file(tmp_path / "win64.dll", 0x8664)
    arm = pe_file(tmp_path / "arm.dll", 0xAA64)
    assert _library.pe_build(str(win32)) == ("win32", 32)
    assert _library.pe_build(str(win64)) == ("win64", 64)
    assert _library.pe_build(str(arm)) == ("machine 0xaa64", 0)
    assert _library.pe_build(str(library_path())) is None
    assert _library.pe_build(str(tmp_path / "absent.dll")) is None

    # Natively a Windows DLL is refused by name, not with the loader's bare error.
    with pytest.raises(LibraryLoadError, match=r"win32.dll is the win32 Windows DLL; on this "
                       r"system load libBrelDravo.so instead"):
        _library.check_architecture(str(win32))

    # On Windows each Python takes the build of its own width.
    monkeypatch.setattr(_library, "WINDOWS", True)
    for bits, right, wrong in ((64, win64, win32), (32, win32, win64)):
        monkeypatch.setattr(_library, "python_bits", lambda bits=bits: bits)
        _library.check_architecture(str(right))
        with pytest.raises(LibraryLoadError) as refused:
            _library.check_architecture(str(wrong))
        other = 96 - bits
        wanted = "win64" if bits == 64 else "win32"
        unwanted = "win32" if bits == 64 else "win64"
        assert str(refused.value) == (
            f"{wrong} is the {unwanted} build of BrelDravo.dll ({other}-bit), but this Python is "
            f"{bits}-bit and needs the {wanted} build (dist\\{wanted}\\release\\BrelDravo.dll); "
            f"a {other}-bit DLL loads only into a {other}-bit Python"
        )


def test_not_found_is_a_load_error() -> None:
    assert issubclass(LibraryNotFoundError, LibraryLoadError)
    assert issubclass(LibraryLoadError, OSError)


def test_a_bare_name_means_the_current_directory(tmp_path: Path) -> None:
    here = tmp_path / "here"
    here.mkdir()
    shutil.copy(library_path(), here / "libBrelDravo.so")
    # The same name on the system's search path must not be the one loaded.
    elsewhere = {"LD_LIBRARY_PATH": str(library_path().parent)}
    assert run_loader(PACKAGE_ROOT, BRELDRAVO_LIBRARY="libBrelDravo.so", **elsewhere,
                      BRELDRAVO_TEST_CWD=str(here)) == "opened 0"
    # A file of that name here that is no library: the one on the search path is not taken.
    broken = tmp_path / "broken"
    broken.mkdir()
    (broken / "libBrelDravo.so").write_text("not a library")
    assert run_loader(PACKAGE_ROOT, BRELDRAVO_LIBRARY="libBrelDravo.so", **elsewhere,
                      BRELDRAVO_TEST_CWD=str(broken)).startswith(
        f"LibraryLoadError: {broken / 'libBrelDravo.so'} (from BRELDRAVO_LIBRARY) did not load: "
    )
    empty = tmp_path / "empty"
    empty.mkdir()
    assert run_loader(PACKAGE_ROOT, BRELDRAVO_LIBRARY="libBrelDravo.so", **elsewhere,
                      BRELDRAVO_TEST_CWD=str(empty)) == (
        f"LibraryNotFoundError: BRELDRAVO_LIBRARY names {empty / 'libBrelDravo.so'}, which is "
        "not a file"
    )


def elf_file(path: Path, bits: int, machine: int) -> Path:
    """The start of a little-endian ELF file of the given class and machine."""
    header = bytearray(64)
    header[:6] = b"\x7fELF" + bytes([1 if bits == 32 else 2, 1])
    struct.pack_into("<HH", header, 16, 3, machine)
    path.write_bytes(bytes(header))
    return path


def test_elf_library_architecture(tmp_path: Path) -> None:
    own = _library.elf_build(sys.executable)
    assert own is not None and own[0] == struct.calcsize("P") * 8
    assert _library.elf_build(str(library_path()))[:2] == own[:2]  # type: ignore[index]
    _library.check_architecture(str(library_path()))
    cases = [
        (64, 183, "64-bit ARM64 (aarch64)"),
        (32, 3, "32-bit x86"),
        (32, 40, "32-bit ARM"),
        (64, 0x1234, "64-bit machine 4660"),
    ]
    for bits, machine, described in cases:
        if (bits, machine) == own[:2]:
            continue
        other = elf_file(tmp_path / f"lib{machine}.so", bits, machine)
        with pytest.raises(LibraryLoadError) as refused:
            _library.check_architecture(str(other))
        assert str(refused.value) == (
            f"{other} is a {described} library, but this Python is a {own[0]}-bit {own[2]} "
            f"program: it loads only a {own[0]}-bit {own[2]} libBrelDravo.so"
        )
    # Through the loader, the check comes before the system's own error.
    wrong = elf_file(tmp_path / "libBrelDravo.so", 32 if own[0] == 64 else 64, own[1])
    assert run_loader(PACKAGE_ROOT, BRELDRAVO_LIBRARY=str(wrong)).startswith(
        f"LibraryLoadError: {wrong} is a "
    )
