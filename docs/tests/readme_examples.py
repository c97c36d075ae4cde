#!/usr/bin/env python3
"""Checks Markdown files, and runs their console examples as printed.

    readme_examples.py [--dravo PATH [--build DIR] [--jobs N]] FILE.md...

Every file: its code fences are balanced (a fence left open swaps code and
prose for the rest of the page; a fence with an info string met inside a
block is taken for one), and its relative links and images name files of
the source tree, and headings of them after a '#'.

With --dravo, every ```console block is run as a reader would run it in a
fresh clone: in a scratch folder of its own whose entries are links to the
tree's top-level ones (build/debug to the tree --build names; no .git, no
build/ else, no dist/), with the folder as HOME, the dravo given first on
PATH, LC_ALL=C, no BRELDRAVO_* or DRAVO_* variable but those the block sets,
and stdin /dev/null. So a block writes in its own folder only, and blocks
run side by side; one that builds, installs or writes elsewhere is marked
as not run. In a console block a line starting with '$ ' is a command (a
line ending in '\\' goes on on the next), and the lines up to the next
command are what it prints, stdout and stderr as they come; a line '...'
stands for any lines, and trailing blanks are not compared. A shell session
('$ ' first) in a fence not marked console is an error.

HTML comments right above a fence say how its block is checked:

    <!-- example: windows NOTE -->    needs Windows or Wine: not run here
    <!-- example: board NOTE -->      needs a real board: not run here
    <!-- example: skip REASON -->     not run, for the reason given
    <!-- example: setup COMMAND -->   runs first, unseen, in the block's shell
                                      (the files it shows with cat)
    <!-- example: vary REGEX -->      what REGEX matches, in what is shown
                                      and in what is printed alike, is not
                                      compared: times, counts, paths

A comment may hold several of them, one a line, after '<!-- example' on a
line of its own. '<!-- examples: setup ... -->' and '<!-- examples: vary
... -->' hold for every block of the file below them. Exit 0 when all
holds, 1 with each fault named by its file and line.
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
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*#*\s*$")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")
KINDS = ("run", "windows", "board", "skip")
SHOWN_AS = "\u2026"  # what a vary pattern's match is compared as
# Only ends a hang: a block takes well under a second.
BLOCK_TIMEOUT = 120
# Printed before each command on the block's own output, which keeps apart
# what each printed.
MARK = "\x1eexample-command "


@dataclass
class Block:
    path: Path
    line: int  # the opening fence's, from 1
    info: str
    lines: list[str]
    kind: str = "run"
    setup: list[str] = field(default_factory=list)
    vary: list[re.Pattern[str]] = field(default_factory=list)


@dataclass
class Command:
    line: int
    text: str
    shown: list[str]


class Faults:
    def __init__(self) -> None:
        self.messages: list[str] = []

    def add(self, path: Path, line: int, message: str) -> None:
        self.messages.append(f"{path}:{line}: {message}")


def slug(heading: str) -> str:
    """The anchor a heading gets on the forge's rendered page."""
    text = CODE_SPAN.sub(lambda m: m.group(0).strip("`"), heading.strip().lower())
    return re.sub(r"[^\w\- ]", "", text).replace(" ", "-")


def parse_directive(text: str, path: Path, line: int, faults: Faults) -> tuple[str, str] | None:
    words = text.strip().split(None, 1)
    if not words:
        return None
    name, argument = words[0].rstrip(":"), words[1].strip() if len(words) > 1 else ""
    if name not in KINDS + ("setup", "vary"):
        faults.add(path, line, f"unknown example directive '{name}' (one of {', '.join(KINDS)}, setup, vary)")
        return None
    if name in ("skip", "setup", "vary") and not argument:
        faults.add(path, line, f"'{name}' needs {'a reason' if name == 'skip' else 'an argument'}")
        return None
    if name == "vary":
        try:
            re.compile(argument)
        except re.error as error:
            faults.add(path, line, f"vary: not a regular expression: {error}")
            return None
    return name, argument


