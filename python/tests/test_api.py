"""The package's public names are documented (mypy --strict checks their types)."""

from __future__ import annotations

import inspect

import breldravo


# Type aliases have no docstring of their own: the package's docstring describes them.
ALIASES = ("ByteData", "WordData", "PathText")


def public_names() -> list[tuple[str, object]]:
    names: list[tuple[str, object]] = [("breldravo", breldravo)]
    for name in breldravo.__all__:
        if name in ALIASES:
            continue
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



def test_the_type_aliases_are_public_and_described() -> None:
    doc = breldravo.__doc__ or ""
    for alias in ALIASES:
        assert alias in breldravo.__all__
        assert f"{alias}:" in doc, alias
