"""The Watch view in a real browser (headless Chromium): the server samples
and every tab shows its one watch."""

import pytest
from selenium.webdriver.common.by import By

from gui_server import EXAMPLE_CHIPS, EXAMPLE_IMAGE, EXAMPLE_MAP
from page import open_page, text, wait

IMAGE = {"BRELDRAVO_SIM_IMAGE": EXAMPLE_IMAGE}
CHIPS = {**IMAGE, "BRELDRAVO_SIM_CHIPS": EXAMPLE_CHIPS}


def points(browser):
    """The points the plot has, as the page says ("N points"; "" before the first)."""
    return int((text(browser, "watch-count").split() or ["0"])[0])


def start_watch(browser, names, interval="50"):
    browser.find_element(By.ID, "tab-watch").click()
    for name in names:
        browser.find_element(By.CSS_SELECTOR, "input[data-watch='%s']" % name).click()
    field = browser.find_element(By.ID, "watch-interval")
    field.clear()
    field.send_keys(interval)
    browser.find_element(By.ID, "watch-start").click()


def watched(browser, names, count, running=lambda: None):
    """Watches the named registers and fields every 50 ms until the plot has
    the points, calls running(), then pauses: the count shown and the export
    at one moment, once the page knows the watch has stopped."""
    start_watch(browser, names)
    wait(browser, lambda: points(browser) >= count)
    assert browser.find_elements(By.CSS_SELECTOR, "#watch-plot canvas")
    running()
    browser.find_element(By.ID, "watch-pause").click()
    wait(browser, lambda: browser.find_element(By.ID, "watch-start").is_enabled())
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
    server = start_gui(["--map", EXAMPLE_MAP], {**CHIPS, "BRELDRAVO_SIM_CLOCK_STEP": clock_step})
    open_page(browser, server)

    def picture():
        # The README's picture, taken while it runs: with the rate it keeps.
        if clock_step is None:
            screenshot("watch")

    shown, csv = watched(browser, ["TEMPERATURE"], 60, picture)
    csv = csv.splitlines()
    assert csv[0] == "time,TEMPERATURE"
    assert shown == "%d points" % (len(csv) - 1)
    values = [int(line.split(",")[1]) for line in csv[1:]]
    assert all(2200 <= value <= 2800 for value in values), values
    if clock_step is not None:
        assert len(set(values)) > 1, values


@pytest.mark.parametrize("interval,message", [
    ("0", 'not started: "interval" must be 20 to 3600000 ms (20 ms is the fastest): 0 is not'),
    ("19", 'not started: "interval" must be 20 to 3600000 ms (20 ms is the fastest): 19 is not'),
    ("fast", "not started: the interval must be a whole number of milliseconds"),
])
def test_an_interval_below_20_ms_is_refused_with_the_reason(browser, gui, interval, message):
    open_page(browser, gui)
    start_watch(browser, ["GAIN"], interval)
    wait(browser, lambda: text(browser, "watch-message") == message)
    assert "error" in browser.find_element(By.ID, "watch-message").get_attribute("class")
    assert browser.find_element(By.ID, "watch-start").is_enabled()
    assert text(browser, "watch-count") == ""
    assert gui.get("/api/watch")[1]["watch"]["running"] is False


def test_closing_the_board_in_another_tab_stops_the_watch_and_it_stays_closed(browser, gui):
    open_page(browser, gui)
    first = browser.current_window_handle
    start_watch(browser, ["GAIN"])
    wait(browser, lambda: points(browser) >= 3)
    browser.switch_to.new_window("tab")
    open_page(browser, gui)
    # The second tab shows the running watch and its points too.
    browser.find_element(By.ID, "tab-watch").click()
    gain = browser.find_element(By.CSS_SELECTOR, "input[data-watch='GAIN']")
    wait(browser, lambda: gain.is_selected() and not gain.is_enabled())
    wait(browser, lambda: points(browser) >= 2)
    browser.find_element(By.ID, "tab-board").click()
    browser.find_element(By.ID, "board-close-button").click()
    wait(browser, lambda: text(browser, "board-open") == "closed")
    browser.switch_to.window(first)
    wait(browser, lambda: text(browser, "watch-message") == "stopped: the board was closed")
    assert browser.find_element(By.ID, "watch-start").is_enabled()
    assert not browser.find_element(By.ID, "watch-pause").is_enabled()
    shown = points(browser)
    # A command's result comes after any sample the server sent before it:
    # none came after the stop, and the board was not opened again.
    gui.post("/api/address", {"device": 3})
    wait(browser, lambda: text(browser, "others") == "another tab: I2C address word 0xa003")
    assert points(browser) == shown
    assert gui.get("/api/state")[1]["state"]["open"] is False
    assert not [e for e in gui.trace("call") if e["text"].startswith("open")][1:]
    # Start again: refused while no board is open.
    browser.find_element(By.ID, "watch-start").click()
    wait(browser, lambda: text(browser, "watch-message") ==
         "not started: no board open: open it first (the watch never opens it)")


