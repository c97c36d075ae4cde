#!/usr/bin/env python3
"""Checks the project's Markdown files, and runs their shell examples.

    readme_examples.py [--markdown] [--dravo PATH] [--build DIR] [--jobs N] FILE.md...

Every file: its code fences are balanced (one left open swaps code and prose
for the rest of the page), and its relative links and images name files of
the source tree (and headings of them, after a '#').

With --dravo, every ```console block is also run, as a reader would run it
in a fresh clone: in a scratch folder of its own that holds links to the
tree's top-level entries (and build/debug, the tree of --build), with the
built dravo first on PATH, HOME there too, and no BRELDRAVO_* variable but
those the block sets. A console block is shell sessions: a line starting
with '$ ' is a command (a line ending in '\\' goes on on the next one), the
lines up to the next command are what it prints, stdout and stderr as they
come; a line '...' stands for any lines. Trailing blanks are not compared.
A shell session in a fence of another kind is an error: mark it console.

HTML comments right above a fence say how its block is checked:

    <!-- example: windows NOTE -->    needs Windows or Wine: not run here
    <!-- example: board NOTE -->      needs a real board: not run here
    <!-- example: skip REASON -->     not run, for the reason given
    <!-- example: setup COMMAND -->   COMMAND runs first, in the block's shell
    <!-- example: vary REGEX -->      text matching REGEX, in what is shown
                                      and in what the command printed, is
                                      not compared (times, counts, paths)

A comment may hold several, one a line after '<!-- example' on its own.
'<!-- examples: setup COMMAND -->' and '<!-- examples: vary REGEX -->' hold
for every block of the file below them. Blocks are independent, so they
run side by side. Exit 0 when everything holds, 1 with each fault named by
its file and line.
"""

import argparse
import concurrent.futures
import difflib
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field
from pathlib import Path

