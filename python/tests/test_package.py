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


def test_installs_offline_and_runs_the_example_as_the_readme_shows(tmp_path: Path) -> None:
    source = tmp_path / "source"
    shutil.copytree(
        PACKAGE_ROOT,
        source,
        ignore=shutil.ignore_patterns(
            "__pycache__", "*.egg-info", "build", ".mypy_cache", ".pytest_cache", "*.so", "*.dll"
        ),
    )
    venv = tmp_path / "lab"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)], check=True)
    python = venv / "bin" / "python"
    subprocess.run(
        [str(python), "-m", "pip", "install", "--quiet", "--no-index", "--no-build-isolation",
         str(source)],
        check=True,
        capture_output=True,
    )
    env = {key: value for key, value in os.environ.items() if not key.startswith("BRELDRAVO_")}
    env.pop("PYTHONPATH", None)
    env.update(
        BRELDRAVO_LIBRARY=str(library_path()),
        BRELDRAVO_SIM_IMAGE=str(REPO / "tools" / "dravo" / "example-image.txt"),
    )
    where = subprocess.run(
        [str(python), "-c", "import breldravo, pathlib; p = pathlib.Path(breldravo.__file__).parent;"
         " print(p); print((p / 'py.typed').is_file())"],
        env=env, cwd=tmp_path, capture_output=True, text=True, check=True,
    ).stdout.split()
    assert where[0].startswith(str(venv)), where
    assert where[1] == "True"

    example = subprocess.run(
        [str(python), str(REPO / EXAMPLE)], env=env, cwd=tmp_path, capture_output=True, text=True,
        timeout=60,
    )
    assert example.returncode == 0, example.stderr
    assert example.stdout.splitlines() == readme_example_output()
