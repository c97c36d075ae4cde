"""The rules of the server, each with the request it refuses and the one it
lets through."""

import http.client
import select
import signal
import socket
import subprocess
import time
from pathlib import Path

import pytest

from gui_server import DRAVO, EXAMPLE_MAP, TIMEOUT, browser_opener, wait_for

PAGE_FILES = ["/", "/index.html", "/session.js", "/app.js", "/style.css", "/dygraph.min.js",
              "/dygraph.min.css"]


def test_the_pages_files_need_no_credential_and_set_no_cookie(gui):
    assert len(gui.token) * 4 >= 128
    for path in PAGE_FILES + ["/?token=" + gui.token, "/?token=0123"]:
        status, headers, _ = gui.request("GET", path, headers={"Authorization": None})
        assert status == 200, path
        assert "set-cookie" not in headers


@pytest.mark.parametrize("path,authorization", [
    ("/api/state", None),
    ("/api/trace?after=0", None),
    ("/nosuch", None),
    ("/api/state?token={token}", None),  # the address's token is the page's
    ("/api/state", ""),
    ("/api/state", "Bearer"),
    ("/api/state", "{token}"),
    ("/api/state", "Basic {token}"),
    ("/api/state", "Bearer 0123"),
])
def test_without_the_token_every_api_request_is_refused(gui, path, authorization):
    if authorization is not None:
        authorization = authorization.format(token=gui.token)
    status, headers, body = gui.request("GET", path.format(token=gui.token),
                                        headers={"Authorization": authorization})
    assert status == 403
    assert headers["content-type"] == "application/json"
    assert b"no session" in body


@pytest.mark.parametrize("headers", [
    {"Authorization": None, "Cookie": "dravo_gui_{port}={token}"},  # the cookie of before
    {"Authorization": None, "X-Token": "{token}"},
])
def test_the_token_counts_only_as_the_authorization(gui, headers):
    headers = {k: v and v.format(port=gui.port, token=gui.token) for k, v in headers.items()}
    status, _, body = gui.request("GET", "/api/state", headers=headers)
    assert status == 403 and b"no session" in body


def test_the_scheme_is_taken_in_any_case_and_the_token_only_once(gui):
    assert gui.get("/api/state", headers={"Authorization": "bearer " + gui.token})[0] == 200
    assert gui.get("/api/state", headers={"Authorization": "BEARER " + gui.token})[0] == 200
    twice = ("GET /api/state HTTP/1.1\r\nHost: %s\r\nAuthorization: %s\r\nAuthorization: %s\r\n"
             "Connection: close\r\n\r\n" % (gui.host, gui.authorization, gui.authorization))
    assert gui.raw(twice.encode()).startswith(b"HTTP/1.1 403 ")


def test_a_refused_post_sends_nothing_to_the_board(gui):
    before = len(gui.exchanges())
    status, answer = gui.post("/api/map/write", {"name": "CTRL", "value": 1},
                              headers={"Authorization": None})
    assert status == 403 and answer["ok"] is False
    assert len(gui.exchanges()) == before


@pytest.mark.parametrize("host", ["evil.example:{port}", "127.0.0.1:1", "127.0.0.1", "",
                                  "localhost.evil:{port}"])
def test_the_host_header_must_name_the_server(gui, host):
    status, _, body = gui.request("GET", "/api/state", headers={"Host": host.format(port=gui.port)})
    assert status == 403
    assert b"Host header" in body


@pytest.mark.parametrize("hosts", [["{host}", "{host}"], ["{host}", "evil.example"],
                                   ["evil.example", "{host}"], []])
def test_a_request_names_the_server_in_exactly_one_host_header(gui, hosts):
    request = ("GET /api/state HTTP/1.1\r\n" +
               "".join("Host: %s\r\n" % host.format(host=gui.host) for host in hosts) +
               "Authorization: %s\r\nConnection: close\r\n\r\n" % gui.authorization)
    answer = gui.raw(request.encode())
    assert answer.startswith(b"HTTP/1.1 403 ") and b"the Host header must name this server" in answer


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


