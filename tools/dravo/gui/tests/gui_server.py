"""Starts `dravo gui --no-browser` on the simulated board for a test and
talks to it as the page does: the token as the Authorization of each API
request and as the WebSocket's subprotocol, the Host and Origin headers of
the page, and raw requests for the rules."""

import base64
import http.client
import json
import os
import re
import signal
import socket
import subprocess
import tempfile
import time
from pathlib import Path
from typing import Any, Dict, List, Optional, Tuple

DRAVO = os.environ.get("DRAVO", "dravo")
# The demo board's files beside dravo's sources, whoever runs the tests.
EXAMPLES = Path(__file__).resolve().parents[2]
EXAMPLE_MAP = str(EXAMPLES / "example.map")
EXAMPLE_IMAGE = str(EXAMPLES / "example-image.txt")
EXAMPLE_CHIPS = str(EXAMPLES / "example-chips.txt")
# The longest a test waits for the server: generous, for a loaded machine
# (a test waits for evidence, so a quick server costs no more).
TIMEOUT = 60


class GuiServer:
    """One dravo gui process; stop() ends it with SIGTERM. It opens no
    browser unless open_browser (then only the address is left out)."""

    def __init__(self, args: List[str], env: Optional[Dict[str, str]] = None,
                 open_browser: bool = False):
        self.scratch = tempfile.TemporaryDirectory(prefix="dravo-gui-test-")
        self.trace_path = os.path.join(self.scratch.name, "trace.txt")
        environment = {k: v for k, v in os.environ.items() if not k.startswith("BRELDRAVO_SIM_")}
        environment["BRELDRAVO_SIM_TRACE"] = self.trace_path
        environment.update(env or {})
        # A setting given as None is left unset.
        environment = {k: v for k, v in environment.items() if v is not None}
        self.process = subprocess.Popen(
            [DRAVO, "gui", *([] if open_browser else ["--no-browser"]), *args],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=environment, text=True)
        self.first_line = self.process.stdout.readline() if self.process.stdout else ""
        match = re.search(r"(http://([0-9.]+|\[[0-9a-f:]+\]):(\d+)/\?token=([0-9a-f]+))",
                          self.first_line)
        if not match:
            self.process.kill()
            out, err = self.process.communicate()
            raise RuntimeError("dravo gui printed no address: %r %r %r" % (self.first_line, out, err))
        self.address = match.group(1)
        self.ip = match.group(2).strip("[]")
        self.port = int(match.group(3))
        self.token = match.group(4)
        self.host = "%s:%d" % (match.group(2), self.port)
        self.origin = "http://" + self.host
        self.authorization = "Bearer " + self.token
        # The WebSocket's subprotocols, as the page offers them.
        self.protocols = "dravo-gui, dravo-token." + self.token

    def stop(self, sig: int = signal.SIGTERM) -> Tuple[int, str, str]:
        if self.process.poll() is None:
            self.process.send_signal(sig)
        out, err = self.process.communicate(timeout=TIMEOUT)
        self.scratch.cleanup()
        return self.process.returncode, out, err

    # --- requests as the page sends them ---
    def request(self, method: str, path: str, body: Any = None,
                headers: Optional[Dict[str, str]] = None) -> Tuple[int, Dict[str, str], bytes]:
        connection = http.client.HTTPConnection(self.ip, self.port, timeout=TIMEOUT)
        sent = self.headers(method, headers)
        data = body if isinstance(body, (bytes, str)) or body is None else json.dumps(body)
        connection.putrequest(method, path, skip_host=True, skip_accept_encoding=True)
        for key, value in sent.items():
            connection.putheader(key, value)
        if data is not None:
            connection.putheader("Content-Length", str(len(data)))
        connection.endheaders(data.encode() if isinstance(data, str) else data)
        response = connection.getresponse()
        payload = response.read()
        result = (response.status, {k.lower(): v for k, v in response.getheaders()}, payload)
        connection.close()
        return result

    def headers(self, method: str = "GET",
                changed: Optional[Dict[str, str]] = None) -> Dict[str, str]:
        """The page's headers for a request; changed adds some or, given as
        None, leaves them out."""
        sent = {"Host": self.host, "Authorization": self.authorization}
        if method != "GET":
            sent["Origin"] = self.origin
        sent.update(changed or {})
        return {k: v for k, v in sent.items() if v is not None}

    def handshake(self, changed: Optional[Dict[str, str]] = None) -> bytes:
        """The page's WebSocket handshake for /api/events, headers changed as
        for headers()."""
        sent = {"Host": self.host, "Upgrade": "websocket", "Connection": "Upgrade",
                "Sec-WebSocket-Key": "dGhlIHNhbXBsZSBub25jZQ==", "Sec-WebSocket-Version": "13",
                "Origin": self.origin, "Sec-WebSocket-Protocol": self.protocols}
        sent.update(changed or {})
        lines = ["%s: %s\r\n" % (k, v) for k, v in sent.items() if v is not None]
        return ("GET /api/events HTTP/1.1\r\n" + "".join(lines) + "\r\n").encode()

    def get(self, path: str, **kwargs: Any) -> Tuple[int, Any]:
        status, _, payload = self.request("GET", path, **kwargs)
        return status, json.loads(payload)

    def post(self, path: str, body: Any = None, **kwargs: Any) -> Tuple[int, Any]:
        status, _, payload = self.request("POST", path, body if body is not None else {}, **kwargs)
        return status, json.loads(payload)

    def trace(self, kind: Optional[str] = None) -> List[Dict[str, Any]]:
        _, answer = self.get("/api/trace?after=0")
        return [e for e in answer["entries"] if kind is None or e["kind"] == kind]

    def exchanges(self) -> List[str]:
        """The simulator's exchange lines so far, without "exchange N: "."""
        return [re.sub(r"^exchange \d+: ", "", e["text"]) for e in self.trace("sim")
                if e["text"].startswith("exchange ")]

    def raw(self, data: bytes, read_timeout: float = TIMEOUT) -> bytes:
        """Sends bytes as they are; what came back until the server closed."""
        with socket.create_connection((self.ip, self.port), timeout=read_timeout) as sock:
            sock.sendall(data)
            chunks = []
            try:
                while True:
                    chunk = sock.recv(65536)
                    if not chunk:
                        break
                    chunks.append(chunk)
            except (socket.timeout, ConnectionResetError):
                pass
        return b"".join(chunks)

    def opened_events(self) -> socket.socket:
        """The page's WebSocket opened by hand: its socket, the handshake's
        answer (101) read a byte at a time, so that what follows is unread."""
        sock = self.connect()
        sock.sendall(self.handshake())
        head = b""
        while not head.endswith(b"\r\n\r\n"):
            byte = sock.recv(1)
            if not byte:
                raise ConnectionError("the server closed the connection after %r" % head)
            head += byte
        if not head.startswith(b"HTTP/1.1 101 "):
            raise RuntimeError("the WebSocket was refused: %r" % head)
        return sock

    def events(self) -> "EventStream":
        """The page's WebSocket, opened as the page opens it."""
        return EventStream(self, {"Host": self.host, "Origin": self.origin,
                                  "Sec-WebSocket-Protocol": self.protocols})

    def connect(self) -> socket.socket:
        """A connection to the server, for requests written by hand."""
        return socket.create_connection((self.ip, self.port), timeout=TIMEOUT)

    def listening(self) -> List[str]:
        """The addresses this process listens on ("127.0.0.1:PORT", "[::1]:PORT"),
        whatever other processes listen on."""
        out = subprocess.run(["ss", "-ltnHp"], capture_output=True, text=True, check=True).stdout
        own = "pid=%d," % self.process.pid
        return sorted(line.split()[3] for line in out.splitlines() if own in line)

    def takes_its_token_on(self, ip: str) -> bool:
        """Whether this server answers on ip at its port. Only this server
        takes its token: the refusal of another server that listens there
        (another test's) does not count, nor does no answer."""
        connection = http.client.HTTPConnection(ip, self.port, timeout=TIMEOUT)
        try:
            connection.request("GET", "/api/state", headers=self.headers())
            response = connection.getresponse()
            answer = json.loads(response.read())
        except (OSError, ValueError, http.client.HTTPException):
            return False
        finally:
            connection.close()
        return response.status == 200 and answer.get("state", {}).get("trace_file") == self.trace_path


