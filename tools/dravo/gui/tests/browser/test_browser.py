"""The page in a real browser (headless Chromium) on the simulated board."""

import pytest
from selenium.webdriver.common.by import By

from gui_server import EXAMPLE_IMAGE, EXAMPLE_MAP, TIMEOUT
from page import open_page, text, trace_items, two_tabs, wait

IMAGE = {"BRELDRAVO_SIM_IMAGE": EXAMPLE_IMAGE}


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
    # The trace gives the addresses in hex too.
    browser.find_element(By.ID, "tab-trace").click()
    wait(browser, lambda: any("call: address 0x50" in t for t in trace_items(browser)))
    items = trace_items(browser)
    assert any(t.endswith('call: detect -> {"ok":true,"hw_address":0xa0,"first":0x03,"last":0x77,'
                          '"found":[0x03,0x50],"no_answer":115,"second_try":0,"not_probed":0}')
               for t in items), items
    assert any(t.endswith('call: address 0x50 -> {"ok":true,"address_word":0xa050,"hw_address":0xa0,'
                          '"device_address":0x50}') for t in items), items


def test_a_second_tab_sees_the_first_tabs_write(browser, gui):
    first, second = two_tabs(browser, gui)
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
    # The server closed the board (the Board view is behind the tabs, which
    # are disabled now).
    assert browser.find_element(By.ID, "board-open").get_attribute("textContent") == "closed (the server stopped)"
    assert text(browser, "board-badge") == "closed"
    assert gui.process.wait(timeout=TIMEOUT) == 0


def row_message(browser, name):
    return browser.find_element(By.CSS_SELECTOR, "#reg-%s .message" % name).text


def field_input(browser, name):
    return browser.find_element(By.CSS_SELECTOR, "#field-%s input" % name.replace(".", "\\."))


def chips_file(tmp_path, statement):
    description = tmp_path / "chips.txt"
    description.write_text("target 0xa003\n%s\n" % statement)
    return str(description)


NO_BOARD = "no board opened (Dravo_OpenUsbDevice failed)"


# Each a field's write that fails or is refused: (settings, the field, what is
# typed in it (None: a bit's box is clicked), the message's start, the
# control's state after (a bit's box ticked or not, a field's text)).
@pytest.mark.parametrize("settings,field,typed,message,after", [
    ({"BRELDRAVO_SIM_BOARD": "absent"}, "CTRL.ENABLE", None, NO_BOARD, False),
    # Done, but the chip ignored it: the value read back, with a note.
    ("read-only 0x07", "CTRL.ENABLE", None, "CTRL reads back 0x10 after the write of 0x11", False),
    ("read-only 0x07", "CTRL.MODE", "2", "CTRL reads back 0x10 after the write of 0x20", "0x1"),
    ("read-only 0x07 nack", "CTRL.ENABLE", None,
     "Dravo_WriteI2C failed writing 0x11 to byte register 0x0007 of I2C target 0xa003", False),
    # Refused before any exchange: the answer names no register.
    ("", "CTRL.MODE", "4", "VALUE out of range: 0x4 (must be 0 to 0x3 for CTRL.MODE, bits 5:4)", "0x1"),
], ids=["absent-board", "ignored-bit", "ignored-field", "nack", "out-of-range"])
def test_a_failed_write_leaves_the_control_at_the_value_read_with_the_message_on_its_row(
        browser, start_gui, tmp_path, settings, field, typed, message, after):
    env = dict(IMAGE)
    if isinstance(settings, dict):
        env.update(settings)
    elif settings:
        env["BRELDRAVO_SIM_CHIPS"] = chips_file(tmp_path, settings)
    server = start_gui(["--map", EXAMPLE_MAP], env)
    open_page(browser, server)
    control = field_input(browser, field)
    if typed is None:
        control.click()
    else:
        control.clear()
        control.send_keys(typed)
        browser.find_element(By.CSS_SELECTOR, "#field-%s button" % field.replace(".", "\\.")).click()
    wait(browser, lambda: row_message(browser, "CTRL") != "")
    assert row_message(browser, "CTRL").startswith(message)
    assert text(browser, "status").startswith(message)
    if typed is None:
        assert control.is_selected() is after
    else:
        assert control.get_attribute("value") == after
    assert browser.find_element(By.CSS_SELECTOR, "#reg-CTRL td.value").text == (
        "?" if env.get("BRELDRAVO_SIM_BOARD") else "0x10")


