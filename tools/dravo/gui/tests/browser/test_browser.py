"""The page in a real browser (headless Chromium) on the simulated board."""

import pytest
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

from gui_server import EXAMPLE_CHIPS, EXAMPLE_IMAGE, EXAMPLE_MAP, TIMEOUT

IMAGE = {"BRELDRAVO_SIM_IMAGE": EXAMPLE_IMAGE}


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


def test_the_address_without_its_token_is_refused(browser, gui, screenshot):
    browser.get("http://127.0.0.1:%d/" % gui.port)
    assert "no session: open the address with the token that dravo gui printed" in browser.page_source
    assert browser.get_cookies() == []
    screenshot("refused")


def test_a_field_bit_written_shows_in_the_trace_and_the_grid(browser, gui, screenshot):
    open_page(browser, gui)
    # The token went into the session and out of the address bar.
    assert browser.current_url == "http://127.0.0.1:%d/#registers" % gui.port
    assert browser.find_element(By.ID, "view-registers").is_displayed()
    row = browser.find_element(By.ID, "reg-CTRL")
    wait(browser, lambda: row.find_element(By.CSS_SELECTOR, "td.value").text == "0x10")
    browser.find_element(By.ID, "grid-count").clear()
    browser.find_element(By.ID, "grid-count").send_keys("32")
    browser.find_element(By.ID, "grid-refresh").click()
    wait(browser, lambda: text(browser, "cell-0007") == "10")
    assert "BD......" in browser.find_element(By.ID, "grid").text  # the ASCII column

    enable = browser.find_element(By.CSS_SELECTOR, "#field-CTRL\\.ENABLE input")
    assert not enable.is_selected()
    enable.click()
    wait(browser, lambda: row.find_element(By.CSS_SELECTOR, "td.value").text == "0x11")
    cell = browser.find_element(By.ID, "cell-0007")
    assert cell.text == "11" and "changed" in cell.get_attribute("class")
    assert text(browser, "status") == "wrote CTRL.ENABLE = 0x1"
    screenshot("registers")

    browser.find_element(By.ID, "tab-trace").click()
    wait(browser, lambda: "VR_I2C_WRITE_BYTE value=0xa011 index=0x0007" in text(browser, "trace-list"))
    items = trace_items(browser)
    write = next(i for i, t in enumerate(items) if "call: set CTRL.ENABLE 0x1" in t)
    exchange = next(i for i, t in enumerate(items) if "VR_I2C_WRITE_BYTE value=0xa011" in t)
    assert exchange < write  # newest first: the exchange came after the call began
    screenshot("trace")
    browser.find_element(By.ID, "trace-filter").send_keys("WRITE_BYTE")
    filtered = trace_items(browser)
    assert filtered and all("WRITE_BYTE" in t for t in filtered)


def test_a_failing_exchange_turns_its_cell_into_xx_with_the_message(browser, start_gui, screenshot):
    server = start_gui([], {**IMAGE, "BRELDRAVO_SIM_FAIL_EXCHANGE": "5"})
    open_page(browser, server)
    assert browser.find_element(By.ID, "view-board").is_displayed()  # no map: the Board view
    screenshot("board")
    browser.find_element(By.ID, "tab-registers").click()
    browser.find_element(By.ID, "grid-refresh").click()
    wait(browser, lambda: text(browser, "cell-0004") == "XX")
    message = ("Dravo_ReadI2C failed reading 1 of 256 byte registers of I2C target 0xa003: "
               "0x0004")
    cell = browser.find_element(By.ID, "cell-0004")
    assert "failed" in cell.get_attribute("class")
    assert cell.get_attribute("title").startswith(message)
    assert text(browser, "status").startswith(message)
    # Every other cell was read and is shown.
    assert [text(browser, "cell-%04x" % reg) for reg in (3, 5, 6, 0x10)] == ["00", "80", "ff", "44"]
    screenshot("registers-failed-cell")


