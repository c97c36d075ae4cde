"""A pytest plugin that runs a session's tests in a shuffled order, so that a
test which passes only after another one shows: scripts/flake-hunt.sh loads
it (-p pytest_shuffle, with scripts/ on PYTHONPATH). PYTEST_SHUFFLE_SEED
picks the order; the session's header names it, to run that order again."""

import os
import random
from typing import List

import pytest


def _seed() -> int:
    return int(os.environ.get("PYTEST_SHUFFLE_SEED", "0"))


def pytest_report_header() -> str:
    return "shuffled with PYTEST_SHUFFLE_SEED=%d" % _seed()


def pytest_collection_modifyitems(items: List[pytest.Item]) -> None:
    random.Random(_seed()).shuffle(items)
