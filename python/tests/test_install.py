"""The three driver installs: no board needed, outcome and message boxes."""

from __future__ import annotations

from conftest import RunBoard, check_ran

PLACED = ["C:\\Eval\\Driver\\BrelDravo.inf", "C:\\Eval\\Driver\\Tarnel.inf"]
ERROR_BOX = 'message-box "Driver Install Error!": Error installing Driver!\\nError 2'


def installs_and_boxes(trace: list[str]) -> list[str]:
    return [line for line in trace if line.startswith(("install-inf", "message-box"))]


def test_installs_that_succeed(run_board: RunBoard) -> None:
    run = check_ran(
        run_board(
            """
            emit(outcome(Board.force_install, "C:\\\\Eval"))
            emit(outcome(Board().install_loader_driver, "C:\\\\Eval"))
            """,
            placed_inf=PLACED,
        )
    )
    assert run.values == [["ok", None], ["ok", None]]
    events = installs_and_boxes(run.trace)
    assert events[:3] == [
        "install-inf C:\\Eval\\Driver\\BrelDravo.inf -> ok",
        "install-inf C:\\Eval\\Driver\\Tarnel.inf -> ok",
        'message-box "Driver Install": Please RESET or Disconnect and Re-Connect the USB cable '
        "to the EVAL Board!\\n\\nAfter a successfull USB Connection (green USB LED) Download the "
        "Firmware to the EVM\\ngo to the menu option Tool->Download Firmware To EVM",
    ]
    assert not any(line.startswith("open") for line in run.trace)


def test_installs_that_fail(run_board: RunBoard) -> None:
    run = check_ran(
        run_board(
            """
            emit(outcome(Board.force_install, "C:\\\\Other"))
            emit(outcome(Board.install_loader_driver, "C:\\\\Other\\\\"))
            """,
            placed_inf=PLACED,
        )
    )
    assert run.values == [
        ["BoardError", "Dravo_ForceInstall failed installing C:\\Other\\Driver\\BrelDravo.inf "
                       "(the library showed the error in a message box)"],
        ["BoardError", "Dravo_Install_brel_driver failed installing "
                       "C:\\Other\\\\Driver\\Tarnel.inf (the library showed the error in a message box)"],
    ]
    assert installs_and_boxes(run.trace) == [
        "install-inf C:\\Other\\Driver\\BrelDravo.inf -> failed (error 2)",
        ERROR_BOX,
        "install-inf C:\\Other\\\\Driver\\Tarnel.inf -> failed (error 2)",
        ERROR_BOX,
    ]


def test_install_only_when_the_system_knows_no_board(run_board: RunBoard) -> None:
    code = """
        emit(outcome(Board.install, "C:\\\\Eval"))
        emit(outcome(Board.install, "C:\\\\Other"))
    """
    known = check_ran(run_board(code, placed_inf=PLACED))
    assert known.values == [["ok", None], ["ok", None]]
    assert installs_and_boxes(known.trace) == []

    unknown = check_ran(run_board(code, placed_inf=PLACED, absent=True))
    # A failed installation shows its box and still counts as a finished scan.
    assert unknown.values == [["ok", None], ["ok", None]]
    assert installs_and_boxes(unknown.trace) == [
        "install-inf C:\\Eval\\Driver\\BrelDravo.inf -> ok",
        "install-inf C:\\Other\\Driver\\BrelDravo.inf -> failed (error 2)",
        ERROR_BOX,
    ]
