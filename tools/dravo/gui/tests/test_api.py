"""Every endpoint of the API on the simulated board: the values, failed
exchanges, an absent board, bad requests, several clients at once."""

import json
import re
import signal
import stat
import threading
from pathlib import Path

import pytest

from gui_server import EXAMPLE_IMAGE, EXAMPLE_MAP, TIMEOUT

IMAGE = {"BRELDRAVO_SIM_IMAGE": EXAMPLE_IMAGE}


@pytest.fixture
def grid(start_gui):
    """The demo board without a map: the first request's exchange is 1."""
    return start_gui([], IMAGE)


def test_state_shows_the_open_board_addresses_and_the_maps_values(gui):
    status, answer = gui.get("/api/state")
    assert status == 200
    state = answer["state"]
    assert state["open"] is True
    assert "breldravo-simulator" in state["device"]
    assert "DeviceName = (" in state["library_output"]
    assert (state["hw_address"], state["device_address"], state["address_word"]) == (0xA0, 3, 0xA003)
    assert state["last_open"]["ok"] is True and state["last_open"]["device"] == state["device"]
    assert state["map"] == EXAMPLE_MAP
    names = [reg["name"] for reg in answer["map"]]
    assert names[:3] == ["CHIP_ID", "REVISION", "STATUS"]
    ctrl = next(reg for reg in answer["map"] if reg["name"] == "CTRL")
    assert ctrl["fields"][2] == {"name": "MODE", "high": 5, "low": 4, "bits": "bits 5:4"}
    # Every readable register was read once at start; COMMAND is write-only.
    assert answer["values"] == {"CHIP_ID": 0x42, "REVISION": 0x44, "STATUS": 0x01, "IRQ_MASK": 0x7F,
                                "GAIN": 0x80, "CTRL": 0x10, "SERIAL": 0x1234, "CONFIG": 0x0001,
                                "TEMPERATURE": 0x0000}


@pytest.mark.parametrize("request_body,values", [
    ({"first": 0, "count": 4}, [0x42, 0x44, 0x01, 0x00]),
    ({"first": 0x10, "count": 5, "width": 8}, [0x44, 0x72, 0x61, 0x76, 0x6F]),
    ({"first": 0, "count": 3, "width": 16}, [0x1234, 0xBEEF, 0x0001]),
    ({"first": 0xFFFF}, [0]),
])
def test_read_a_range(grid, request_body, values):
    status, answer = grid.post("/api/read", request_body)
    assert status == 200
    assert answer["ok"] is True
    assert answer["values"] == values


def test_a_range_read_takes_its_width(grid):
    # The same registers as bytes and as words: the answers differ as the
    # image's byte and word registers do.
    _, as_bytes = grid.post("/api/read", {"first": 0, "count": 2, "width": 8})
    _, as_words = grid.post("/api/read", {"first": 0, "count": 2, "width": 16})
    assert (as_bytes["width"], as_bytes["values"]) == (8, [0x42, 0x44])
    assert (as_words["width"], as_words["values"]) == (16, [0x1234, 0xBEEF])
    assert [e["text"] for e in grid.trace("call")][-2:] == ["dump 0x0000 0x0001",
                                                           "dump -w 0x0000 0x0001"]


def test_a_failed_exchange_marks_its_cell_and_the_rest_is_read(start_gui):
    server = start_gui([], {**IMAGE, "BRELDRAVO_SIM_FAIL_EXCHANGE": "2"})
    status, answer = server.post("/api/read", {"first": 0, "count": 4})
    assert status == 200
    assert answer["ok"] is False
    assert answer["values"] == [0x42, None, 0x01, 0x00]
    assert answer["failed"] == [1]
    assert answer["error"] == ("Dravo_ReadI2C failed reading 1 of 4 byte registers of I2C target "
                               "0xa003: 0x0001")
    messages = [e["text"] for e in server.trace("message")]
    assert messages[-1].startswith(answer["error"] + " (hint: check that an I2C target answers")


def test_a_word_read_failure_names_the_word_call(start_gui):
    server = start_gui([], {**IMAGE, "BRELDRAVO_SIM_FAIL_EXCHANGE": "4"})
    _, answer = server.post("/api/read", {"first": 0, "count": 2, "width": 16})
    assert answer["values"] == [0x1234, None]
    assert [e["text"] for e in server.trace("library")] == [
        "Dravo_ReadI2CWord(0x0000, 1) -> ok [0x1234]", "Dravo_ReadI2CWord(0x0001, 1) -> failed"]
    assert answer["error"].startswith("Dravo_ReadI2CWord failed reading 1 of 2 word registers")