def test_an_empty_value_box_writes_nothing_and_says_so_on_its_row(browser, gui):
    open_page(browser, gui)
    wait(browser, lambda: field_input(browser, "CTRL.MODE").get_attribute("value") == "0x1")
    calls = len(gui.trace("call"))
    field_input(browser, "CTRL.MODE").clear()
    browser.find_element(By.CSS_SELECTOR, "#field-CTRL\\.MODE button").click()
    assert row_message(browser, "CTRL") == "no value: type a number (such as 0x1f or 31) first"
    browser.find_element(By.CSS_SELECTOR, "#reg-GAIN button:nth-of-type(2)").click()  # Write, box empty
    assert row_message(browser, "GAIN") == "no value: type a number (such as 0x1f or 31) first"
    assert text(browser, "status") == "GAIN: no value: type a number (such as 0x1f or 31) first"
    # A read after them is the only command the server ran since.
    browser.find_element(By.CSS_SELECTOR, "#reg-GAIN button").click()
    wait(browser, lambda: text(browser, "status") == "read GAIN")
    assert [e["text"] for e in gui.trace("call")[calls:]] == ["get GAIN"]


def test_the_grid_tells_write_only_registers_from_failed_reads(browser, start_gui):
    # The start reads the map's registers in 12 exchanges; the grid's read of
    # register 4 is exchange 17. Write-only 0x08 is not read, so the failure is
    # 1 of the 15 registers read.
    server = start_gui(["--map", EXAMPLE_MAP], {**IMAGE, "BRELDRAVO_SIM_FAIL_EXCHANGE": "17"})
    open_page(browser, server)
    browser.find_element(By.ID, "grid-count").clear()
    browser.find_element(By.ID, "grid-count").send_keys("16")
    browser.find_element(By.ID, "grid-refresh").click()
    wait(browser, lambda: text(browser, "cell-0004") == "XX")
    failed, write_only = browser.find_element(By.ID, "cell-0004"), browser.find_element(By.ID, "cell-0008")
    assert "failed" in failed.get_attribute("class")
    assert failed.get_attribute("title").startswith("Dravo_ReadI2C failed reading 1 of 15 byte registers")
    assert write_only.text == "--" and "not-read" in write_only.get_attribute("class")
    assert write_only.get_attribute("title") == "not read: write-only in the map"
    assert "BD..." in text(browser, "grid") and "-......." in text(browser, "grid")  # as dump shows them
    legend = text(browser, "grid-legend")
    assert "XX the read failed" in legend and "-- not read: write-only in the map" in legend


def test_each_tab_shows_its_own_results_and_the_other_tabs_apart(browser, gui):
    first, second = two_tabs(browser, gui)
    field_input(browser, "CTRL.RESET").click()
    wait(browser, lambda: text(browser, "status") == "wrote CTRL.RESET = 0x1")
    browser.switch_to.window(second)
    wait(browser, lambda: text(browser, "others") == "another tab: wrote CTRL.RESET = 0x1")
    assert text(browser, "status") == ""
    # This tab's refused write: on its row and status line, and only there.
    field_input(browser, "CTRL.MODE").clear()
    field_input(browser, "CTRL.MODE").send_keys("4")
    browser.find_element(By.CSS_SELECTOR, "#field-CTRL\\.MODE button").click()
    refused = "VALUE out of range: 0x4 (must be 0 to 0x3 for CTRL.MODE, bits 5:4)"
    wait(browser, lambda: row_message(browser, "CTRL") == refused)
    assert text(browser, "status") == refused
    browser.switch_to.window(first)
    wait(browser, lambda: text(browser, "others") == "another tab: " + refused)
    assert "error" in browser.find_element(By.ID, "others").get_attribute("class")
    assert text(browser, "status") == "wrote CTRL.RESET = 0x1"
    assert row_message(browser, "CTRL") == ""


