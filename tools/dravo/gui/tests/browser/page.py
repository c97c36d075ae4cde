"""What the browser tests do with the page: open it as a user does, wait
for what it shows, read its elements."""

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

from gui_server import TIMEOUT


def wait(browser, condition, timeout=TIMEOUT):
    return WebDriverWait(browser, timeout, poll_frequency=0.05).until(lambda _: condition())


def text(browser, element_id):
    return browser.find_element(By.ID, element_id).text


def trace_items(browser):
    """The Trace view's lines, read at one moment (the page redraws the list
    whenever new entries come)."""
    return browser.execute_script(
        "return Array.from(document.querySelectorAll('#trace-list li'), (li) => li.textContent);")


def open_page(browser, server):
    """The page, once it has started: its WebSocket open and its first view
    shown (the view names itself in the address)."""
    browser.get(server.address)
    wait(browser, lambda: text(browser, "connection") == "live"
         and browser.execute_script("return location.hash;") != "")


def two_tabs(browser, server):
    """The page open in this tab and in a new one, back in the first: the
    handles of both."""
    open_page(browser, server)
    first = browser.current_window_handle
    browser.switch_to.new_window("tab")
    open_page(browser, server)
    second = browser.current_window_handle
    browser.switch_to.window(first)
    return first, second