FENCE = re.compile(r"^( *)(`{3,}|~{3,})(.*)$")
LINK = re.compile(r"!?\[(?:[^\[\]]|\[[^\]]*\])*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
CODE_SPAN = re.compile(r"(`+)(?:(?!\1).)+?\1")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")
BLOCK_KINDS = ("run", "windows", "board", "skip")
# Generous: a block takes well under a second; this only ends a hang.
BLOCK_TIMEOUT = 120


@dataclass
class Block:
    path: Path
    line: int  # of the opening fence, from 1
    info: str
    lines: list[str]
    kind: str = "run"
    note: str = ""
    setup: list[str] = field(default_factory=list)
    vary: list[re.Pattern[str]] = field(default_factory=list)


@dataclass
class Command:
    line: int
    text: str
    expected: list[str]


class Faults:
    def __init__(self) -> None:
        self.messages: list[str] = []

    def add(self, path: Path, line: int, message: str) -> None:
        self.messages.append(f"{path}:{line}: {message}")


def slug(heading: str) -> str:
    """The anchor a heading gets on the forge's page."""
    text = CODE_SPAN.sub(lambda m: m.group(0).strip("`"), heading.strip().lower())
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def directive(text: str, path: Path, line: int, faults: Faults) -> tuple[str, str] | None:
    words = text.strip().split(None, 1)
    if not words:
        return None
    name, rest = words[0].rstrip(":"), words[1] if len(words) > 1 else ""
    if name not in BLOCK_KINDS + ("setup", "vary"):
        faults.add(path, line, f"unknown example directive '{name}' (one of {', '.join(BLOCK_KINDS)}, setup, vary)")
        return None
    if name in ("skip", "setup", "vary") and not rest:
        faults.add(path, line, f"example directive '{name}' needs {'a reason' if name == 'skip' else 'an argument'}")
        return None
    if name == "vary":
        try:
            re.compile(rest)
        except re.error as error:
            faults.add(path, line, f"vary: not a regular expression: {error}")
            return None
    return name, rest


def comment_directives(lines: list[str], start: int, path: Path, faults: Faults) -> tuple[str, list[tuple[int, str, str]], int] | None:
    """The directives of an example comment starting at lines[start]:
    ('example' or 'examples', [(line, name, argument)], index after it)."""
    head = re.match(r"^\s*<!--\s*(examples?)\b:?(.*)$", lines[start])
    if not head:
        return None
    scope, rest = head.group(1), head.group(2)
    found: list[tuple[int, str, str]] = []
    index = start
    while True:
        text = rest
        end = "-->" in text
        if end:
            text = text.split("-->", 1)[0]
        parsed = directive(text, path, index + 1, faults)
        if parsed:
            found.append((index + 1, *parsed))
        if end:
            return scope, found, index + 1
        index += 1
        if index == len(lines):
            faults.add(path, start + 1, "the example comment opened here is never closed")
            return scope, found, index
        rest = lines[index]


def scan(path: Path, faults: Faults) -> tuple[list[Block], list[tuple[int, str]], set[str]]:
    """The fenced blocks of a Markdown file, its links (line, target) and its anchors."""
    lines = path.read_text(encoding="utf-8").split("\n")
    blocks: list[Block] = []
    links: list[tuple[int, str]] = []
    anchors: set[str] = set()
    file_setup: list[str] = []
    file_vary: list[re.Pattern[str]] = []
    pending: list[tuple[int, str, str]] = []
    index = 0
    while index < len(lines):
        text = lines[index]
        fence = FENCE.match(text)
        if fence and not (fence.group(2)[0] == "`" and "`" in fence.group(3)):
            indent, marker, info = len(fence.group(1)), fence.group(2), fence.group(3).strip()
            opened = index
            body: list[str] = []
            index += 1
            while index < len(lines):
                inner = FENCE.match(lines[index])
                if inner and inner.group(2)[0] == marker[0] and len(inner.group(2)) >= len(marker):
                    if not inner.group(3).strip():
                        break
                    faults.add(path, index + 1, f"a fence with an info string ('{lines[index].strip()}') inside the block "
                               f"opened at line {opened + 1}: is that block closed?")
                body.append(lines[index][indent:] if lines[index][:indent].strip() == "" else lines[index].lstrip())
                index += 1
            if index == len(lines):
                faults.add(path, opened + 1, "the code fence opened here is never closed")
            block = Block(path, opened + 1, info.split()[0] if info else "", body,
                          setup=list(file_setup), vary=list(file_vary))
            for line, name, argument in pending:
                if name in BLOCK_KINDS:
                    if block.kind != "run" and name != "run":
                        faults.add(path, line, f"the block below is already marked '{block.kind}'")
                    block.kind, block.note = name, argument
                elif name == "setup":
                    block.setup.append(argument)
                else:
                    block.vary.append(re.compile(argument))
            pending = []
            blocks.append(block)
            index += 1
            continue
        comment = comment_directives(lines, index, path, faults)
        if comment:
            scope, found, index = comment
            if scope == "examples":
                for line, name, argument in found:
                    if name == "setup":
                        file_setup.append(argument)
                    elif name == "vary":
                        file_vary.append(re.compile(argument))
                    else:
                        faults.add(path, line, f"'{name}' marks one block: write it as <!-- example: {name} ... -->")
            else:
                pending += found
            continue
        if pending and text.strip():
            faults.add(path, pending[0][0], "an example comment must stand right above a code fence")
            pending = []
        heading = re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", text)
        if heading:
            anchor = slug(heading.group(1))
            number = 0
            while (anchor if number == 0 else f"{anchor}-{number}") in anchors:
                number += 1
            anchors.add(anchor if number == 0 else f"{anchor}-{number}")
        for match in LINK.finditer(CODE_SPAN.sub("", text)):
            links.append((index + 1, match.group(1)))
        index += 1
    return blocks, links, anchors


def check_links(path: Path, links: list[tuple[int, str]], anchors: set[str], root: Path, faults: Faults) -> None:
    anchors_of: dict[Path, set[str]] = {path.resolve(): anchors}
    for line, target in links:
        if SCHEME.match(target):
            continue
        file_part, _, anchor = target.partition("#")
        linked = (path.parent / file_part).resolve() if file_part else path.resolve()
        if linked != root and root not in linked.parents:
            faults.add(path, line, f"the link {target} leads out of the source tree")
            continue
        if not linked.exists():
            faults.add(path, line, f"the link {target} names no file of the source tree")
            continue
        if anchor and linked.suffix == ".md":
            if linked not in anchors_of:
                anchors_of[linked] = scan(linked, Faults())[2]
            if anchor not in anchors_of[linked]:
                faults.add(path, line, f"the link {target}: {file_part or path.name} has no heading for #{anchor}")


def commands_of(block: Block, faults: Faults) -> list[Command]:
    commands: list[Command] = []
    lines = block.lines
    index = 0
    while index < len(lines):
        text = lines[index]
        if text.startswith("$ "):
            start = index
            command = text[2:]
            while command.endswith("\\") and index + 1 < len(lines):
                index += 1
                command += "\n" + lines[index]
            commands.append(Command(block.line + 1 + start, command, []))
        elif commands:
            commands[-1].expected.append(text)
        elif text.strip():
            faults.add(block.path, block.line + 1 + index, "a console block starts with a command line ('$ ...')")
            return []
        index += 1
    for command in commands:
        while command.expected and not command.expected[-1].strip():
            command.expected.pop()
    return commands


def scratch_folder(base: Path, root: Path, build: Path | None) -> Path:
    """A folder of the block's own that looks like a fresh clone's top."""
    folder = Path(tempfile.mkdtemp(prefix="block.", dir=base))
    for entry in sorted(root.iterdir()):
        if entry.name not in (".git", "build", "dist"):
            (folder / entry.name).symlink_to(entry)
    if build:
        (folder / "build").mkdir()
        (folder / "build" / "debug").symlink_to(build)
    return folder


MARK = "\x1eexample-command-"


def script_of(block: Block, commands: list[Command]) -> str:
    # Each command is preceded by a mark on the same output, which keeps the
    # exit status for '$?' of the next command.
    parts = ["exec 2>&1", f"__mark() {{ local status=$?; printf '{MARK}%s\\n' \"$1\"; return $status; }}"]
    parts += block.setup
    parts.append("__mark setup-done")
    for number, command in enumerate(commands):
        parts += [f"__mark {number}", command.text]
    parts.append("__mark end")
    return "\n".join(parts) + "\n"


def normalise(lines: list[str], vary: list[re.Pattern[str]]) -> list[str]:
    out = []
    for text in lines:
        text = text.rstrip()
        for pattern in vary:
            text = pattern.sub("\u2026", text)
        out.append(text)
    return out


def matches(expected: list[str], actual: list[str]) -> bool:
    """Whether actual is expected, where a line '...' stands for any lines."""
    pattern = "".join("(?:[^\n]*\n)*?" if line == "..." else re.escape(line + "\n") for line in expected)
    return re.fullmatch(pattern, "".join(line + "\n" for line in actual)) is not None


def run_block(block: Block, base: Path, root: Path, build: Path | None, dravo: Path) -> list[str]:
    faults = Faults()
    commands = commands_of(block, faults)
    if not commands:
        return faults.messages
    folder = scratch_folder(base, root, build)
    env = {name: value for name, value in os.environ.items() if not name.startswith(("BRELDRAVO_", "DRAVO_"))}
    env.update(HOME=str(folder), PWD=str(folder), LC_ALL="C", LANG="C",
               PATH=f"{dravo.parent}{os.pathsep}{os.environ.get('PATH', '/usr/bin:/bin')}")
    env.pop("TERM", None)
    script = folder / ".example.sh"
    script.write_text(script_of(block, commands))
    process = subprocess.Popen(["bash", "--norc", "--noprofile", str(script)], cwd=folder, env=env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               start_new_session=True)
    try:
        output, _ = process.communicate(timeout=BLOCK_TIMEOUT)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.communicate()
        faults.add(block.path, block.line, f"the block ran longer than {BLOCK_TIMEOUT} s and was stopped")
        return faults.messages
    finally:
        try:
            os.killpg(process.pid, signal.SIGKILL)  # whatever the block left running
        except ProcessLookupError:
            pass
    pieces = re.split(re.escape(MARK) + r"(\S+)\n", output.decode("utf-8", "replace"))
    printed = {name: text for name, text in zip(pieces[1::2], pieces[2::2])}
    if printed.get("setup-done") is None or "end" not in printed:
        faults.add(block.path, block.line, f"the block's shell stopped early:\n{output.decode('utf-8', 'replace')}")
        return faults.messages
    if pieces[0] or printed.get("setup-done"):
        faults.add(block.path, block.line, f"its setup printed: {(pieces[0] + printed['setup-done'])!r}")
    for number, command in enumerate(commands):
        text = printed.get(str(number), "")
        actual = text.split("\n")
        if actual[-1] == "":
            actual.pop()
        expected = normalise(command.expected, block.vary)
        got = normalise(actual, block.vary)
        if not matches(expected, got):
            diff = "\n".join(difflib.unified_diff(expected, got, "shown", "printed", lineterm=""))
            faults.add(block.path, command.line, f"$ {command.text}\n{diff}")
    shutil.rmtree(folder, ignore_errors=True)
    return faults.messages


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("files", nargs="+", type=Path)
    parser.add_argument("--dravo", type=Path, help="the built dravo: run the console blocks with it")
    parser.add_argument("--build", type=Path, help="the build tree the blocks see as build/debug")
    parser.add_argument("--jobs", type=int, default=min(8, len(os.sched_getaffinity(0))))
    arguments = parser.parse_args()
    root = Path(__file__).resolve().parents[2]
    faults = Faults()
    runnable: list[Block] = []
    counts = dict.fromkeys(BLOCK_KINDS, 0)
    for path in arguments.files:
        blocks, links, anchors = scan(path, faults)
        check_links(path, links, anchors, root, faults)
        for block in blocks:
            shell = block.info == "console"
            if not shell and block.lines and block.lines[0].startswith("$ "):
                faults.add(path, block.line, "a shell session: open its fence with ```console")
            if not shell:
                continue
            counts[block.kind] += 1
            if block.kind == "run":
                runnable.append(block)
    if arguments.dravo:
        dravo = arguments.dravo.resolve()
        base = Path(tempfile.mkdtemp(prefix="readme-examples."))
        try:
            with concurrent.futures.ThreadPoolExecutor(max(1, arguments.jobs)) as pool:
                jobs = [pool.submit(run_block, block, base, root, arguments.build and arguments.build.resolve(), dravo)
                        for block in runnable]
                for job in jobs:
                    faults.messages += job.result()
        finally:
            shutil.rmtree(base, ignore_errors=True)
    for message in faults.messages:
        print(message, file=sys.stderr)
    summary = ", ".join(f"{counts[kind]} {kind}" for kind in BLOCK_KINDS)
    ran = "run and compared" if arguments.dravo else "not run (no --dravo)"
    print(f"console blocks: {summary} ({'those to run ' + ran})")
    print("every example holds" if not faults.messages else f"{len(faults.messages)} faults")
    return 1 if faults.messages else 0


if __name__ == "__main__":
    sys.exit(main())
