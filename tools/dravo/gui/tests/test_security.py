"""The rules of the server, each with the request it refuses and the one it
lets through."""

import signal
import subprocess

import pytest

from gui_server import DRAVO, EXAMPLE_MAP, TIMEOUT, wait_for

WS_HANDSHAKE = (
    "GET /api/events HTTP/1.1\r\nHost: {host}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n{extra}\r\n")


def test_the_token_is_exchanged_for_a_strict_http_only_cookie_named_by_port(gui):
    assert len(gui.token) * 4 >= 128
    status, headers, _ = gui.request("GET", "/?token=" + gui.token, headers={"Cookie": None})
    assert status == 303
    assert headers["location"] == "/"
    cookie = headers["set-cookie"]
    assert cookie.startswith("dravo_gui_%d=%s;" % (gui.port, gui.token))
    assert "HttpOnly" in cookie and "SameSite=Strict" in cookie


@pytest.mark.parametrize("path,cookie", [
    ("/", None),
    ("/api/state", None),
    ("/app.js", None),
    ("/?token=0123", None),
    ("/api/state?token={token}", None),  # the token is taken at / only
    ("/api/state", "dravo_gui_{port}=0123"),
    ("/api/state", "dravo_gui_1={token}"),  # another port's cookie
])
def test_without_the_session_every_request_is_refused(gui, path, cookie):
    cookie = cookie.format(port=gui.port, token=gui.token) if cookie else None
    status, headers, body = gui.request("GET", path.format(token=gui.token),
                                        headers={"Cookie": cookie})
    assert status == 403
    assert headers["content-type"] == "application/json"
    assert b"no session" in body


def test_a_refused_post_sends_nothing_to_the_board(gui):
    before = len(gui.exchanges())
    status, answer = gui.post("/api/map/write", {"name": "CTRL", "value": 1},
                              headers={"Cookie": None})
    assert status == 403 and answer["ok"] is False
    assert len(gui.exchanges()) == before


@pytest.mark.parametrize("host", ["evil.example:{port}", "127.0.0.1:1", "127.0.0.1", "",
                                  "localhost.evil:{port}"])
def test_the_host_header_must_name_the_server(gui, host):
    status, _, body = gui.request("GET", "/api/state", headers={"Host": host.format(port=gui.port)})
    assert status == 403
    assert b"Host header" in body


def test_localhost_names_the_server_too(gui):
    status, _ = gui.get("/api/state", headers={"Host": "localhost:%d" % gui.port})
    assert status == 200


@pytest.mark.parametrize("origin", [None, "http://evil.example", "http://127.0.0.1:1", "null",
                                    "https://127.0.0.1:{port}"])
def test_a_post_needs_the_servers_origin(gui, origin):
    before = len(gui.exchanges())
    status, answer = gui.post("/api/read", {"first": 0, "count": 1},
                              headers={"Origin": origin.format(port=gui.port) if origin else None})
    assert status == 403
    assert "Origin" in answer["error"]
    assert len(gui.exchanges()) == before


@pytest.mark.parametrize("extra,status", [
    ("Cookie: {cookie}\r\nOrigin: {origin}\r\n", b"101"),
    ("Cookie: {cookie}\r\n", b"403"),
    ("Cookie: {cookie}\r\nOrigin: http://evil.example\r\n", b"403"),
    ("Origin: {origin}\r\n", b"403"),
])
def test_the_websocket_handshake_needs_session_and_origin(gui, extra, status):
    request = WS_HANDSHAKE.format(host=gui.host,
                                  extra=extra.format(cookie=gui.cookie, origin=gui.origin))
    with gui.connect() as sock:
        sock.sendall(request.encode())
        answer = b""
        while b"\r\n" not in answer:
            chunk = sock.recv(4096)
            assert chunk, answer
            answer += chunk
    assert answer.split(b" ")[1] == status


@pytest.mark.parametrize("method", ["OPTIONS", "PUT", "DELETE"])
def test_no_cors_and_no_other_methods(gui, method):
    status, headers, _ = gui.request(method, "/api/state",
                                     headers={"Access-Control-Request-Method": "POST"})
    assert status == 405
    assert not [h for h in headers if h.startswith("access-control-")]


def test_no_answer_carries_cors_headers(gui):
    for path in ["/", "/api/state", "/app.js"]:
        _, headers, _ = gui.request("GET", path, headers={"Origin": "http://evil.example"})
        assert not [h for h in headers if h.startswith("access-control-")]