def test_an_absent_board(start_gui):
    server = start_gui(["--map", EXAMPLE_MAP], {"BRELDRAVO_SIM_BOARD": "absent"})
    _, answer = server.get("/api/state")
    assert answer["state"]["open"] is False
    assert answer["values"] == {}
    # The open at start, which failed, for the page to say why.
    assert answer["state"]["last_open"]["ok"] is False
    assert answer["state"]["last_open"]["error"].startswith("no board opened (Dravo_OpenUsbDevice failed)")
    status, answer = server.post("/api/read", {"first": 0, "count": 2})
    assert status == 200 and answer["ok"] is False
    assert answer["error"].startswith("no board opened (Dravo_OpenUsbDevice failed)")
    assert "values" not in answer
    status, answer = server.post("/api/map/write", {"name": "CTRL.ENABLE", "value": 1})
    assert answer["ok"] is False and "values" not in answer
    assert server.exchanges() == []


def test_a_field_write_is_the_read_modify_write_of_set(gui):
    before = len(gui.exchanges())
    status, answer = gui.post("/api/map/write", {"name": "CTRL.MODE", "value": 2})
    assert status == 200
    assert answer["ok"] is True
    assert (answer["register"], answer["mask"], answer["values"]) == (7, 0x30, [0x20])
    assert [re.sub(r" read-back.*", "", line) for line in gui.exchanges()[before:]] == [
        "VR_I2C_READ_BYTE value=0xa003 index=0x0007",
        "VR_I2C_WRITE_BYTE value=0xa020 index=0x0007",
        "VR_I2C_READ_BYTE value=0xa003 index=0x0007",
    ]
    assert gui.get("/api/state")[1]["values"]["CTRL"] == 0x20
    assert [e["text"] for e in gui.trace("call")][-2:] == ["set CTRL.MODE 0x2", "get CTRL"]
    assert [e["text"] for e in gui.trace("library")][-3:] == [
        "Dravo_ReadI2C(0x0007, 1) -> ok [0x10]", "Dravo_WriteI2C(0x0007, 1, [0x20]) -> ok",
        "Dravo_ReadI2C(0x0007, 1) -> ok [0x20]"]


def test_a_whole_register_write_names_its_target_first(gui):
    before = len(gui.exchanges())
    _, answer = gui.post("/api/map/write", {"name": "GAIN", "value": 0x33})
    assert answer["ok"] is True and answer["values"] == [0x33]
    assert [re.sub(r" read-back.*", "", line) for line in gui.exchanges()[before:]] == [
        "VR_I2C_WORD_SETUP value=0xa003 index=0x0000",
        "VR_I2C_WRITE_BYTE value=0xa033 index=0x0005",
        "VR_I2C_READ_BYTE value=0xa003 index=0x0005",
    ]
    _, answer = gui.post("/api/map/write", {"name": "CONFIG.ALERT", "value": 1})
    assert answer["ok"] is True and answer["values"] == [0x8001]


def test_a_failed_write_is_not_shown_as_written(start_gui):
    # The start reads the map's registers in 12 exchanges; 13 reads CTRL.
    server = start_gui(["--map", EXAMPLE_MAP], {**IMAGE, "BRELDRAVO_SIM_FAIL_EXCHANGE": "14"})
    _, answer = server.post("/api/map/write", {"name": "CTRL.ENABLE", "value": 1})
    assert answer["ok"] is False
    assert answer["values"] == [] and answer["written"] == 0
    assert answer["error"] == "Dravo_WriteI2C failed writing 0x11 to byte register 0x0007 of I2C target 0xa003"
    assert [e["text"] for e in server.trace("library")][-1] == "Dravo_WriteI2C(0x0007, 1, [0x11]) -> failed"
    assert server.get("/api/state")[1]["values"]["CTRL"] == 0x10


