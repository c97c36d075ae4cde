import os
import sys
import tempfile

import pytest
from selenium import webdriver
from selenium.webdriver.chrome.service import Service

sys.path.insert(0, os.path.dirname(os.path.dirname(__file__)))
from fixtures import gui, start_gui  # noqa: E402,F401

SCREENSHOTS = os.environ.get("DRAVO_GUI_SCREENSHOTS", "")


@pytest.fixture
def browser():
    """Debian's Chromium, headless, with a profile of its own and nothing
    that reaches the network."""
    profile = tempfile.TemporaryDirectory(prefix="dravo-gui-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = os.environ.get("CHROMIUM", "/usr/bin/chromium")
    for argument in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--window-size=1280,900",
                     "--user-data-dir=" + profile.name]:
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    driver = webdriver.Chrome(service=Service(os.environ.get("CHROMEDRIVER", "/usr/bin/chromedriver")),
                              options=options)
    driver.set_page_load_timeout(30)
    yield driver
    driver.quit()
    profile.cleanup()


@pytest.fixture
def screenshot(browser):
    """screenshot(name): the window as NAME.png in DRAVO_GUI_SCREENSHOTS."""
    def save(name):
        if SCREENSHOTS:
            os.makedirs(SCREENSHOTS, exist_ok=True)
            browser.save_screenshot(os.path.join(SCREENSHOTS, name + ".png"))
    return save
