"""Makes the Windows wheels of breldravo from its pure wheel: the same files
plus the matching release BrelDravo.dll (loaded from beside the package) and
the simulated one (breldravo/simulated/BrelDravo.dll, what
breldravo.testing loads on Windows), tagged win32 or win_amd64.

    python3 tools/windows_wheels.py DIST PURE_WHEEL

DIST is the folder build-dist.sh fills (DIST/win32/release/BrelDravo.dll,
DIST/win32/release/simulated/BrelDravo.dll, the same for win64); the wheels
are written beside PURE_WHEEL. Prints the path of each.
"""

from __future__ import annotations

import base64
import hashlib
import sys
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

from breldravo._library import pe_build  # noqa: E402

# Wheel platform tag of each dist/ architecture folder.
PLATFORMS = {"win32": "win32", "win64": "win_amd64"}


def _record_hash(data: bytes) -> str:
    digest = hashlib.sha256(data).digest()
    return "sha256=" + base64.urlsafe_b64encode(digest).rstrip(b"=").decode()


def _retagged(wheel_metadata: bytes, platform: str) -> bytes:
    lines = []
    for line in wheel_metadata.decode().splitlines():
        if line.startswith("Root-Is-Purelib:"):
            line = "Root-Is-Purelib: false"
        elif line.startswith("Tag:"):
            line = f"Tag: py3-none-{platform}"
        lines.append(line)
    return ("\n".join(lines) + "\n").encode()


def windows_wheel(pure: Path, architecture: str, release: Path, simulated: Path) -> Path:
    """The wheel for architecture ("win32" or "win64") made from pure, written beside it."""
    platform = PLATFORMS[architecture]
    for dll in (release, simulated):
        build = pe_build(str(dll))
        if build is None or build[0] != architecture:
            raise SystemExit(f"{dll} is not the {architecture} build of BrelDravo.dll")
    name, version = pure.name.split("-")[:2]
    made = pure.with_name(f"{name}-{version}-py3-none-{platform}.whl")
    files: list[tuple[str, bytes]] = []
    record_name = ""
    with zipfile.ZipFile(pure) as source:
        for item in source.infolist():
            if item.filename.endswith(".dist-info/RECORD"):
                record_name = item.filename
                continue
            data = source.read(item)
            if item.filename.endswith(".dist-info/WHEEL"):
                data = _retagged(data, platform)
            files.append((item.filename, data))
    if not record_name:
        raise SystemExit(f"{pure} has no RECORD: not a wheel")
    files.append(("breldravo/BrelDravo.dll", release.read_bytes()))
    files.append(("breldravo/simulated/BrelDravo.dll", simulated.read_bytes()))
    record = "".join(f"{path},{_record_hash(data)},{len(data)}\n" for path, data in files)
    record += f"{record_name},,\n"
    with zipfile.ZipFile(made, "w", zipfile.ZIP_DEFLATED) as wheel:
        for path, data in files:
            wheel.writestr(path, data)
        wheel.writestr(record_name, record)
    return made


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    dist, pure = Path(sys.argv[1]), Path(sys.argv[2])
    for architecture in PLATFORMS:
        release = dist / architecture / "release"
        print(windows_wheel(pure, architecture, release / "BrelDravo.dll",
                            release / "simulated" / "BrelDravo.dll"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
