"""The Windows wheels: the pure wheel's files plus the matching release and
simulated DLLs, tagged for their platform."""

from __future__ import annotations

import base64
import hashlib
import subprocess
import sys
import zipfile
from pathlib import Path

from breldravo._library import pe_build
from conftest import PACKAGE_ROOT, REPO
from test_library_loading import pe_file
from test_package import build_wheel

MACHINES = {"win32": 0x014C, "win64": 0x8664}


def dist_folder(tmp_path: Path) -> Path:
    """build-dist.sh's dist/ if it holds both DLLs of both architectures, else
    one of small files of the same layout and machines."""
    real = REPO / "dist"
    wanted = [f"{arch}/release/{where}BrelDravo.dll" for arch in MACHINES for where in ("", "simulated/")]
    if all((real / path).is_file() for path in wanted):
        return real
    fake = tmp_path / "fake-dist"
    for path in wanted:
        (fake / path).parent.mkdir(parents=True, exist_ok=True)
        pe_file(fake / path, MACHINES[path.split("/")[0]])
    return fake


def record_of(wheel: zipfile.ZipFile) -> dict[str, str]:
    (name,) = [n for n in wheel.namelist() if n.endswith(".dist-info/RECORD")]
    return {line.split(",")[0]: line.split(",", 1)[1] for line in wheel.read(name).decode().splitlines()}


def test_windows_wheels_carry_the_matching_dlls_and_tags(tmp_path: Path) -> None:
    pure = build_wheel(tmp_path)
    dist = dist_folder(tmp_path)
    made = subprocess.run(
        [sys.executable, str(PACKAGE_ROOT / "tools" / "windows_wheels.py"), str(dist), str(pure)],
        check=True, capture_output=True, text=True,
    ).stdout.split()
    assert [Path(path).name for path in made] == [
        "breldravo-1.0.0-py3-none-win32.whl", "breldravo-1.0.0-py3-none-win_amd64.whl",
    ]
    with zipfile.ZipFile(pure) as source:
        pure_files = {n: source.read(n) for n in source.namelist() if not n.endswith(("WHEEL", "RECORD"))}
    for path, (arch, platform) in zip(made, (("win32", "win32"), ("win64", "win_amd64"))):
        with zipfile.ZipFile(path) as wheel:
            names = set(wheel.namelist())
            dlls = {"breldravo/BrelDravo.dll", "breldravo/simulated/BrelDravo.dll"}
            assert names - set(pure_files) - {n for n in names if n.endswith(("WHEEL", "RECORD"))} == dlls
            assert all(wheel.read(n) == data for n, data in pure_files.items())
            metadata = wheel.read("breldravo-1.0.0.dist-info/WHEEL").decode().splitlines()
            assert f"Tag: py3-none-{platform}" in metadata
            assert "Root-Is-Purelib: false" in metadata
            for dll, source_dll in (("breldravo/BrelDravo.dll", "BrelDravo.dll"),
                                    ("breldravo/simulated/BrelDravo.dll", "simulated/BrelDravo.dll")):
                data = wheel.read(dll)
                assert data == (dist / arch / "release" / source_dll).read_bytes()
                extracted = tmp_path / f"{arch}.dll"
                extracted.write_bytes(data)
                assert pe_build(str(extracted))[0] == arch  # type: ignore[index]
            # Every file is in RECORD with its hash and size.
            record = record_of(wheel)
            for name in names:
                if name.endswith("RECORD"):
                    continue
                data = wheel.read(name)
                digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
                assert record[name] == f"sha256={digest},{len(data)}", name


def test_a_dll_of_the_other_architecture_is_refused(tmp_path: Path) -> None:
    pure = build_wheel(tmp_path)
    dist = tmp_path / "swapped"
    for arch, other in (("win32", "win64"), ("win64", "win32")):
        for where in ("", "simulated/"):
            (dist / arch / "release" / where).mkdir(parents=True, exist_ok=True)
            pe_file(dist / arch / "release" / where / "BrelDravo.dll", MACHINES[other])
    refused = subprocess.run(
        [sys.executable, str(PACKAGE_ROOT / "tools" / "windows_wheels.py"), str(dist), str(pure)],
        capture_output=True, text=True,
    )
    assert refused.returncode != 0
    assert refused.stderr.strip() == f"{dist}/win32/release/BrelDravo.dll is not the win32 build of BrelDravo.dll"
    assert list(pure.parent.glob("*win32.whl")) == []  # and no wheel