def example_comment(lines: list[str], start: int, path: Path,
                    faults: Faults) -> tuple[str, list[tuple[int, str, str]], int] | None:
    """The directives of an example comment that starts at lines[start]:
    its scope ('example' or 'examples'), (line, name, argument) each, and
    the index of the line after it; None for any other line."""
    head = re.match(r"^\s*<!--\s*(examples?)\b:?(.*)$", lines[start])
    if not head:
        return None
    scope, text = head.group(1), head.group(2)
    found: list[tuple[int, str, str]] = []
    index = start
    while True:
        closed = "-->" in text
        directive = parse_directive(text.split("-->", 1)[0], path, index + 1, faults)
        if directive:
            found.append((index + 1, *directive))
        index += 1
        if closed:
            return scope, found, index
        if index == len(lines):
            faults.add(path, start + 1, "the example comment opened here is never closed")
            return scope, found, index
        text = lines[index]


def read_fence(lines: list[str], index: int, path: Path, faults: Faults) -> tuple[str, list[str], int]:
    """The fenced block whose opening fence is lines[index]: its info
    string, its lines (less the fence's indent) and the index after it."""
    fence = FENCE.match(lines[index])
    assert fence
    indent, marker, info = len(fence.group(1)), fence.group(2), fence.group(3).strip()
    opened = index
    body: list[str] = []
    index += 1
    while index < len(lines):
        inner = FENCE.match(lines[index])
        if inner and inner.group(2)[0] == marker[0] and len(inner.group(2)) >= len(marker):
            if not inner.group(3).strip():
                return info, body, index + 1
            faults.add(path, index + 1, f"'{lines[index].strip()}' inside the block opened at line "
                       f"{opened + 1}: that block is not closed where it should be")
        text = lines[index]
        body.append(text[indent:] if not text[:indent].strip() else text.lstrip())
        index += 1
    faults.add(path, opened + 1, "the code fence opened here is never closed")
    return info, body, index


def scan(path: Path, faults: Faults) -> tuple[list[Block], list[tuple[int, str]], set[str]]:
    """A Markdown file's fenced blocks, its links (line, target) and anchors."""
    lines = path.read_text(encoding="utf-8").split("\n")
    blocks: list[Block] = []
    links: list[tuple[int, str]] = []
    anchors: set[str] = set()
    every_setup: list[str] = []
    every_vary: list[re.Pattern[str]] = []
    pending: list[tuple[int, str, str]] = []
    index = 0
    while index < len(lines):
        text = lines[index]
        fence = FENCE.match(text)
        if fence and not (fence.group(2)[0] == "`" and "`" in fence.group(3)):
            line = index + 1
            info, body, index = read_fence(lines, index, path, faults)
            block = Block(path, line, info.split()[0] if info else "", body,
                          setup=list(every_setup), vary=list(every_vary))
            for at, name, argument in pending:
                if name in KINDS:
                    if block.kind != "run" and name != "run":
                        faults.add(path, at, f"the block below is marked '{block.kind}' already")
                    block.kind = name
                elif name == "setup":
                    block.setup.append(argument)
                else:
                    block.vary.append(re.compile(argument))
            pending = []
            blocks.append(block)
            continue
        comment = example_comment(lines, index, path, faults)
        if comment:
            scope, found, index = comment
            if scope == "example":
                pending += found
                continue
            for at, name, argument in found:
                if name == "setup":
                    every_setup.append(argument)
                elif name == "vary":
                    every_vary.append(re.compile(argument))
                else:
                    faults.add(path, at, f"'{name}' marks one block: <!-- example: {name} ... --> above it")
            continue
        if pending and text.strip():
            faults.add(path, pending[0][0], "an example comment stands right above the fence it is for")
            pending = []
        heading = HEADING.match(text)
        if heading:
            anchor, number = slug(heading.group(1)), 0
            while (anchor if number == 0 else f"{anchor}-{number}") in anchors:
                number += 1
            anchors.add(anchor if number == 0 else f"{anchor}-{number}")
        links += [(index + 1, match.group(1)) for match in LINK.finditer(CODE_SPAN.sub("", text))]
        index += 1
    if pending:
        faults.add(path, pending[0][0], "an example comment stands right above the fence it is for")
    return blocks, links, anchors


