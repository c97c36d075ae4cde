"""Checks that the Python package binds exactly the C exports of the export table.

    python3 check_python_exports.py <python folder> <C export>...
"""

import sys

sys.path.insert(0, sys.argv[1])
from breldravo import _library  # noqa: E402

table = set(sys.argv[2:])
bound = set(_library._PROTOTYPES)
problems = [f"in the table, no prototype: {name}" for name in sorted(table - bound)]
problems += [f"a prototype, not in the table: {name}" for name in sorted(bound - table)]
if not table:
    problems.append("no C exports given")
for problem in problems:
    print(problem)
if problems:
    sys.exit(1)
print(f"{len(bound)} prototypes, all in the export table")