@pytest.mark.parametrize("chips,name,value,note,kept", [
    # The chip ignores the write, acknowledged as real chips do.
    ("read-only 0x05", "GAIN", 0x33, "GAIN reads back 0x80 after the write of 0x33", ("GAIN", 0x80)),
    ("read-only 0x07", "CTRL.ENABLE", 1, "CTRL reads back 0x10 after the write of 0x11", ("CTRL", 0x10)),
    # A bit that clears itself does not read back as written either.
    ("self-clearing 0x07 bits 0x02", "CTRL.RESET", 1, "CTRL reads back 0x10 after the write of 0x12",
     ("CTRL", 0x10)),
    # Another register is read-only; CTRL takes the write: no note.
    ("read-only 0x05", "CTRL.ENABLE", 1, None, ("CTRL", 0x11)),
])
def test_a_write_is_read_back_and_the_value_read_is_kept(start_gui, tmp_path, chips, name, value, note,
                                                         kept):
    description = tmp_path / "chips.txt"
    description.write_text("target 0xa003\n%s\n" % chips)
    server = start_gui(["--map", EXAMPLE_MAP], {**IMAGE, "BRELDRAVO_SIM_CHIPS": str(description)})
    status, answer = server.post("/api/map/write", {"name": name, "value": value})
    # The write was done; what the register holds after it is told apart.
    assert status == 200 and answer["ok"] is True
    assert answer.get("note") == note
    assert answer["read_back"] == kept[1]
    assert server.get("/api/state")[1]["values"][kept[0]] == kept[1]


def test_a_write_only_register_is_written_without_a_read_back(gui):
    before = len(gui.exchanges())
    _, answer = gui.post("/api/map/write", {"name": "COMMAND", "value": 1})
    assert answer["ok"] is True and answer["values"] == [1]
    assert [re.sub(r" read-back.*", "", line) for line in gui.exchanges()[before:]] == [
        "VR_I2C_WORD_SETUP value=0xa003 index=0x0000",
        "VR_I2C_WRITE_BYTE value=0xa001 index=0x0008",
    ]
    assert gui.trace("call")[-1]["text"] == "set COMMAND 0x1"


def test_a_range_names_the_write_only_registers_it_did_not_read(start_gui, tmp_path):
    # One in each of two rows of the dump, which the server takes as one result.
    registers = tmp_path / "registers.map"
    registers.write_text("A 0x08 byte wo\nB 0x19 byte wo\nC 0x03 word wo\n")
    server = start_gui(["--map", str(registers)], IMAGE)
    _, answer = server.post("/api/read", {"first": 0, "count": 0x30})
    assert answer["ok"] is True
    assert answer["not_read"] == [0x08, 0x19]
    assert answer["values"][0x08] is None and answer["values"][0x19] is None
    _, answer = server.post("/api/read", {"first": 0, "count": 4, "width": 16})
    assert answer["not_read"] == [3] and answer["values"][3] is None


def test_a_failed_field_read_changes_no_value(start_gui):
    server = start_gui(["--map", EXAMPLE_MAP], {**IMAGE, "BRELDRAVO_SIM_FAIL_EXCHANGE": "13"})
    _, answer = server.post("/api/map/read", {"name": "REVISION.MAJOR"})
    assert answer["ok"] is False
    assert "value" not in answer
    assert answer["error"] == ("Dravo_ReadI2C failed reading byte register 0x0001 (REVISION) of "
                               "I2C target 0xa003")
    _, answer = server.post("/api/map/read", {"name": "REVISION.MAJOR"})
    assert (answer["ok"], answer["value"], answer["register_value"]) == (True, 4, 0x44)


def test_map_reads(gui):
    _, answer = gui.post("/api/map/read", {"name": "SERIAL"})
    assert (answer["ok"], answer["values"], answer["width"]) == (True, [0x1234], 16)
    _, answer = gui.post("/api/map/read", {})
    assert answer["ok"] is True
    values = {reg["name"]: reg["value"] for reg in answer["registers"]}
    assert values["CHIP_ID"] == 0x42 and values["COMMAND"] is None
    assert next(r for r in answer["registers"] if r["name"] == "CTRL")["fields"] == {
        "ENABLE": 0, "RESET": 0, "MODE": 1, "RANGE": 0}