def test_a_body_over_one_mib_is_refused_before_it_is_read(gui):
    head = ("POST /api/read HTTP/1.1\r\nHost: %s\r\nCookie: %s\r\nOrigin: %s\r\n"
            "Content-Length: %d\r\n\r\n" % (gui.host, gui.cookie, gui.origin, (1 << 20) + 2))
    # The answer comes after the headers, whether or not the body is sent.
    for body in [b"", b"{" + b" " * (1 << 20) + b"}"]:
        with gui.connect() as sock:
            try:
                sock.sendall(head.encode() + body)
            except (BrokenPipeError, ConnectionResetError):
                pass
            answer = b""
            while b"}" not in answer:
                chunk = sock.recv(65536)
                if not chunk:
                    break
                answer += chunk
        assert answer.startswith(b"HTTP/1.1 413 ")
        assert answer.endswith(b'\r\n\r\n{"ok":false,"error":"the request body is larger than 1 MiB"}')
    # Exactly 1 MiB is still read (and is a request the server understands).
    status, answer = gui.post("/api/read", b'{"first":0' + b" " * ((1 << 20) - 12) + b"}")
    assert status == 200 and answer["values"] == [0x42]


@pytest.mark.parametrize("data", [
    b"GARBAGE\r\n\r\n",
    b"GET / HTTP/9.9\r\n\r\n",
    b"GET /api/state HTTP/1.1\r\nHost: x\r\nContent-Length: abc\r\n\r\n",
    b"GET /api/state HTTP/1.1\r\nBad Header Line\r\n\r\n",
    b"POST /api/read HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
])
def test_a_malformed_request_gets_a_json_error(gui, data):
    answer = gui.raw(data)
    head, _, body = answer.partition(b"\r\n\r\n")
    assert head.startswith(b"HTTP/1.1 400 "), answer
    assert body.startswith(b'{"ok":false,"error":"malformed request: ')
    assert gui.get("/api/state")[0] == 200  # and the server goes on


def test_at_most_16_connections(gui):
    held = [gui.connect() for _ in range(16)]
    try:
        answer = gui.raw(b"GET /api/state HTTP/1.1\r\nHost: %s\r\n\r\n" % gui.host.encode())
        assert answer.startswith(b"HTTP/1.1 503 ")
        assert b"too many connections (at most 16)" in answer
    finally:
        for sock in held:
            sock.close()
    # The server takes new connections again once it has seen those end.
    assert wait_for(lambda: gui.get("/api/state")[0] == 200)


def test_it_listens_on_the_loopback_address_only(gui):
    assert gui.address.startswith("http://127.0.0.1:")
    assert gui.listening() == ["127.0.0.1:%d" % gui.port]


def test_a_port_in_use_is_exit_2_with_the_reason(gui):
    run = subprocess.run([DRAVO, "gui", "--no-browser", "--port", str(gui.port)],
                         capture_output=True, text=True, timeout=TIMEOUT)
    assert run.returncode == 2
    assert run.stdout == ""
    assert run.stderr.startswith("dravo gui: cannot listen on 127.0.0.1 port %d: " % gui.port)
    assert "hint: choose another port with --port N" in run.stderr


def test_two_servers_get_cookies_of_their_own(gui, start_gui):
    other = start_gui(["--map", EXAMPLE_MAP])
    assert other.port != gui.port and other.token != gui.token
    status, _ = other.get("/api/state", headers={"Cookie": gui.cookie})
    assert status == 403


@pytest.mark.parametrize("sig", [signal.SIGINT, signal.SIGTERM])
def test_a_signal_closes_the_board_and_ends_with_0(start_gui, sig):
    server = start_gui()
    server.process.send_signal(sig)
    assert server.process.wait(timeout=TIMEOUT) == 0
    with open(server.trace_path) as file:
        assert file.read().splitlines()[-1] == "close -> ok"


def test_the_pages_stop_closes_the_board_and_ends_with_0(gui):
    status, answer = gui.post("/api/quit")
    assert (status, answer) == (200, {"ok": True})
    assert gui.process.wait(timeout=TIMEOUT) == 0
    with open(gui.trace_path) as file:
        assert file.read().splitlines()[-1] == "close -> ok"


@pytest.mark.parametrize("address,host", [("127.0.0.2", "127.0.0.2"), ("::1", "[::1]")])
def test_listen_on_another_loopback_address(start_gui, address, host):
    server = start_gui(["--listen", address])
    assert server.host == "%s:%d" % (host, server.port)
    assert server.get("/api/state")[0] == 200
    status, _, body = server.request("GET", "/api/state",
                                     headers={"Host": "127.0.0.1:%d" % server.port})
    assert status == 403 and b"Host header" in body
    # Not on 127.0.0.1 at its port, where another test's server may listen.
    assert server.listening() == [server.host]
    assert server.takes_its_token_on(address) and not server.takes_its_token_on("127.0.0.1")
    code, _, err = server.stop()
    assert code == 0 and "warning" not in err


@pytest.mark.parametrize("address", ["0.0.0.0", "::", "localhost", "224.0.0.1"])
def test_listen_needs_one_address(address):
    run = subprocess.run([DRAVO, "gui", "--no-browser", "--listen", address],
                         capture_output=True, text=True, timeout=TIMEOUT)
    assert run.returncode == 2
    assert run.stderr.startswith("dravo gui: --listen needs one IP address of this machine: '%s' is not"
                                 % address)
