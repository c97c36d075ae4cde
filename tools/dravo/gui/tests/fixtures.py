"""The fixtures of the API tests and the browser tests: dravo gui processes
on the simulated board, stopped after each test."""

import pytest

from gui_server import EXAMPLE_IMAGE, EXAMPLE_MAP, GuiServer


@pytest.fixture
def start_gui():
    """start_gui(args, env, open_browser=False): a dravo gui, stopped after
    the test."""
    servers = []

    def start(args=None, env=None, **options):
        server = GuiServer(args if args is not None else [], env, **options)
        servers.append(server)
        return server

    yield start
    for server in servers:
        server.stop()


@pytest.fixture
def gui(start_gui):
    """The demo board: the example image and map."""
    return start_gui(["--map", EXAMPLE_MAP], {"BRELDRAVO_SIM_IMAGE": EXAMPLE_IMAGE})
