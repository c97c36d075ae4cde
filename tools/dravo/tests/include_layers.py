#!/usr/bin/env python3
"""dravo's rooms as layers: a room's sources include only their own room's
headers, those of the rooms below it, and the library's public ones; the
entry point (the top folder) may include any room. No circle of includes,
between files or between rooms.

    include_layers.py DRAVO_DIR ROOM...        check; the rooms from the ground floor up
    include_layers.py --dot DRAVO_DIR ROOM...  print the rooms and their includes (Graphviz)

Each room's tests/ folder is left out: tests stand above what they test.
"""
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def sources(root, rooms):
    """Every header and source of the top folder and the rooms, by path from root."""
    found = [p for p in root.glob("*") if p.suffix in (".h", ".cpp")]
    for room in rooms:
        found += [p for p in (root / room).rglob("*")
                  if p.suffix in (".h", ".cpp") and "tests" not in p.relative_to(root).parts]
    return sorted(p.relative_to(root).as_posix() for p in found)


def room_of(path):
    return path.split("/")[0] if "/" in path else ""


def includes(root, files):
    """(file, line number, included file) for each include of another dravo file."""
    known = set(files)
    for name in files:
        for number, line in enumerate((root / name).read_text().splitlines(), 1):
            m = INCLUDE.match(line)
            if m and m.group(1) in known:
                yield name, number, m.group(1)


def circle(edges):
    """One circle of the graph {node: set(next nodes)} as a list, or None."""
    state = {}

    def visit(node, path):
        state[node] = "open"
        path.append(node)
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == "open":
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt, path)
                if found:
                    return found
        path.pop()
        state[node] = "done"
        return None

    for node in sorted(edges):
        if node not in state:
            found = visit(node, [])
            if found:
                return found
    return None


def check(root, rooms):
    files = sources(root, rooms)
    level = {room: i for i, room in enumerate(rooms)}
    level[""] = len(rooms)
    faults = []
    file_edges, room_edges = {}, {}
    for name, number, target in includes(root, files):
        file_edges.setdefault(name, set()).add(target)
        low, high = room_of(name), room_of(target)
        if low != high:
            room_edges.setdefault(low, set()).add(high)
        if level[high] > level[low]:
            where = f"room {low}/" if low else "the top folder"
            faults.append(f"{name}:{number}: includes {target}, of room {high or 'top'}/, "
                          f"which stands above {where}")
    for graph, what in ((file_edges, "files"), (room_edges, "rooms")):
        found = circle(graph)
        if found:
            faults.append(f"a circle of includes between {what}: " + " -> ".join(n or "top" for n in found))
    return files, room_edges, faults


def dot(rooms, room_edges):
    lines = ["// dravo's rooms, from the ground floor up, and which include which.",
             "// Made by tools/dravo/tests/include_layers.py --dot; checked by the test dravo_rooms_picture.",
             "digraph rooms {", "  rankdir=BT;", '  node [shape=box, fontname="sans-serif"];']
    lines += [f'  "{room}";' for room in rooms] + ['  "main" [label="main (top folder)"];']
    for low in [*rooms, ""]:
        for high in sorted(room_edges.get(low, ()), key=rooms.index):
            lines.append(f'  "{low or "main"}" -> "{high}";')
    return "\n".join(lines + ["}"]) + "\n"


def main(argv):
    draw = argv[:1] == ["--dot"]
    args = argv[1:] if draw else argv
    if len(args) < 2:
        sys.exit(__doc__)
    root, rooms = Path(args[0]), args[1:]
    missing = [room for room in rooms if not (root / room).is_dir()]
    if missing:
        sys.exit(f"no room {', '.join(missing)} in {root}")
    files, room_edges, faults = check(root, rooms)
    if draw:
        sys.stdout.write(dot(rooms, room_edges))
        return 0
    unplaced = [p.relative_to(root).as_posix() for p in root.glob("*/") if p.is_dir()
                and p.name not in rooms and p.name != "tests" and any(p.rglob("*.cpp"))]
    faults += [f"{name}/ holds sources but is no room of the list" for name in unplaced]
    for fault in faults:
        print(fault)
    print(f"{len(files)} files in {len(rooms)} rooms: "
          + ("layers hold" if not faults else f"{len(faults)} faults"))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
