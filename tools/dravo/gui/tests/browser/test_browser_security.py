"""Where the token goes in a real browser (headless Chromium): into the
tab's session and nowhere else, not to another server of this machine."""

import http.server
import threading

import pytest
from selenium.webdriver.common.by import By

from gui_server import EXAMPLE_IMAGE, browser_opener, wait_for
from page import open_page, text, wait

NO_SESSION = "no session: open the address with the token that dravo gui printed"
# The page's own record of the token.
STORED_TOKEN = "return sessionStorage.getItem('dravo-gui-token');"


class RecordingServer:
    """Another local web server, as any the user may visit: on 127.0.0.1 at
    a port of its own, recording the headers of each request it gets. Its
    page fetches /probe from it, with whatever credentials the browser
    would send."""

    PAGE = (b"<!doctype html><title>another server</title>"
            b"<script>fetch('/probe', {credentials: 'include'}).then(() => "
            b"{ document.title = 'probed'; });</script>")

    def __init__(self):
        self.requests = []
        recording = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                recording.requests.append((self.path, list(self.headers.items())))
                body = recording.PAGE if self.path == "/" else b"{}"
                self.send_response(200)
                self.send_header("Content-Type", "text/html" if self.path == "/" else "application/json")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def paths(self):
        return [path for path, _ in self.requests]

    def stop(self):
        self.server.shutdown()
        self.server.server_close()
        self.thread.join()


@pytest.fixture
def other_server():
    server = RecordingServer()
    yield server
    server.stop()


def test_the_token_reaches_no_other_local_server(browser, gui, other_server):
    open_page(browser, gui)
    # The other server, at another port of the same host: visited, and
    # fetched from by its own page.
    browser.get("http://127.0.0.1:%d/" % other_server.port)
    assert wait_for(lambda: "/probe" in other_server.paths())
    assert other_server.paths()[:2] == ["/", "/probe"]
    for path, headers in other_server.requests:
        for name, value in headers:
            assert gui.token not in value, (path, name)
        assert not [name for name, _ in headers if name.lower() == "cookie"], (path, headers)
    assert browser.get_cookies() == []


def test_the_token_is_kept_in_the_tabs_session_only(browser, gui):
    open_page(browser, gui)
    assert gui.token not in browser.current_url
    assert browser.execute_script(STORED_TOKEN) == gui.token
    assert browser.execute_script("return [document.cookie, localStorage.length];") == ["", 0]
    assert browser.get_cookies() == []
    # Reloaded without the token in the address, the tab still has it.
    browser.refresh()
    wait(browser, lambda: text(browser, "connection") == "live")
    assert gui.get("/api/state")[0] == 200


def test_the_page_the_browser_is_opened_on_forwards_to_the_address(browser, start_gui, tmp_path):
    record = tmp_path / "record"
    server = start_gui([], {"BRELDRAVO_SIM_IMAGE": EXAMPLE_IMAGE, **browser_opener(record)},
                       open_browser=True)
    assert wait_for(lambda: (record / "args").exists())
    browser.get((record / "page.html").as_uri())
    wait(browser, lambda: browser.current_url.startswith("http://127.0.0.1:%d/" % server.port)
         and text(browser, "connection") == "live")
    assert server.token not in browser.current_url
    assert browser.execute_script(STORED_TOKEN) == server.token


@pytest.mark.parametrize("query", ["", "?token=", "?token=0123", "?token={token}0",
                                   "?token=<b>{token}</b>"])
def test_without_its_token_the_page_shows_why_and_nothing_else(browser, gui, query):
    browser.get("http://127.0.0.1:%d/%s" % (gui.port, query.format(token=gui.token)))
    wait(browser, lambda: browser.find_element(By.TAG_NAME, "body").text == NO_SESSION)
    assert browser.execute_script(STORED_TOKEN) is None
    assert browser.current_url == "http://127.0.0.1:%d/" % gui.port
    assert browser.get_cookies() == []