@pytest.mark.parametrize("path,body,message", [
    ("/api/map/write", {"name": "CHIP_ID", "value": 1},
     "register CHIP_ID is read-only in the map: it cannot be set; -f sets it anyway"),
    ("/api/map/write", {"name": "STATUS.READY", "value": 1},
     "register STATUS is read-only in the map: it cannot be set; -f sets it anyway"),
    ("/api/map/read", {"name": "COMMAND"},
     "register COMMAND is write-only in the map: it cannot be read; -f reads it anyway"),
    ("/api/map/write", {"name": "CTRL.MODE", "value": 4},
     "VALUE out of range: 0x4 (must be 0 to 0x3 for CTRL.MODE, bits 5:4)"),
    ("/api/map/write", {"name": "GAIN", "value": 0x100}, "VALUE out of range: 0x100 (must be 0 to 0xff)"),
])
def test_the_maps_rules_refuse_before_anything_is_sent(gui, path, body, message):
    before = len(gui.exchanges())
    status, answer = gui.post(path, body)
    assert status == 400
    assert answer["ok"] is False
    assert answer["error"] == message
    assert len(gui.exchanges()) == before


def test_open_close_address_and_detect(grid):
    _, answer = grid.post("/api/close")
    assert (answer["ok"], answer["was_open"]) == (True, True)
    assert grid.get("/api/state")[1]["state"]["open"] is False
    _, answer = grid.post("/api/open")
    assert answer["ok"] is True and "breldravo-simulator" in answer["device"]
    _, answer = grid.post("/api/detect", {})
    assert answer["found"] == [0x03, 0x50]
    _, answer = grid.post("/api/address", {"device": 0x50})
    assert answer["address_word"] == 0xA050
    _, answer = grid.post("/api/read", {"first": 0, "count": 3})
    assert answer["values"] == [0x45, 0x45, 0x50]
    _, answer = grid.post("/api/address", {"device": 3, "hw": 0xA0})
    assert answer["address_word"] == 0xA003
    # After a close, the next read opens the board again, as in a session.
    grid.post("/api/close")
    _, answer = grid.post("/api/read", {"first": 0})
    assert answer["values"] == [0x42]
    assert answer["opened"]["command"] == "open"


def test_the_trace_holds_the_calls_results_and_exchanges(grid):
    grid.post("/api/read", {"first": 0, "count": 2})
    entries = grid.trace()
    call = [e for e in entries if e["kind"] == "call"][-1]
    assert call["text"] == "dump 0x0000 0x0001" and call["ok"] is True
    assert call["detail"]["values"] == [0x42, 0x44]
    assert [e["text"] for e in entries if e["kind"] == "sim"][-2:] == [
        "exchange 1: VR_I2C_READ_BYTE value=0xa003 index=0x0000 read-back=1 -> ok [42]",
        "exchange 2: VR_I2C_READ_BYTE value=0xa003 index=0x0001 read-back=1 -> ok [44]",
    ]
    # Each library call the command made, with its arguments and result, in
    # order with the exchanges it sent, before the command's own entry.
    assert [(e["kind"], e["text"]) for e in entries[-5:]] == [
        ("library", "Dravo_ReadI2C(0x0000, 1) -> ok [0x42]"),
        ("library", "Dravo_ReadI2C(0x0001, 1) -> ok [0x44]"),
        ("call", "dump 0x0000 0x0001"),
        ("sim", "exchange 1: VR_I2C_READ_BYTE value=0xa003 index=0x0000 read-back=1 -> ok [42]"),
        ("sim", "exchange 2: VR_I2C_READ_BYTE value=0xa003 index=0x0001 read-back=1 -> ok [44]"),
    ]
    ids = [e["id"] for e in entries]
    assert ids == sorted(ids)
    _, later = grid.get("/api/trace?after=%d" % ids[-2])
    assert [e["id"] for e in later["entries"]] == [ids[-1]]


@pytest.mark.parametrize("settings,lines", [
    ({**IMAGE, "BRELDRAVO_SIM_FAIL_EXCHANGE": "2"}, [
        (r"open .* -> ok", True),
        (r"exchange 1: VR_I2C_READ_BYTE value=0xa003 index=0x0000 read-back=1 -> ok \[42\]", True),
        (r"exchange 2: VR_I2C_READ_BYTE value=0xa003 index=0x0001 read-back=1 -> failed \(error 31\)",
         False),
    ]),
    ({"BRELDRAVO_SIM_BOARD": "absent"}, [
        (r"# BrelDravo simulator trace", True),
        (r"scan \{[0-9a-f-]+\} -> no board interface present \(error 259\)", False),
    ]),
])
def test_a_simulator_line_is_ok_as_its_outcome_says(start_gui, settings, lines):
    server = start_gui([], settings)
    server.post("/api/read", {"first": 0, "count": 2})
    entries = server.trace("sim")
    for pattern, ok in lines:
        matching = [e for e in entries if re.fullmatch(pattern, e["text"])]
        assert matching, (pattern, entries)
        assert all(e["ok"] is ok for e in matching), matching