def handshake_answer(gui, changed):
    """The head of the server's answer to the page's handshake with headers
    changed, as (status, headers)."""
    with gui.connect() as sock:
        sock.sendall(gui.handshake(changed))
        answer = b""
        while b"\r\n\r\n" not in answer:
            chunk = sock.recv(4096)
            assert chunk, answer
            answer += chunk
    lines = answer.split(b"\r\n\r\n")[0].decode().split("\r\n")
    headers = dict(line.split(": ", 1) for line in lines[1:])
    return int(lines[0].split(" ")[1]), {k.lower(): v for k, v in headers.items()}


def test_the_websocket_opened_as_the_page_does_is_answered_with_its_protocol(gui):
    status, headers = handshake_answer(gui, {})
    assert status == 101
    assert headers["sec-websocket-protocol"] == "dravo-gui"
    # As separate headers too.
    status, headers = handshake_answer(gui, {"Sec-WebSocket-Protocol": "dravo-gui\r\n"
                                             "Sec-WebSocket-Protocol: dravo-token." + gui.token})
    assert status == 101 and headers["sec-websocket-protocol"] == "dravo-gui"


@pytest.mark.parametrize("changed,status", [
    ({"Origin": None}, 403),
    ({"Origin": "http://evil.example"}, 403),
    ({"Sec-WebSocket-Protocol": None}, 403),
    ({"Sec-WebSocket-Protocol": "dravo-gui"}, 403),
    ({"Sec-WebSocket-Protocol": "dravo-token.{token}"}, 400),  # not offering dravo-gui
    ({"Sec-WebSocket-Protocol": "dravo-gui, {token}"}, 403),
    ({"Sec-WebSocket-Protocol": "dravo-gui, dravo-token{token}"}, 403),
    ({"Sec-WebSocket-Protocol": None, "Authorization": "Bearer {token}"}, 403),
    ({"Sec-WebSocket-Protocol": None, "Cookie": "dravo_gui_{port}={token}"}, 403),
])
def test_the_websocket_handshake_needs_the_token_protocol_and_origin(gui, changed, status):
    changed = {k: v and v.format(token=gui.token, port=gui.port) for k, v in changed.items()}
    assert handshake_answer(gui, changed)[0] == status


def test_a_token_almost_right_gets_no_session(gui):
    # The comparison holds the lengths equal: none of these is the token.
    token = gui.token
    for wrong in ["", token[:1], token[:-1], token + "0", token + token, token.upper(), " " + token]:
        status, _, _ = gui.request("GET", "/api/state", headers={"Authorization": "Bearer " + wrong})
        assert status == 403, wrong
        status, _ = handshake_answer(gui, {"Sec-WebSocket-Protocol": "dravo-gui, dravo-token." + wrong})
        assert status == 403, wrong
    assert gui.get("/api/state")[0] == 200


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
    head = ("POST /api/read HTTP/1.1\r\nHost: %s\r\nAuthorization: %s\r\nOrigin: %s\r\n"
            "Content-Length: %d\r\n\r\n" % (gui.host, gui.authorization, gui.origin, (1 << 20) + 2))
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


def closed_by_server(sock):
    """Whether the server closes sock, read until it does (for at most TIMEOUT)."""
    sock.settimeout(TIMEOUT)
    try:
        while sock.recv(65536):
            pass
    except ConnectionResetError:
        pass
    except socket.timeout:
        return False
    return True


def users_connection(gui):
    """A connection of the user's: one request with the token, kept alive."""
    connection = http.client.HTTPConnection(gui.ip, gui.port, timeout=TIMEOUT)
    connection.request("GET", "/api/state", headers=gui.headers())
    response = connection.getresponse()
    response.read()
    assert response.status == 200
    return connection


