"""The package's public names are documented (mypy --strict checks their types)."""

from __future__ import annotations

import inspect

import breldravo


def public_names() -> list[tuple[str, object]]:
    names: list[tuple[str, object]] = [("breldravo", breldravo)]
    for name in breldravo.__all__:
        value = getattr(breldravo, name)
        names.append((name, value))
        if inspect.isclass(value):
            for member, attribute in vars(value).items():
                if not member.startswith("_") or member in ("__init__", "__enter__", "__exit__"):
                    names.append((f"{name}.{member}", attribute))
    return names


def test_every_public_name_has_a_docstring() -> None:
    undocumented = [
        name
        for name, value in public_names()
        if not isinstance(value, int)
        and not (inspect.getdoc(value.__func__ if isinstance(value, staticmethod) else value) or "").strip()
    ]
    assert undocumented == []