def check_links(path: Path, links: list[tuple[int, str]], anchors: set[str], root: Path, faults: Faults) -> None:
    anchors_of: dict[Path, set[str]] = {path.resolve(): anchors}
    for line, target in links:
        if SCHEME.match(target):
            continue
        name, _, anchor = target.partition("#")
        linked = (path.parent / name).resolve() if name else path.resolve()
        if linked != root and root not in linked.parents:
            faults.add(path, line, f"the link {target} leads out of the source tree")
        elif not linked.exists():
            faults.add(path, line, f"the link {target} names no file of the source tree")
        elif anchor and linked.suffix == ".md":
            if linked not in anchors_of:
                anchors_of[linked] = scan(linked, Faults())[2]
            if anchor not in anchors_of[linked]:
                faults.add(path, line, f"the link {target}: {name or path.name} has no heading for #{anchor}")


def commands_of(block: Block, faults: Faults) -> list[Command]:
    commands: list[Command] = []
    index = 0
    while index < len(block.lines):
        text = block.lines[index]
        if text.startswith("$ "):
            command = Command(block.line + 1 + index, text[2:], [])
            while command.text.endswith("\\") and index + 1 < len(block.lines):
                index += 1
                command.text += "\n" + block.lines[index]
            commands.append(command)
        elif commands:
            commands[-1].shown.append(text)
        elif text.strip():
            faults.add(block.path, block.line + 1 + index, "a console block starts with a command ('$ ...')")
            return []
        index += 1
    for command in commands:
        while command.shown and not command.shown[-1].strip():
            command.shown.pop()
    return commands


def scratch_folder(base: Path, root: Path, build: Path | None) -> Path:
    """A folder of the block's own, laid out as a fresh clone's top."""
    folder = Path(tempfile.mkdtemp(prefix="block.", dir=base))
    for entry in sorted(root.iterdir()):
        if entry.name not in (".git", "build", "dist"):
            (folder / entry.name).symlink_to(entry)
    if build:
        (folder / "build").mkdir()
        (folder / "build" / "debug").symlink_to(build)
    return folder


def script_of(block: Block, commands: list[Command]) -> str:
    # The mark keeps the exit status, for a command's '$?'.
    parts = ["exec 2>&1", f"__mark() {{ local status=$?; printf '{MARK}%s\\n' \"$1\"; return $status; }}"]
    parts += block.setup
    parts.append("__mark setup")
    for number, command in enumerate(commands):
        parts += [f"__mark {number}", command.text]
    parts.append("__mark end")
    return "\n".join(parts) + "\n"


def compared(lines: list[str], vary: list[re.Pattern[str]]) -> list[str]:
    out = []
    for text in lines:
        text = text.rstrip()
        for pattern in vary:
            text = pattern.sub(SHOWN_AS, text)
        out.append(text)
    return out


def matches(shown: list[str], printed: list[str]) -> bool:
    """Whether printed is what is shown, where a line '...' stands for any lines."""
    pattern = "".join("(?:[^\n]*\n)*?" if line == "..." else re.escape(line + "\n") for line in shown)
    return re.fullmatch(pattern, "".join(line + "\n" for line in printed)) is not None


