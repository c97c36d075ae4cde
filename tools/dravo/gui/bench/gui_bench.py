"""What dravo gui adds to the board's own cost, printed as figures:
  - a register read through the server against `dravo get` in one process
    (a `dravo run` session of the same reads);
  - a refresh of a 256-register grid in the page (headless Chromium), from
    the click to the grid drawn, against the same request sent directly;
  - the Watch view's points a second in the page against the interval
    (20, 50, 200 ms) and the number of registers watched (1, 4);
  - the server's memory over a run of watching (a shortened hour).
    /usr/bin/python3 gui_bench.py [--brief]
Needs DRAVO as the tests do."""

import http.client
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests"))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "browser"))
from gui_server import DRAVO, EXAMPLE_IMAGE, EXAMPLE_MAP, GuiServer  # noqa: E402

BRIEF = "--brief" in sys.argv
READS = 200 if BRIEF else 5000
REFRESHES = 3 if BRIEF else 30
WATCH_SECONDS = 3 if BRIEF else 60
# The Watch view's rate: each interval with each set of registers, counted
# over this many seconds once the first point is in.
WATCH_INTERVALS = (20, 50, 200)
WATCHED = {1: ["GAIN"], 4: ["CHIP_ID", "STATUS", "GAIN", "CTRL"]}
RATE_SECONDS = 1 if BRIEF else 10


def median(values):
    ordered = sorted(values)
    return ordered[len(ordered) // 2]


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def requests_through_server(server, method, path, body):
    """The time of one request over a kept-alive connection."""
    connection = http.client.HTTPConnection("127.0.0.1", server.port)
    headers = server.headers("POST", {"Content-Type": "application/json"})
    start = time.perf_counter()
    for _ in range(READS):
        connection.request(method, path, body, headers)
        answer = connection.getresponse().read()
    elapsed = time.perf_counter() - start
    assert b'"ok":true' in answer
    connection.close()
    return elapsed / READS


def reads_in_one_dravo():
    env = {k: v for k, v in os.environ.items() if not k.startswith("BRELDRAVO_SIM_")}
    env["BRELDRAVO_SIM_IMAGE"] = EXAMPLE_IMAGE

    def session(lines):
        start = time.perf_counter()
        subprocess.run([DRAVO, "-q", "run"], input="get 0x10\n" * lines, env=env, check=True,
                       capture_output=True, text=True)
        return time.perf_counter() - start

    # The process's start and open, taken out: a run of one read.
    return (session(READS) - session(1)) / (READS - 1)


def grid_refresh(server):
    from conftest import headless_chromium  # noqa: the browser tests' Chromium
    from selenium.webdriver.support.ui import WebDriverWait

    with headless_chromium() as driver:
        driver.get(server.address + "#registers")
        # The page started: its WebSocket open, the registers view shown.
        WebDriverWait(driver, 60, poll_frequency=0.05).until(lambda _: driver.execute_script(
            "return document.getElementById('connection').textContent === 'live' && "
            "document.getElementById('view-registers').classList.contains('active');"))
        # From the refresh to the grid in the document, drawn (the next frame).
        script = """
            const done = arguments[0];
            const start = performance.now();
            call('/api/read', {first: 0, count: 256, width: 8}).then(() =>
              requestAnimationFrame(() => done([performance.now() - start,
                                                document.querySelectorAll('#grid td[id]').length])));
        """
        page = []
        for _ in range(REFRESHES):
            took, cells = driver.execute_async_script(script)
            assert cells == 256
            page.append(took / 1000)
    connection = http.client.HTTPConnection("127.0.0.1", server.port)
    headers = server.headers("POST")
    direct = []
    for _ in range(REFRESHES):
        start = time.perf_counter()
        connection.request("POST", "/api/read", '{"first":0,"count":256}', headers)
        connection.getresponse().read()
        direct.append(time.perf_counter() - start)
    return median(page), median(direct)


def watch_rates(server):
    """Points a second the page's plot gains, by (interval, registers)."""
    from conftest import headless_chromium  # noqa: the browser tests' Chromium
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait

    rates = {}
    with headless_chromium() as driver:
        def until(script):
            WebDriverWait(driver, 60, poll_frequency=0.02).until(
                lambda _: driver.execute_script("return " + script + ";"))

        driver.get(server.address + "#watch")
        until("document.getElementById('connection').textContent === 'live' && "
              "document.querySelector('input[data-watch=GAIN]') !== null")
        for count, names in WATCHED.items():
            for box in driver.find_elements(By.CSS_SELECTOR, "input[data-watch]"):
                if box.is_selected() != (box.get_attribute("data-watch") in names):
                    box.click()
            for interval in WATCH_INTERVALS:
                field = driver.find_element(By.ID, "watch-interval")
                field.clear()
                field.send_keys(str(interval))
                driver.find_element(By.ID, "watch-start").click()
                until("watch.data.length > 0")
                first = driver.execute_script("return [watch.data.length, performance.now()];")
                time.sleep(RATE_SECONDS)
                last = driver.execute_script("return [watch.data.length, performance.now()];")
                driver.find_element(By.ID, "watch-pause").click()
                until("!watch.running && !document.getElementById('watch-start').disabled")
                rates[interval, count] = (last[0] - first[0]) / (last[1] - first[1]) * 1000
    return rates


def watch_memory(server):
    connection = http.client.HTTPConnection("127.0.0.1", server.port)
    headers = server.headers("POST")
    reads = 0

    def read():
        nonlocal reads
        connection.request("POST", "/api/map/read", '{"name":"CTRL"}', headers)
        connection.getresponse().read()
        reads += 1

    # The trace (two entries a read) fills to its bound first.
    for _ in range(4000):
        read()
    before = rss_kib(server.process.pid)
    end = time.time() + WATCH_SECONDS
    while time.time() < end:
        read()
    return before, rss_kib(server.process.pid), reads


def main():
    server = GuiServer(["--map", EXAMPLE_MAP], {"BRELDRAVO_SIM_IMAGE": EXAMPLE_IMAGE})
    try:
        through = requests_through_server(server, "POST", "/api/read", '{"first":16}')
        nothing = requests_through_server(server, "GET", "/api/state", None)
        alone = reads_in_one_dravo()
        print("register read: %.1f us through dravo gui, %.1f us with dravo get in one "
              "process: %.1f us added per read, of which %.1f us is the HTTP round trip of "
              "a request that reads nothing (%d requests each, from Python's http.client)"
              % (through * 1e6, alone * 1e6, (through - alone) * 1e6, nothing * 1e6, READS))
        page, direct = grid_refresh(server)
        print("256-register grid refresh: %.1f ms in the page, %.1f ms for the request alone: "
              "%.1f ms for the page (median of %d)"
              % (page * 1e3, direct * 1e3, (page - direct) * 1e3, REFRESHES))
        rates = watch_rates(server)
        print("watch: points a second in the page's plot (counted over %d s), against the "
              "interval and the registers watched:" % RATE_SECONDS)
        for interval in WATCH_INTERVALS:
            print("  %3d ms (asks %5.1f a second): %s" % (
                interval, 1000 / interval, ", ".join(
                    "%d register%s %5.1f" % (count, "" if count == 1 else "s", rates[interval, count])
                    for count in WATCHED)))
        before, after, reads = watch_memory(server)
        print("watching (%d reads, the last %d s measured): server memory %d KiB, then %d KiB (%+d KiB)"
              % (reads, WATCH_SECONDS, before, after, after - before))
    finally:
        server.stop()


if __name__ == "__main__":
    main()
