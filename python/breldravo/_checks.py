"""Argument checks made before anything is sent: TypeError for a wrong type,
ValueError naming the argument and its range for a value outside it."""

from __future__ import annotations

import array
import operator
import os
from typing import Iterable, Optional, Sequence, Union

# The I2C registers, buffer positions and ports form 16-bit spaces.
SPACE = 0x10000
# The longest INF path the installs take (BRELDRAVO_MAX_PATH).
MAX_PATH = 511

# The run arguments. WordData admits bytes as far as the type system goes;
# word_data refuses them (and bytearray, memoryview) when called.
ByteData = Union[bytes, bytearray, memoryview, Sequence[int]]
WordData = Sequence[int]
PathText = Union[str, "os.PathLike[str]"]


def _show(value: int, hexadecimal: bool) -> str:
    return f"0x{value:x}" if hexadecimal else str(value)


def integer(name: str, value: object) -> int:
    """value as an int; TypeError for anything that is not an integer (float, str, None)."""
    try:
        return operator.index(value)  # type: ignore[arg-type]
    except TypeError:
        raise TypeError(f"{name} must be an integer, not {type(value).__name__}") from None


def in_range(name: str, value: object, low: int, high: int, hexadecimal: bool = True) -> int:
    """value as an int within low..high."""
    number = integer(name, value)
    if not low <= number <= high:
        raise ValueError(
            f"{name} must be {_show(low, hexadecimal)} to {_show(high, hexadecimal)}, "
            f"got {_show(number, hexadecimal) if number >= 0 else number}"
        )
    return number


def count(name: str, value: object, first: int, first_name: str) -> int:
    """A count of items from first on within the 16-bit space: 1 to 0x10000 - first."""
    number = integer(name, value)
    most = SPACE - first
    if not 1 <= number <= most:
        raise ValueError(
            f"{name} must be 1 to 0x10000 - {first_name} ({most} for {first_name} 0x{first:04x}), "
            f"got {number}"
        )
    return number


def run(first_name: str, first: object, count_name: str, items: object) -> tuple[int, int]:
    """first (0 to 0xffff) and a count of items from it on (1 to 0x10000 - first)."""
    checked = in_range(first_name, first, 0, 0xFFFF)
    return checked, count(count_name, items, checked, first_name)


def quick_words(words: object) -> "Optional[array.array[int]]":
    """A list of valid words packed; None for anything else (word_data then checks it)."""
    if type(words) is not list:
        return None
    try:
        return array.array("H", words)
    except (TypeError, ValueError, OverflowError):
        return None


def run_length(name: str, length: int, first: int, first_name: str, unit: str) -> None:
    """A run of given items from first on must hold 1 to 0x10000 - first of them."""
    most = SPACE - first
    if not 1 <= length <= most:
        raise ValueError(
            f"{name} must hold 1 to 0x10000 - {first_name} {unit} ({most} for {first_name} "
            f"0x{first:04x}), got {length}"
        )


def _not_a_run(name: str, value: object, what: str) -> TypeError:
    return TypeError(f"{name} must be {what}, not {type(value).__name__}")


def _first_bad_item(name: str, items: Iterable[object], high: int) -> Exception:
    for i, item in enumerate(items):
        try:
            in_range(f"{name}[{i}]", item, 0, high)
        except (TypeError, ValueError) as error:
            return error
    return TypeError(f"{name} must be a sequence of integers")


def byte_data(name: str, data: object, first: int, first_name: str) -> bytes:
    """data (bytes, bytearray, memoryview or a sequence of ints 0 to 0xff) as bytes,
    1 to 0x10000 - first of them. A sequence's length is checked before it is read."""
    if isinstance(data, memoryview) and data.format not in ("B", "b", "c"):
        raise TypeError(
            f"{name} must be a memoryview of bytes (format 'B'), not of items of format "
            f"'{data.format}' ({data.itemsize} bytes each); write their values as words "
            "(write_words) or cast the view to 'B'"
        )
    if isinstance(data, (bytes, bytearray, memoryview)):
        size = data.nbytes if isinstance(data, memoryview) else len(data)
        run_length(name, size, first, first_name, "bytes")
        return bytes(data)
    if isinstance(data, (str, int)) or not isinstance(data, Sequence):
        raise _not_a_run(name, data, "bytes or a sequence of integers 0 to 0xff")
    run_length(name, len(data), first, first_name, "bytes")
    try:
        return bytes(data)
    except (TypeError, ValueError):
        raise _first_bad_item(name, data, 0xFF) from None


def word_data(name: str, words: object, first: int, first_name: str) -> "array.array[int]":
    """words (a sequence of ints 0 to 0xffff) as an array of 16-bit words, 1 to
    0x10000 - first of them. The length is checked before the words are read."""
    if isinstance(words, (str, bytes, bytearray, memoryview)) or not isinstance(words, Sequence):
        raise _not_a_run(name, words, "a sequence of integers 0 to 0xffff")
    run_length(name, len(words), first, first_name, "words")
    try:
        return array.array("H", words)
    except (TypeError, ValueError, OverflowError):
        raise _first_bad_item(name, words, 0xFFFF) from None


def base_dir(name: str, value: object, inf_name: str, encoding: Optional[str]) -> bytes:
    """A directory for the installs as the library's 8-bit text, so that
    DIR\\Driver\\<inf> fits the library's MAX_PATH bytes."""
    if not isinstance(value, (str, os.PathLike)):
        raise TypeError(f"{name} must be a str or path, not {type(value).__name__}")
    text = os.fspath(value)
    if not isinstance(text, str):
        raise TypeError(f"{name} must be a str or path, not {type(text).__name__}")
    if not text:
        raise ValueError(f"{name} is empty")
    if "\0" in text:
        raise ValueError(f"{name} holds a NUL character")
    # The library takes 8-bit text: the ANSI code page on Windows, the
    # file system's encoding elsewhere.
    encoded = os.fsencode(text) if encoding is None else text.encode(encoding)
    longest = MAX_PATH - len("\\Driver\\") - len(inf_name)
    if len(encoded) > longest:
        raise ValueError(
            f"{name} is {len(encoded)} bytes long (at most {longest}, so that "
            f"{name}\\Driver\\{inf_name} fits {MAX_PATH})"
        )
    return encoded