@pytest.mark.parametrize("path,body,status,message", [
    ("/api/read", b"{", 400, "the request body is not JSON"),
    ("/api/read", b"[1, 2]", 400, "the request body must be a JSON object"),
    ("/api/read", {}, 400, 'missing "first"'),
    ("/api/read", {"first": "0x10"}, 400, '"first" must be a whole number'),
    ("/api/read", {"first": -1}, 400, '"first" is out of range'),
    ("/api/read", {"first": 0, "count": 0}, 400, '"count" must be 1 to 4096'),
    ("/api/read", {"first": 0, "count": 4097}, 400, '"count" must be 1 to 4096'),
    ("/api/read", {"first": 0xFFFF, "count": 2}, 400, "the registers must lie within 0 to 0xffff"),
    ("/api/read", {"first": 0, "width": 12}, 400, '"width" must be 8 or 16'),
    ("/api/map/write", {"name": "NOPE", "value": 1}, 400, "no register NOPE in the map " + EXAMPLE_MAP),
    ("/api/map/write", {"name": 7, "value": 1}, 400, 'missing "name" (a register or field of the map)'),
    ("/api/map/write", {"name": "CTRL"}, 400, 'missing "value"'),
    ("/api/detect", {"last": 3}, 400, '"last" needs "first"'),
    ("/api/read", '{"first":0,"x":%s}' % ("[" * 64 + "]" * 64), 400,
     "the request body nests deeper than 64 levels"),
    ("/api/read", '{"first":0,"x":%s}' % ('{"y":' * 64 + "0" + "}" * 64), 400,
     "the request body nests deeper than 64 levels"),
    ("/api/nothing", {}, 404, "no such request: POST /api/nothing"),
])
def test_bad_requests_get_a_json_error_and_send_nothing(gui, path, body, status, message):
    before = len(gui.exchanges())
    got, answer = gui.post(path, body)
    assert (got, answer) == (status, {"ok": False, "error": message})
    assert len(gui.exchanges()) == before


@pytest.mark.parametrize("x", [
    "[" * 63 + "]" * 63,  # in the body's object, 64 levels: the deepest taken
    json.dumps("[{" * 100),  # brackets in a string nest nothing
])
def test_a_body_nesting_at_most_64_levels_is_taken(grid, x):
    status, answer = grid.post("/api/read", '{"first":0,"x":%s}' % x)
    assert (status, answer["values"]) == (200, [0x42])


def test_a_hostile_body_nested_deep_is_refused_and_the_server_goes_on(gui):
    # 50000 levels, 100 KB: refused before it is parsed, let alone told to
    # the other tabs.
    before = len(gui.exchanges())
    body = '{"first":0,"count":1,"x":' + "[" * 50000 + "]" * 50000 + "}"
    assert gui.post("/api/read", body) == (
        400, {"ok": False, "error": "the request body nests deeper than 64 levels"})
    assert len(gui.exchanges()) == before
    assert gui.post("/api/read", {"first": 0})[1]["values"] == [0x42]
    gui.process.send_signal(signal.SIGTERM)
    assert gui.process.wait(timeout=TIMEOUT) == 0
    with open(gui.trace_path) as file:
        assert file.read().splitlines()[-1] == "close -> ok"


def test_without_a_map_the_map_requests_say_so(grid):
    status, answer = grid.post("/api/map/read", {})
    assert status == 400
    assert answer["error"] == "no register map loaded (start dravo gui --map FILE)"


