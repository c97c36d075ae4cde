"""Prints each test that failed in the JUnit reports named, with how many
reports it failed in and the output of its first failure; exits 1 when any
failed. scripts/flake-hunt.sh reads its runs' reports with it.

    python3 scripts/junit-failures.py REPORT.xml...
"""

import sys
import xml.etree.ElementTree as ElementTree
from typing import Dict, List, Tuple


def failures(path: str) -> List[Tuple[str, str]]:
    """(test name, output) of each failed or erroring case of one report."""
    found = []
    for case in ElementTree.parse(path).getroot().iter("testcase"):
        problems = [e for e in case if e.tag in ("failure", "error")]
        if not problems:
            continue
        name = case.get("name", "?")
        if case.get("classname"):
            name = case.get("classname", "") + "::" + name
        text = [p.get("message", "") + "\n" + (p.text or "") for p in problems]
        for stream in ("system-out", "system-err"):
            text += [e.text or "" for e in case.iter(stream)]
        found.append((name, "\n".join(t.strip() for t in text if t.strip())))
    return found


def main(paths: List[str]) -> int:
    first_output: Dict[str, str] = {}
    count: Dict[str, int] = {}
    runs = 0
    for path in paths:
        try:
            cases = failures(path)
        except (OSError, ElementTree.ParseError) as error:
            # A run that left no report failed before it could write one.
            first_output.setdefault(path, "no report: %s" % error)
            count[path] = count.get(path, 0) + 1
            continue
        runs += 1
        for name, output in cases:
            first_output.setdefault(name, output)
            count[name] = count.get(name, 0) + 1
    if not count:
        print("flake-hunt: no test failed in %d reports" % runs)
        return 0
    print("flake-hunt: %d tests failed at least once in %d reports" % (len(count), runs))
    for name in sorted(count):
        print("\n=== %s (failed in %d reports)" % (name, count[name]))
        print(first_output[name])
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