def run_shell(script: Path, folder: Path, dravo: Path) -> str | None:
    """What the block's shell printed; None when it ran into the timeout."""
    env = {name: value for name, value in os.environ.items() if not name.startswith(("BRELDRAVO_", "DRAVO_"))}
    env.pop("TERM", None)
    env.update(HOME=str(folder), PWD=str(folder), LC_ALL="C", LANG="C",
               PATH=f"{dravo.parent}{os.pathsep}{os.environ.get('PATH', '/usr/bin:/bin')}")
    process = subprocess.Popen(["bash", "--norc", "--noprofile", str(script)], cwd=folder, env=env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               start_new_session=True)
    try:
        output, _ = process.communicate(timeout=BLOCK_TIMEOUT)
        return output.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        return None
    finally:
        try:
            os.killpg(process.pid, signal.SIGKILL)  # whatever the block left running
        except ProcessLookupError:
            pass
        process.communicate()


def run_block(block: Block, base: Path, root: Path, build: Path | None, dravo: Path) -> list[str]:
    faults = Faults()
    commands = commands_of(block, faults)
    if not commands:
        return faults.messages
    folder = scratch_folder(base, root, build)
    script = folder.parent / f"{folder.name}.sh"
    script.write_text(script_of(block, commands))
    output = run_shell(script, folder, dravo)
    shutil.rmtree(folder, ignore_errors=True)
    if output is None:
        faults.add(block.path, block.line, f"the block ran longer than {BLOCK_TIMEOUT} s and was stopped")
        return faults.messages
    pieces = re.split(re.escape(MARK) + r"(\S+)\n", output)
    printed = dict(zip(pieces[1::2], pieces[2::2]))
    if "setup" not in printed or "end" not in printed:
        faults.add(block.path, block.line, f"the block's shell stopped before its end:\n{output}")
        return faults.messages
    if pieces[0] or printed["setup"]:
        faults.add(block.path, block.line, f"its setup printed: {pieces[0] + printed['setup']!r}")
    for number, command in enumerate(commands):
        lines = printed.get(str(number), "").split("\n")
        if lines[-1] == "":
            lines.pop()
        shown, got = compared(command.shown, block.vary), compared(lines, block.vary)
        if not matches(shown, got):
            diff = "\n".join(difflib.unified_diff(shown, got, "shown", "printed", lineterm=""))
            faults.add(block.path, command.line, f"$ {command.text}\n{diff}")
    return faults.messages


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("files", nargs="+", type=Path, metavar="FILE.md")
    parser.add_argument("--dravo", type=Path, help="the built dravo: run the console blocks with it")
    parser.add_argument("--build", type=Path, help="the build tree the blocks see as build/debug")
    parser.add_argument("--jobs", type=int, default=min(8, len(os.sched_getaffinity(0))))
    arguments = parser.parse_args()
    root = Path(__file__).resolve().parents[2]
    faults = Faults()
    to_run: list[Block] = []
    counts = dict.fromkeys(KINDS, 0)
    for path in arguments.files:
        blocks, links, anchors = scan(path, faults)
        check_links(path, links, anchors, root, faults)
        for block in blocks:
            if block.info != "console":
                if block.lines and block.lines[0].startswith("$ "):
                    faults.add(path, block.line, "a shell session: open its fence with ```console")
                continue
            counts[block.kind] += 1
            if block.kind == "run":
                to_run.append(block)
    if arguments.dravo:
        dravo = arguments.dravo.resolve()
        build = arguments.build.resolve() if arguments.build else None
        base = Path(tempfile.mkdtemp(prefix="readme-examples."))
        try:
            with concurrent.futures.ThreadPoolExecutor(max(1, arguments.jobs)) as pool:
                for messages in pool.map(lambda block: run_block(block, base, root, build, dravo), to_run):
                    faults.messages += messages
        finally:
            shutil.rmtree(base, ignore_errors=True)
    for message in faults.messages:
        print(message)
    ran = "run and compared" if arguments.dravo else "to run (with --dravo)"
    print(f"console blocks: {counts['run']} {ran}, {counts['windows']} for Windows, "
          f"{counts['board']} for a board, {counts['skip']} skipped")
    print(f"{len(faults.messages)} faults" if faults.messages else "every check holds")
    return 1 if faults.messages else 0


if __name__ == "__main__":
    sys.exit(main())
