"""Runs snippets against the simulated board, each in a Python process of its own.

A process of its own holds what a case does to its process (signals, its
stdout, worker processes, the library it loads) and lets it set the
simulator's BRELDRAVO_SIM_* settings before the library loads; tests that
need none of that take the simulated_board fixture of breldravo.testing.
"""

from __future__ import annotations

import json
import os
import subprocess
import sys
import textwrap
from dataclasses import dataclass, field
from importlib.metadata import entry_points
from pathlib import Path
from typing import Any, Callable, Optional, Sequence

import pytest

REPO = Path(__file__).resolve().parents[2]
PACKAGE_ROOT = REPO / "python"
DEFAULT_LIBRARY = REPO / "build" / "debug" / "src" / "libBrelDravo.so"

# Given to every snippet: the package, emit() for results, outcome() to turn a
# call into ["ok", result] or [exception name, message], and sent() to count
# what reached the simulator so far (exchanges, installs, message boxes).
PRELUDE = '''
import json as _json, os as _os, sys, warnings
import breldravo
from breldravo import *
_values = open(_os.environ["BRELDRAVO_TEST_VALUES"], "w")
def emit(value):
    _values.write(_json.dumps(value) + "\\n")
    _values.flush()
def _plain(result):
    if isinstance(result, (bytes, bytearray)):
        return result.hex()
    if isinstance(result, dict):
        return {str(k): v for k, v in result.items()}
    return result
def outcome(call, *args, **kwargs):
    try:
        return ["ok", _plain(call(*args, **kwargs))]
    except Exception as error:
        return [type(error).__name__, str(error)]
def sent():
    with open(_os.environ["BRELDRAVO_SIM_TRACE"]) as trace:
        return [line.rstrip("\\n") for line in trace
                if line.startswith(("exchange ", "install-inf ", "message-box "))]
'''


def library_path() -> Path:
    given = os.environ.get("BRELDRAVO_LIBRARY")
    path = Path(given) if given else DEFAULT_LIBRARY
    if not path.is_file():
        pytest.exit(
            f"no native library at {path}: build it (cmake --build build/debug) or set "
            "BRELDRAVO_LIBRARY",
            returncode=2,
        )
    return path


@dataclass
class Run:
    """What a snippet's process left: exit code, output, trace and emitted values."""

    returncode: int
    stdout: bytes
    stderr: str
    trace: list[str]
    values: list[Any] = field(default_factory=list)

    @property
    def exchanges(self) -> list[str]:
        """The trace's exchange lines without their counters: "VR_... value=.. index=.. ..."."""
        return [line.split(": ", 1)[1] for line in self.trace if line.startswith("exchange ")]


RunBoard = Callable[..., Run]


def make_runner(tmp_path: Path) -> RunBoard:
    """A run_board that keeps its files in tmp_path."""
    counter = iter(range(1_000_000))

    def run(
        code: str,
        *,
        image: Optional[str] = None,
        absent: bool = False,
        fail: Sequence[int] = (),
        placed_inf: Sequence[str] = (),
        env: Optional[dict[str, str]] = None,
        prelude: bool = True,
        script: Optional[Path] = None,
    ) -> Run:
        n = next(counter)
        trace = tmp_path / f"trace{n}.txt"
        values = tmp_path / f"values{n}.jsonl"
        environment = {
            key: value
            for key, value in os.environ.items()
            if not key.startswith("BRELDRAVO_SIM_") and key != "PYTHONPATH"
        }
        environment.update(
            BRELDRAVO_LIBRARY=str(library_path()),
            BRELDRAVO_SIM_TRACE=str(trace),
            BRELDRAVO_TEST_VALUES=str(values),
            PYTHONPATH=str(PACKAGE_ROOT),
        )
        if image is not None:
            image_file = tmp_path / f"image{n}.txt"
            image_file.write_text(textwrap.dedent(image))
            environment["BRELDRAVO_SIM_IMAGE"] = str(image_file)
        if absent:
            environment["BRELDRAVO_SIM_BOARD"] = "absent"
        if fail:
            environment["BRELDRAVO_SIM_FAIL_EXCHANGE"] = ",".join(str(nth) for nth in fail)
        if placed_inf:
            environment["BRELDRAVO_SIM_PLACED_INF"] = ";".join(placed_inf)
        if env:
            environment.update(env)
        if script is not None:
            command = [sys.executable, str(script)]
        else:
            source = (PRELUDE if prelude else "") + textwrap.dedent(code)
            command = [sys.executable, "-c", source]
        done = subprocess.run(command, env=environment, capture_output=True, timeout=120)
        lines = trace.read_text().splitlines() if trace.exists() else []
        emitted = (
            [json.loads(line) for line in values.read_text().splitlines()]
            if values.exists()
            else []
        )
        return Run(done.returncode, done.stdout, done.stderr.decode(errors="replace"), lines, emitted)

    return run


@pytest.fixture
def run_board(tmp_path: Path) -> RunBoard:
    """run_board(code, image=None, absent=False, fail=(), placed_inf=(), env=None,
    prelude=True, script=None) runs code (after PRELUDE) or a script in a fresh
    process on the simulated board."""
    return make_runner(tmp_path)


def check_ran(run: Run) -> Run:
    """run, after asserting that its process ended well."""
    assert run.returncode == 0, run.stderr
    return run

# The package's own pytest plugin, unless its entry point brought it already
# (an installed package, or the metadata a wheel build leaves in python/).
if not any(point.name == "breldravo" for point in entry_points(group="pytest11")):
    pytest_plugins = ["breldravo.testing"]