def test_an_absent_board_says_so_at_once(browser, start_gui):
    server = start_gui(["--map", EXAMPLE_MAP], {"BRELDRAVO_SIM_BOARD": "absent"})
    open_page(browser, server)
    wait(browser, lambda: text(browser, "status") != "")
    assert text(browser, "status").startswith(NO_BOARD)
    badge = browser.find_element(By.ID, "board-badge")
    assert badge.text == "not open" and "live" not in badge.get_attribute("class")
    assert badge.get_attribute("title").startswith(NO_BOARD)
    assert text(browser, "connection") == "live"  # the server is
    browser.find_element(By.ID, "tab-board").click()
    assert text(browser, "board-open").startswith("not open: " + NO_BOARD)


def test_the_board_badge_follows_close_and_open(browser, gui):
    open_page(browser, gui)
    badge = browser.find_element(By.ID, "board-badge")
    wait(browser, lambda: badge.text == "open")
    assert "live" in badge.get_attribute("class")
    browser.find_element(By.ID, "tab-board").click()
    browser.find_element(By.ID, "board-close-button").click()
    wait(browser, lambda: badge.text == "closed")
    assert "live" not in badge.get_attribute("class") and text(browser, "board-open") == "closed"
    browser.find_element(By.ID, "board-open-button").click()
    wait(browser, lambda: badge.text == "open")
    assert text(browser, "board-open") == "open"


# A close of the page's WebSocket while the server runs, played on its own
# socket: over its connection limit the server closes it with code 1013 and
# the reason; another close the page asks the server about.
@pytest.mark.parametrize("code,reason,shown", [
    (1013, "too many connections (at most 16)", "too many connections (at most 16)"),
    (1006, "", "the server closed them (code 1006)"),
])
def test_a_websocket_closed_while_the_server_runs_shows_why(browser, gui, code, reason, shown):
    open_page(browser, gui)
    browser.execute_script("state.events.onclose(new CloseEvent('close', {code: arguments[0], "
                           "reason: arguments[1]}));", code, reason)
    wait(browser, lambda: browser.find_element(By.ID, "no-live-updates").is_displayed())
    assert text(browser, "no-live-updates").startswith("No live updates in this tab: %s." % shown)
    assert not browser.find_element(By.ID, "disconnected").is_displayed()
    assert text(browser, "connection") == "no live updates"
    # The server runs: the page still reads and writes.
    field_input(browser, "CTRL.ENABLE").click()
    wait(browser, lambda: text(browser, "status") == "wrote CTRL.ENABLE = 0x1")


def test_read_only_fields_look_read_only_and_fields_show_hex_as_in_the_trace(browser, gui):
    open_page(browser, gui)
    major = field_input(browser, "REVISION.MAJOR")
    wait(browser, lambda: major.get_attribute("value") == "0x4")
    assert not major.is_enabled()
    assert major.value_of_css_property("border-top-style") == "none"
    assert not field_input(browser, "STATUS.READY").is_enabled()
    assert "readonly" in browser.find_element(By.ID, "field-REVISION.MAJOR").get_attribute("class")
    mode = field_input(browser, "CTRL.MODE")
    assert mode.is_enabled() and mode.get_attribute("value") == "0x1"
    mode.clear()
    mode.send_keys("0x2\n")  # Enter sets it
    wait(browser, lambda: text(browser, "status") == "wrote CTRL.MODE = 0x2")
    assert mode.get_attribute("value") == "0x2"
    browser.find_element(By.ID, "tab-trace").click()
    wait(browser, lambda: any("call: set CTRL.MODE 0x2" in t for t in trace_items(browser)))
    line = next(t for t in trace_items(browser) if "call: set CTRL.MODE 0x2" in t)
    assert line.endswith(' -> {"ok":true,"address_word":0xa003,"register":0x0007,"width":8,'
                         '"mask":0x30,"values":[0x20]}')
    start = next(t for t in trace_items(browser) if "call: dump --map" in t)
    assert '"name":"CTRL","register":0x0007,"width":8,"access":"read-write","value":0x10,' \
           '"fields":{"ENABLE":0x0,"RESET":0x0,"MODE":0x1,"RANGE":0x0}' in start
