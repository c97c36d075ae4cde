import contextlib
import os
import re
import subprocess
import sys
import tempfile
import time

import pytest
from selenium import webdriver
from selenium.webdriver.chromium.remote_connection import ChromiumRemoteConnection

sys.path.insert(0, os.path.dirname(os.path.dirname(__file__)))
from fixtures import gui, start_gui  # noqa: E402,F401
from gui_server import TIMEOUT  # noqa: E402

SCREENSHOTS = os.environ.get("DRAVO_GUI_SCREENSHOTS", "")
CHROMEDRIVER = os.environ.get("CHROMEDRIVER", "/usr/bin/chromedriver")
STARTED = re.compile(r"was started successfully on port (\d+)\.")


def start_chromedriver(folder):
    """chromedriver on a port it picks itself (--port=0), and that port.

    It listens on 127.0.0.1 and on [::1] at that port and ends when it cannot
    have both (another process of this machine may hold the port in one
    family): then another is started. A port picked beforehand could be taken
    by another test before chromedriver listens on it."""
    for attempt in range(20):
        log_path = os.path.join(folder, "chromedriver-%d.log" % attempt)
        with open(log_path, "w") as log:
            process = subprocess.Popen([CHROMEDRIVER, "--port=0"], stdout=log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + TIMEOUT
        while True:
            with open(log_path) as log:
                log_text = log.read()
            started = STARTED.search(log_text)
            if started:
                return process, int(started.group(1))
            if process.poll() is not None:
                break
            if time.monotonic() > deadline:
                process.kill()
                process.wait()
                raise RuntimeError("chromedriver did not start in %d s: %r" % (TIMEOUT, log_text))
            time.sleep(0.05)
    raise RuntimeError("chromedriver ended each time before it listened, last: %r" % log_text)


@contextlib.contextmanager
def headless_chromium():
    """Debian's Chromium, headless, with a profile of its own and nothing
    that reaches the network, driven through a chromedriver of its own."""
    with tempfile.TemporaryDirectory(prefix="dravo-gui-chromium-") as folder:
        options = webdriver.ChromeOptions()
        options.binary_location = os.environ.get("CHROMIUM", "/usr/bin/chromium")
        for argument in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                         "--disable-background-networking", "--disable-component-update",
                         "--disable-sync", "--window-size=1280,900",
                         # chromedriver talks to it over a pipe, not over a
                         # port on 127.0.0.1 that it would reach as localhost,
                         # which may be another process's on [::1]
                         "--remote-debugging-pipe",
                         "--user-data-dir=" + os.path.join(folder, "profile")]:
            options.add_argument(argument)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        process, port = start_chromedriver(folder)
        try:
            connection = ChromiumRemoteConnection("http://127.0.0.1:%d" % port, vendor_prefix="goog",
                                                  browser_name="chrome", ignore_proxy=True)
            driver = webdriver.Remote(command_executor=connection, options=options)
            try:
                driver.set_page_load_timeout(TIMEOUT)
                yield driver
            finally:
                driver.quit()
        finally:
            process.terminate()
            process.wait(timeout=TIMEOUT)


@pytest.fixture
def browser():
    with headless_chromium() as driver:
        yield driver


@pytest.fixture
def screenshot(browser):
    """screenshot(name): the window as NAME.png in DRAVO_GUI_SCREENSHOTS,
    written whole under another name first: another run of these tests may
    save the same picture at the same time."""
    def save(name):
        if SCREENSHOTS:
            os.makedirs(SCREENSHOTS, exist_ok=True)
            path = os.path.join(SCREENSHOTS, name + ".png")
            part = "%s.%d.part" % (path, os.getpid())
            with open(part, "wb") as file:
                file.write(browser.get_screenshot_as_png())
            os.replace(part, path)
    return save