def test_concurrent_clients_get_their_own_values_and_whole_exchanges_in_order(grid):
    # Four clients read four blocks at once; each block is read whole before
    # the next begins, and the exchange numbers run on without a gap.
    blocks = [0x00, 0x40, 0x80, 0xC0]
    answers = {}

    def client(first):
        answers[first] = [grid.post("/api/read", {"first": first, "count": 16})[1] for _ in range(5)]

    threads = [threading.Thread(target=client, args=(first,)) for first in blocks]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    expected_first_row = [0x42, 0x44, 0x01, 0x00, 0x7F, 0x80, 0xFF, 0x10] + [0] * 8
    for first in blocks:
        for answer in answers[first]:
            assert answer["ok"] is True and answer["register"] == first
            assert answer["values"] == (expected_first_row if first == 0 else [0] * 16)
    lines = [e["text"] for e in grid.trace("sim") if e["text"].startswith("exchange ")]
    numbers = [int(re.match(r"exchange (\d+):", line).group(1)) for line in lines]
    assert numbers == list(range(1, 4 * 5 * 16 + 1))
    indices = [int(re.search(r"index=0x([0-9a-f]{4})", line).group(1), 16) for line in lines]
    for run in range(0, len(indices), 16):
        chunk = indices[run:run + 16]
        assert chunk == list(range(chunk[0], chunk[0] + 16)) and chunk[0] in blocks


def received(sock, n):
    """The next n bytes from sock (the test fails if it closes first)."""
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        assert chunk, "the server closed the connection after %r" % data
        data += chunk
    return data


def receive_text(sock):
    first, length = received(sock, 2)
    length &= 0x7F
    if length == 126:
        length = int.from_bytes(received(sock, 2), "big")
    elif length == 127:
        length = int.from_bytes(received(sock, 8), "big")
    assert first & 0x0F == 1  # a text frame
    return json.loads(received(sock, length))


# Each tab is told what the server took from the body, and the tab's own
# short "client" name; nothing else of the body as it came.
@pytest.mark.parametrize("path,body,told", [
    ("/api/map/write", {"name": "CTRL.ENABLE", "value": 1}, {"name": "CTRL.ENABLE", "value": 1}),
    ("/api/map/write", {"name": "CTRL.ENABLE", "value": 1, "client": "k3x9", "note": [{"a": 1}]},
     {"name": "CTRL.ENABLE", "value": 1, "client": "k3x9"}),
    ("/api/read", {"first": 0, "count": 2, "width": 16, "client": "c" * 65},
     {"first": 0, "count": 2, "width": 16}),
    ("/api/address", {"device": 3, "hw": 0xA0, "client": {"id": 1}}, {"device": 3, "hw": 0xA0}),
    ("/api/map/read", {"name": "CTRL", "value": 5}, {"name": "CTRL"}),
    ("/api/open", {"first": 1, "client": "c" * 64}, {"client": "c" * 64}),
])
def test_every_tab_is_told_of_each_result(gui, path, body, told):
    watchers = [gui.opened_events(), gui.opened_events()]
    _, answer = gui.post(path, body)
    for sock in watchers:
        event = receive_text(sock)
        assert event == {"event": "result", "path": path, "request": told, "response": answer}
        sock.close()


def test_without_a_trace_file_set_dravo_gui_follows_one_of_its_own(start_gui, tmp_path):
    # A file of its own in a new folder of the temporary folder (TMPDIR,
    # here this test's), both only the user's, and both gone at the end.
    server = start_gui([], {"BRELDRAVO_SIM_TRACE": None, "TMPDIR": str(tmp_path)})
    _, answer = server.get("/api/state")
    own = Path(answer["state"]["trace_file"])
    folder = own.parent
    assert (folder.parent, own.name) == (tmp_path, "trace.txt")
    assert folder.name.startswith("dravo-gui-")
    assert stat.S_IMODE(folder.stat().st_mode) == 0o700
    assert stat.S_IMODE(own.stat().st_mode) == 0o600
    server.post("/api/read", {"first": 0})
    assert "VR_I2C_READ_BYTE value=0xa003 index=0x0000" in own.read_text()
    code, _, _ = server.stop()
    assert code == 0
    assert list(tmp_path.iterdir()) == []


def test_the_server_stops_cleanly_with_tabs_watching(gui):
    watchers = [gui.opened_events(), gui.opened_events()]
    gui.post("/api/quit")
    assert receive_text(watchers[0]) == {"event": "stopped"}
    assert gui.process.wait(timeout=TIMEOUT) == 0
    assert gui.process.stderr.read() == ""