def test_detect_lists_targets_to_choose(browser, start_gui):
    server = start_gui([], IMAGE)
    open_page(browser, server)
    browser.find_element(By.ID, "detect-button").click()
    wait(browser, lambda: browser.find_elements(By.CSS_SELECTOR, "#detect-table td.present"))
    targets = browser.find_elements(By.CSS_SELECTOR, "#detect-table td.present")
    assert [t.text for t in targets] == ["03", "50"]
    targets[1].click()
    wait(browser, lambda: text(browser, "board-address-word") == "0xa050")


def watched(browser, names, points):
    """Watches the named registers and fields every 50 ms until the plot has
    the points, then pauses: the count shown and the export at one moment
    (a read under way at the pause still adds its point)."""
    browser.find_element(By.ID, "tab-watch").click()
    for name in names:
        browser.find_element(By.CSS_SELECTOR, "input[data-watch='%s']" % name).click()
    interval = browser.find_element(By.ID, "watch-interval")
    interval.clear()
    interval.send_keys("50")
    browser.find_element(By.ID, "watch-start").click()
    # "N points" once the first point is in ("" before).
    wait(browser, lambda: int((text(browser, "watch-count").split() or ["0"])[0]) >= points)
    assert browser.find_elements(By.CSS_SELECTOR, "#watch-plot canvas")
    browser.find_element(By.ID, "watch-pause").click()
    return browser.execute_script(
        "return [document.getElementById('watch-count').textContent, watchCsv()];")


def test_a_watch_plot_gains_points_and_exports_them(browser, gui):
    open_page(browser, gui)
    shown, csv = watched(browser, ["GAIN", "CTRL.MODE"], 5)
    csv = csv.splitlines()
    assert csv[0] == "time,GAIN,CTRL.MODE"
    assert shown == "%d points" % (len(csv) - 1)
    assert all(line.endswith(",128,1") for line in csv[1:])


# TEMPERATURE of the example chips follows a sine, mid 2500 and amplitude
# 300, a step every 100 ms. On the machine's clock it moves in real time (the
# README's picture of the view); that it moves is certain only on a stepped
# clock, where each read (two exchanges, 2 s) is 20 steps on.
@pytest.mark.parametrize("clock_step", [None, "1s"])
def test_a_watch_plot_follows_a_moving_value(browser, start_gui, screenshot, clock_step):
    server = start_gui(["--map", EXAMPLE_MAP], {**IMAGE, "BRELDRAVO_SIM_CHIPS": EXAMPLE_CHIPS,
                                               "BRELDRAVO_SIM_CLOCK_STEP": clock_step})
    open_page(browser, server)
    shown, csv = watched(browser, ["TEMPERATURE"], 60)
    if clock_step is None:
        screenshot("watch")
    csv = csv.splitlines()
    assert csv[0] == "time,TEMPERATURE"
    assert shown == "%d points" % (len(csv) - 1)
    values = [int(line.split(",")[1]) for line in csv[1:]]
    assert all(2200 <= value <= 2800 for value in values), values
    if clock_step is not None:
        assert len(set(values)) > 1, values


def test_a_second_tab_sees_the_first_tabs_write(browser, gui):
    open_page(browser, gui)
    first = browser.current_window_handle
    browser.switch_to.new_window("tab")
    open_page(browser, gui)
    second = browser.current_window_handle
    browser.switch_to.window(first)
    browser.find_element(By.CSS_SELECTOR, "#field-CTRL\\.RESET input").click()
    browser.switch_to.window(second)
    row = browser.find_element(By.ID, "reg-CTRL")
    wait(browser, lambda: row.find_element(By.CSS_SELECTOR, "td.value").text == "0x12")
    assert browser.find_element(By.CSS_SELECTOR, "#field-CTRL\\.RESET input").is_selected()


def test_the_stop_button_ends_the_server_and_the_page_says_so(browser, gui):
    open_page(browser, gui)
    browser.find_element(By.ID, "stop").click()
    wait(browser, lambda: browser.find_element(By.ID, "disconnected").is_displayed())
    assert text(browser, "connection") == "disconnected"
    assert gui.process.wait(timeout=TIMEOUT) == 0
