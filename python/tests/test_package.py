"""The package installed offline into a venv, and the README's example run."""

from __future__ import annotations

import os
import shutil
import subprocess
import sys
from pathlib import Path

from conftest import PACKAGE_ROOT, REPO, library_path

EXAMPLE = "python/examples/bring_up.py"


def readme_example_output() -> list[str]:
    """The output the README shows under the command that runs the example."""
    lines = (REPO / "README.md").read_text().splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith("$ ") and EXAMPLE in line)
    end = next(i for i in range(start + 1, len(lines)) if lines[i].startswith("```"))
    return lines[start + 1 : end]


def other_pythons() -> list[Path]:
    """Pythons 3.11 or later built outside Debian (pyenv's), which lack wheel."""
    found = sorted(Path("/root/.pyenv/versions").glob("3.1[1-9]*/bin/python3"))
    return found or [Path(sys.executable)]


def build_wheel(tmp_path: Path) -> Path:
    """The pure wheel of a clean copy of the package, as the README builds it."""
    source = tmp_path / "source"
    shutil.copytree(
        PACKAGE_ROOT,
        source,
        ignore=shutil.ignore_patterns(
            "__pycache__", "*.egg-info", "build", ".mypy_cache", ".pytest_cache", "*.so", "*.dll"
        ),
    )
    out = tmp_path / "dist"
    subprocess.run(
        [sys.executable, "-m", "build", "--no-isolation", "--wheel", "--outdir", str(out), str(source)],
        check=True, capture_output=True,
    )
    (wheel,) = out.glob("breldravo-*-py3-none-any.whl")
    return wheel


def test_the_wheel_installs_offline_into_pythons_without_wheel(tmp_path: Path) -> None:
    wheel = build_wheel(tmp_path)
    for number, interpreter in enumerate(other_pythons()):
        venv = tmp_path / f"lab{number}"
        subprocess.run([str(interpreter), "-m", "venv", str(venv)], check=True)
        python = venv / "bin" / "python"
        has_wheel = subprocess.run([str(python), "-c", "import wheel"], capture_output=True)
        assert has_wheel.returncode != 0, f"{interpreter}'s venv has wheel"
        subprocess.run(
            [str(python), "-m", "pip", "install", "--quiet", "--no-index", str(wheel)],
            check=True, capture_output=True,
        )
        check_installed(tmp_path, venv)


def check_installed(tmp_path: Path, venv: Path) -> None:
    """The package in venv is the installed one, with py.typed and its pytest
    plugin, and runs the README's example as the README shows."""
    python = venv / "bin" / "python"
    env = {key: value for key, value in os.environ.items() if not key.startswith("BRELDRAVO_")}
    env.pop("PYTHONPATH", None)
    env.update(
        BRELDRAVO_LIBRARY=str(library_path()),
        BRELDRAVO_SIM_IMAGE=str(REPO / "tools" / "dravo" / "example-image.txt"),
    )
    where = subprocess.run(
        [str(python), "-c", "import breldravo, pathlib; p = pathlib.Path(breldravo.__file__).parent;"
         " print(p); print((p / 'py.typed').is_file());"
         " from importlib.metadata import entry_points;"
         " print([e.value for e in entry_points(group='pytest11') if e.name == 'breldravo'])"],
        env=env, cwd=tmp_path, capture_output=True, text=True, check=True,
    ).stdout.split()
    assert where[0].startswith(str(venv)), where
    assert where[1:] == ["True", "['breldravo.testing']"]

    example = subprocess.run(
        [str(python), str(REPO / EXAMPLE)], env=env, cwd=tmp_path, capture_output=True, text=True,
        timeout=60,
    )
    assert example.returncode == 0, example.stderr
    assert example.stdout.splitlines() == readme_example_output()


def test_the_installed_plugin_gives_pytest_the_simulated_board(tmp_path: Path) -> None:
    # Debian's Python with its pytest; the fixture comes through the entry point alone.
    wheel = build_wheel(tmp_path)
    venv = tmp_path / "lab"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)], check=True)
    subprocess.run(
        [str(venv / "bin" / "python"), "-m", "pip", "install", "--quiet", "--no-index", str(wheel)],
        check=True, capture_output=True,
    )
    tests = tmp_path / "lab-tests"
    tests.mkdir()
    shutil.copy(PACKAGE_ROOT / "examples" / "test_lab_chip.py", tests)
    env = {key: value for key, value in os.environ.items() if not key.startswith("BRELDRAVO_")}
    env.pop("PYTHONPATH", None)
    env["BRELDRAVO_LIBRARY"] = str(library_path())
    done = subprocess.run(
        [str(venv / "bin" / "python"), "-m", "pytest", "-p", "no:cacheprovider", "-q", "-rA", "."],
        env=env, cwd=tests, capture_output=True, text=True, timeout=120,
    )
    assert done.returncode == 0, done.stdout + done.stderr
    passed = [line for line in done.stdout.splitlines() if line.startswith("PASSED")]
    assert passed == [
        "PASSED test_lab_chip.py::test_enable_output_keeps_the_other_bits",
        "PASSED test_lab_chip.py::test_enable_output_reports_a_dead_bus",
    ]