def browser_opener(record: Path) -> Dict[str, str]:
    """The environment of a dravo gui whose xdg-open (first on PATH) records
    what it is asked to open, in the folder record: a copy of the file it
    was given (page.html), that file's and its folder's modes (modes, in
    octal), then its arguments, one a line (args, written last)."""
    record.mkdir(exist_ok=True)
    folder = record / "bin"
    folder.mkdir(exist_ok=True)
    script = folder / "xdg-open"
    script.write_text(
        "#!/bin/sh\n"
        "record='%s'\n"
        'cp -- "$1" "$record/page.html"\n'
        'stat -c %%a -- "$1" "$(dirname -- "$1")" >"$record/modes"\n'
        'printf "%%s\\n" "$@" >"$record/args.part"\n'
        'mv -- "$record/args.part" "$record/args"\n' % record)
    script.chmod(0o755)
    return {"PATH": "%s:%s" % (folder, os.environ.get("PATH", ""))}


class EventStream:
    """A WebSocket client of /api/events, enough for the server's events:
    text messages as JSON, in the order sent. Python's standard library has
    none."""

    def __init__(self, server: GuiServer, headers: Dict[str, str]):
        self.sock = server.connect()
        key = base64.b64encode(os.urandom(16)).decode()
        lines = ["GET /api/events HTTP/1.1", "Upgrade: websocket", "Connection: Upgrade",
                 "Sec-WebSocket-Key: " + key, "Sec-WebSocket-Version: 13"]
        lines += ["%s: %s" % item for item in headers.items()]
        self.sock.sendall(("\r\n".join(lines) + "\r\n\r\n").encode())
        self.data = b""
        while b"\r\n\r\n" not in self.data:
            self._receive()
        head, _, self.data = self.data.partition(b"\r\n\r\n")
        if not head.startswith(b"HTTP/1.1 101 "):
            raise RuntimeError("the WebSocket was refused: %r" % head)
        self.closed = False

    def _receive(self) -> None:
        chunk = self.sock.recv(65536)
        if not chunk:
            raise ConnectionError("the server closed the connection")
        self.data += chunk

    def _take(self, size: int) -> bytes:
        while len(self.data) < size:
            self._receive()
        taken, self.data = self.data[:size], self.data[size:]
        return taken

    def _send(self, opcode: int, payload: bytes) -> None:
        # A client's frames are masked; the payloads sent here are short.
        mask = os.urandom(4)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.sendall(bytes([0x80 | opcode, 0x80 | len(payload)]) + mask + masked)

    def next(self) -> Optional[Dict[str, Any]]:
        """The next event; None once the server closed the WebSocket."""
        message = b""
        while not self.closed:
            first, second = self._take(2)
            size = second & 0x7F
            if size == 126:
                size = int.from_bytes(self._take(2), "big")
            elif size == 127:
                size = int.from_bytes(self._take(8), "big")
            payload = self._take(size)
            opcode = first & 0x0F
            if opcode == 8:
                self.closed = True
            elif opcode == 9:
                self._send(10, payload)
            elif opcode in (0, 1):
                message += payload
                if first & 0x80:
                    return json.loads(message)
        return None

    def until(self, condition: Any) -> List[Dict[str, Any]]:
        """The events up to the first for which condition(event) holds, that
        one last; waits at most TIMEOUT for each."""
        events = []
        while True:
            event = self.next()
            if event is None:
                raise AssertionError("the WebSocket closed after %r" % events[-3:])
            events.append(event)
            if condition(event):
                return events

    def close(self) -> None:
        self.sock.close()


def wait_for(condition: Any, timeout: float = TIMEOUT) -> bool:
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.05)
    return False