def test_at_most_16_connections_of_the_users(gui):
    held = [users_connection(gui) for _ in range(8)] + [gui.opened_events() for _ in range(8)]
    try:
        answer = gui.raw(("GET /api/state HTTP/1.1\r\nHost: %s\r\nAuthorization: %s\r\n\r\n"
                          % (gui.host, gui.authorization)).encode())
        assert answer.startswith(b"HTTP/1.1 503 ")
        assert answer.endswith(b'{"ok":false,"error":"too many connections (at most 16)"}')
        # A WebSocket over the limit is opened and closed at once, with why.
        frame = b""
        with gui.opened_events() as sock:
            while len(frame) < 2 or len(frame) < 2 + (frame[1] & 0x7F):
                chunk = sock.recv(4096)
                assert chunk, frame
                frame += chunk
        assert frame[0] == 0x88  # a close frame
        payload = frame[2:2 + (frame[1] & 0x7F)]
        assert (int.from_bytes(payload[:2], "big"), payload[2:]) == (
            1013, b"too many connections (at most 16)")
        # The page's files need no place.
        assert gui.request("GET", "/app.js", headers={"Authorization": None})[0] == 200
    finally:
        for connection in held:
            connection.close()
    # The server takes the user's connections again once it has seen those end.
    assert wait_for(lambda: gui.get("/api/state")[0] == 200)


def test_connections_without_the_token_take_no_place_of_the_users(gui):
    idle = [gui.connect() for _ in range(64)]
    try:
        assert gui.get("/api/state")[0] == 200
        # Each is closed soon: the oldest for newer ones, the rest when
        # their time to carry the token is up.
        assert all(closed_by_server(sock) for sock in idle)
    finally:
        for sock in idle:
            sock.close()


def test_an_attacker_reconnecting_without_the_token_locks_nobody_out(gui):
    held = []
    try:
        for _ in range(40):
            held += [gui.connect() for _ in range(40)]
            while len(held) > 64:
                held.pop(0).close()
            assert gui.get("/api/state")[0] == 200
    finally:
        for sock in held:
            sock.close()


def test_clients_sending_their_headers_slowly_are_closed_before_they_finish(gui):
    request = ("GET /api/state HTTP/1.1\r\nHost: %s\r\nAuthorization: %s\r\nX-Padding: %s\r\n\r\n"
               % (gui.host, gui.authorization, "x" * 8000)).encode()
    slow = {gui.connect(): 0 for _ in range(20)}  # each socket, and the bytes it sent
    closed = []
    end = time.monotonic() + TIMEOUT
    try:
        while slow and time.monotonic() < end:
            # A byte from each, then a look for the server's closes.
            for sock in list(slow):
                try:
                    sock.sendall(request[slow[sock]:slow[sock] + 1])
                    slow[sock] += 1
                except (BrokenPipeError, ConnectionResetError):
                    closed.append(slow.pop(sock))
            if not closed and len(slow) == 20 and all(n == 1 for n in slow.values()):
                # While all are halfway through their requests, the user's is answered.
                assert gui.get("/api/state")[0] == 200
            for sock in select.select(list(slow), [], [], 0.05)[0]:
                assert closed_by_server(sock)
                closed.append(slow.pop(sock))
    finally:
        for sock in slow:
            sock.close()
    assert not slow
    assert all(0 < sent < len(request) for sent in closed)


def test_the_browser_is_opened_on_a_private_page_that_forwards_to_the_address(start_gui, tmp_path):
    temp = tmp_path / "tmp"
    temp.mkdir()
    record = tmp_path / "record"
    server = start_gui([], {"TMPDIR": str(temp), **browser_opener(record)}, open_browser=True)
    assert wait_for(lambda: (record / "args").exists())
    # The token is in no process's arguments: xdg-open has a file.
    args = (record / "args").read_text().splitlines()
    assert len(args) == 1 and server.token not in args[0]
    page = Path(args[0])
    assert page.parent.parent == temp and page.parent.name.startswith("dravo-gui-")
    assert (record / "modes").read_text().split() == ["600", "700"]
    forwarding = (record / "page.html").read_text()
    assert '<meta http-equiv="refresh" content="0; url=%s">' % server.address in forwarding
    assert '<script>location.replace("%s");</script>' % server.address in forwarding
    code, _, err = server.stop()
    assert (code, err) == (0, "")
    assert list(temp.iterdir()) == []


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


def test_two_servers_take_only_their_own_tokens(gui, start_gui):
    other = start_gui(["--map", EXAMPLE_MAP])
    assert other.port != gui.port and other.token != gui.token
    status, _ = other.get("/api/state", headers={"Authorization": gui.authorization})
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
