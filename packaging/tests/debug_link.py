"""Checks a stripped PE file against its debug file.

    debug_link.py FILE DEBUG_FILE

Passes (exit 0) when FILE has no .debug_* section and its .gnu_debuglink
section names DEBUG_FILE's base name with DEBUG_FILE's CRC-32, as a
debugger checks it before it loads the file; otherwise says why (exit 1).
"""

import os
import struct
import sys
import zlib


def sections(data: bytes) -> dict[str, bytes]:
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe : pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    count, _, symbols, _, optional_size = struct.unpack_from("<HIIIH", data, pe + 6)
    strings = symbols + 18 * struct.unpack_from("<I", data, pe + 16)[0] if symbols else 0
    found = {}
    table = pe + 24 + optional_size
    for i in range(count):
        raw_name, _, _, size, offset = struct.unpack_from("<8sIIII", data, table + 40 * i)
        name = raw_name.rstrip(b"\0").decode()
        if name.startswith("/") and strings:  # a long name, in the string table
            start = strings + int(name[1:])
            name = data[start : data.index(b"\0", start)].decode()
        found[name] = data[offset : offset + size]
    return found


def main(path: str, debug_path: str) -> int:
    with open(path, "rb") as f:
        found = sections(f.read())
    with open(debug_path, "rb") as f:
        crc = zlib.crc32(f.read())
    debug = [name for name in found if name.startswith(".debug")]
    if debug:
        print(f"{path}: not stripped: {' '.join(debug)}")
        return 1
    link = found.get(".gnu_debuglink")
    if link is None:
        print(f"{path}: no .gnu_debuglink section")
        return 1
    name = link[: link.index(b"\0")].decode()
    offset = (len(name) + 1 + 3) // 4 * 4
    (linked_crc,) = struct.unpack_from("<I", link, offset)
    if name != os.path.basename(debug_path) or linked_crc != crc:
        print(f"{path}: links {name} (CRC {linked_crc:08x}), not {debug_path} (CRC {crc:08x})")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