def test_a_pause_in_one_tab_pauses_every_tab(browser, gui):
    open_page(browser, gui)
    first = browser.current_window_handle
    start_watch(browser, ["CTRL.MODE"])
    wait(browser, lambda: points(browser) >= 2)
    browser.switch_to.new_window("tab")
    open_page(browser, gui)
    browser.find_element(By.ID, "tab-watch").click()
    wait(browser, lambda: browser.find_element(By.ID, "watch-pause").is_enabled())
    # While it runs, what it watches is the watch's, in every tab.
    assert not browser.find_element(By.CSS_SELECTOR, "input[data-watch='GAIN']").is_enabled()
    browser.find_element(By.ID, "watch-pause").click()
    wait(browser, lambda: browser.find_element(By.ID, "watch-start").is_enabled())
    assert text(browser, "watch-message") == ""
    browser.switch_to.window(first)
    wait(browser, lambda: text(browser, "watch-message") == "paused in another tab")
    assert browser.find_element(By.ID, "watch-start").is_enabled()


def test_each_series_has_its_own_axis_and_the_legend_is_off_the_data(browser, start_gui):
    server = start_gui(["--map", EXAMPLE_MAP], CHIPS)
    open_page(browser, server)
    start_watch(browser, ["CTRL.ENABLE", "TEMPERATURE"])
    wait(browser, lambda: points(browser) >= 3)
    charts = browser.find_elements(By.CSS_SELECTOR, "#watch-plot .watch-chart")
    assert len(charts) == 2
    # A bit's axis spans the bit; TEMPERATURE's its own values (2200-2800).
    ranges = browser.execute_script("return watch.plot.charts.map((chart) => chart.yAxisRange());")
    assert -1 < ranges[0][0] < 0 and 1 < ranges[0][1] < 2, ranges
    assert ranges[1][0] > 1000, ranges
    # Each legend ends above its chart's drawing, and names its series.
    legends = browser.execute_script("""
        return Array.from(document.querySelectorAll('#watch-plot .watch-series'), (series) => [
          series.querySelector('.watch-legend').getBoundingClientRect().bottom,
          series.querySelector('.watch-chart canvas').getBoundingClientRect().top,
          series.querySelector('.watch-legend').textContent]);""")
    assert [bottom <= top for bottom, top, _ in legends] == [True, True], legends
    assert ["CTRL.ENABLE" in legend for _, _, legend in legends] == [True, False], legends
    assert ["TEMPERATURE" in legend for _, _, legend in legends] == [False, True], legends


def test_a_failed_read_is_a_gap_and_the_page_says_why(browser, start_gui):
    # The start reads the map in 12 exchanges; the watch's second round is 14.
    server = start_gui(["--map", EXAMPLE_MAP], {**IMAGE, "BRELDRAVO_SIM_FAIL_EXCHANGE": "14"})
    open_page(browser, server)
    shown, csv = watched(browser, ["GAIN"], 3)
    assert csv.splitlines()[1].endswith(",128")
    assert csv.splitlines()[2].endswith("Z,")  # no value: a gap
    assert csv.splitlines()[3].endswith(",128")
    assert text(browser, "watch-message") == (
        "a read failed (a gap in the plot): Dravo_ReadI2C failed reading byte register 0x0005 "
        "(GAIN) of I2C target 0xa003")


def test_the_page_says_when_the_sampling_cannot_keep_up(browser, gui):
    open_page(browser, gui)
    start_watch(browser, ["GAIN"], "20")
    wait(browser, lambda: points(browser) >= 1)
    # What the server reports when its rounds fall behind the interval (it
    # cannot be made slow on purpose), shown as the page shows it.
    # (Read in the same task: the next real sample redraws it.)
    shown = browser.execute_script(
        "watchEvent({event: 'sample', watch: watch.id, time: Date.now(), values: [128], "
        "registers: {}, round: 1000, rate: 31.25, behind: true, read_ms: 33.4});"
        "const rate = document.getElementById('watch-rate');"
        "return [rate.textContent, rate.className];")
    assert shown == ["cannot keep the 20 ms interval: 31.3 points a second of the 50.0 asked "
                     "(a round of reads takes 33.4 ms)", "error"]


def test_the_registers_view_shows_what_the_watch_read(browser, start_gui):
    # On a clock of 1 s an exchange TEMPERATURE moves at every read.
    server = start_gui(["--map", EXAMPLE_MAP], {**CHIPS, "BRELDRAVO_SIM_CLOCK_STEP": "1s"})
    open_page(browser, server)
    _, csv = watched(browser, ["TEMPERATURE"], 5)
    last = int(csv.splitlines()[-1].split(",")[1])
    browser.find_element(By.ID, "tab-registers").click()
    cell = browser.find_element(By.CSS_SELECTOR, "#reg-TEMPERATURE td.value")
    wait(browser, lambda: cell.text == "0x%04x" % last)
    assert "changed" in cell.get_attribute("class")
