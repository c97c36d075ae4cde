"""dravo gui's command line: what it refuses before it serves anything."""

import os
import subprocess
import tempfile

import pytest

from gui_server import DRAVO, TIMEOUT


def run(args, stdin="", files=None):
    with tempfile.TemporaryDirectory() as folder:
        for name, text in (files or {}).items():
            with open(os.path.join(folder, name), "w") as file:
                file.write(text)
        trace = os.path.join(folder, "trace.txt")
        env = {k: v for k, v in os.environ.items() if not k.startswith("BRELDRAVO_SIM_")}
        env["BRELDRAVO_SIM_TRACE"] = trace
        done = subprocess.run([DRAVO, *args], input=stdin, capture_output=True, text=True,
                              timeout=TIMEOUT, cwd=folder, env=env)
        sent = open(trace).read() if os.path.exists(trace) else ""
    return done, sent


@pytest.mark.parametrize("args,message", [
    (["gui", "--port", "65536"], "dravo gui: PORT out of range: 65536 (must be 0 to 65535)\n"),
    (["gui", "--port", "x"], "dravo gui: PORT is not a number: 'x'"),
    (["gui", "extra"], "dravo gui: unexpected argument 'extra'"),
    (["gui", "--nosuch"], "dravo gui: unknown option --nosuch\nusage: dravo gui [--map FILE]"),
    (["gui", "--map", "bad.map", "--no-browser"], "dravo gui: bad.map:1: "),
])
def test_mistakes_are_usage_errors(args, message):
    done, sent = run(args, files={"bad.map": "CTRL 0x07 nibble\n"})
    assert done.returncode == 2
    assert done.stderr.startswith(message), done.stderr
    assert done.stdout == ""
    assert "exchange" not in sent and "open " not in sent


def test_a_session_refuses_gui_before_any_line_runs():
    done, sent = run(["run", "steps.dravo"], files={"steps.dravo": "get 0\ngui\n"})
    assert done.returncode == 2
    assert done.stderr.startswith("steps.dravo:2: gui: gui serves until it is stopped: start it "
                                  "from the command line (dravo gui)")
    assert "exchange" not in sent
