"""The server's watch: POST /api/watch reads the items once an interval and
sends every tab "sample" events over the WebSocket; a close stops it."""

import re

import pytest

from gui_server import EXAMPLE_CHIPS, EXAMPLE_IMAGE, EXAMPLE_MAP, TIMEOUT

IMAGE = {"BRELDRAVO_SIM_IMAGE": EXAMPLE_IMAGE}
CHIPS = {**IMAGE, "BRELDRAVO_SIM_CHIPS": EXAMPLE_CHIPS}


@pytest.fixture
def events(gui):
    stream = gui.events()
    yield stream
    stream.close()


def is_stop(event):
    return event["event"] == "watch" and not event["running"]


def samples_of(events, watch):
    return [e for e in events if e["event"] == "sample" and e["watch"] == watch]


def watch(server, stream, items, rounds, interval=20):
    """Starts a watch, waits for `rounds` samples, pauses it: the samples
    (every round's comes before the stop, so `rounds` or more) and the stop."""
    status, answer = server.post("/api/watch", {"items": items, "interval": interval})
    assert status == 200, answer
    watch_id = answer["watch"]["watch"]
    seen = stream.until(lambda e: e["event"] == "sample" and e["watch"] == watch_id
                        and e["round"] == rounds)
    server.post("/api/watch/stop")
    seen += stream.until(is_stop)
    samples = samples_of(seen, watch_id)
    assert [s["round"] for s in samples] == list(range(1, len(samples) + 1))
    assert seen[-1]["rounds"] == len(samples)
    return samples, seen[-1]


def during_watch(server, kind):
    """The texts of the trace's entries of this kind between the last
    watch's start and its stop."""
    entries = server.trace()
    start = max(i for i, e in enumerate(entries) if e["kind"] == "call" and e["text"].startswith("watch "))
    stop = max(i for i, e in enumerate(entries) if e["text"].startswith("watch stopped after "))
    return [e["text"] for e in entries[start:stop] if e["kind"] == kind]


def exchanges_of_watch(server):
    """The simulator's exchanges during the last watch, without "exchange N: "."""
    return [re.sub(r"^exchange \d+: ", "", t) for t in during_watch(server, "sim")
            if t.startswith("exchange ")]


def test_the_samples_hold_the_boards_values(gui, events):
    items = [{"name": "GAIN"}, {"name": "CTRL.MODE"}, {"name": "CTRL.ENABLE"},
             {"name": "CONFIG.RATE"}, {"name": "SERIAL"}, {"register": 0x10},
             {"register": 0, "width": 16}]
    samples, stop = watch(gui, events, items, 3)
    assert [s["values"] for s in samples] == [[0x80, 1, 0, 1, 0x1234, 0x44, 0x1234]] * len(samples)
    # The map's registers read, for the Registers view.
    assert samples[0]["registers"] == {"GAIN": 0x80, "CTRL": 0x10, "CONFIG": 1, "SERIAL": 0x1234}
    assert all("error" not in s for s in samples)
    # The rate comes from the second round on; whether it kept up, always.
    assert samples[0]["rate"] is None and all(s["rate"] > 0 for s in samples[1:])
    assert all(isinstance(s["behind"], bool) for s in samples)
    assert stop["items"] == [{"name": "GAIN"}, {"name": "CTRL.MODE"}, {"name": "CTRL.ENABLE"},
                             {"name": "CONFIG.RATE"}, {"name": "SERIAL"},
                             {"register": 0x10, "width": 8}, {"register": 0, "width": 16}]
    assert (stop["reason"], stop["ok"]) == ("paused", True)


def test_a_moving_value_is_sampled_as_the_exchanges_read_it(start_gui):
    # On a clock of 1 s an exchange, TEMPERATURE (a sine, a step every
    # 100 ms) is ten steps on at each exchange.
    server = start_gui(["--map", EXAMPLE_MAP], {**CHIPS, "BRELDRAVO_SIM_CLOCK_STEP": "1s"})
    stream = server.events()
    samples, _ = watch(server, stream, [{"name": "TEMPERATURE"}], 8)
    values = [s["values"][0] for s in samples]
    read = [int(m.group(2) + m.group(1), 16) for m in
            (re.search(r"READ_WORD .* -> ok \[(..) (..)\]", line) for line in exchanges_of_watch(server))
            if m]
    assert values == read
    assert len(set(values)) > 1 and all(2200 <= v <= 2800 for v in values), values


def test_each_register_is_read_once_a_round_whatever_its_fields(gui, events):
    items = [{"name": "CTRL.MODE"}, {"name": "CTRL.ENABLE"}, {"name": "CTRL"}, {"register": 7},
             {"name": "GAIN"}, {"name": "TEMPERATURE"}, {"register": 4, "width": 16}]
    samples, _ = watch(gui, events, items, 5)
    one_round = ["VR_I2C_READ_BYTE value=0xa003 index=0x0007", "VR_I2C_READ_BYTE value=0xa003 index=0x0005",
                 "VR_I2C_WORD_SETUP value=0xa003 index=0x0000", "VR_I2C_READ_WORD value=0xa003 index=0x0004"]
    assert [re.sub(r" read-back.*", "", e) for e in exchanges_of_watch(gui)] == one_round * len(samples)
    assert during_watch(gui, "library") == [
        "Dravo_ReadI2C(0x0007, 1) -> ok [0x10]", "Dravo_ReadI2C(0x0005, 1) -> ok [0x80]",
        "Dravo_ReadI2CWord(0x0004, 1) -> ok [0x0000]"] * len(samples)
    # The watch is one entry in the trace, not a command a read.
    assert during_watch(gui, "call") == [
        "watch CTRL.MODE CTRL.ENABLE CTRL 0x0007 GAIN TEMPERATURE 0x0004 (word) every 20 ms"]
    assert [s["values"] for s in samples] == [[1, 0, 0x10, 0x10, 0x80, 0, 0]] * len(samples)


def test_a_failed_read_is_a_gap_with_its_message(start_gui):
    # The start reads the map in 12 exchanges; the watch's second round is 14.
    server = start_gui(["--map", EXAMPLE_MAP], {**IMAGE, "BRELDRAVO_SIM_FAIL_EXCHANGE": "14"})
    stream = server.events()
    samples, _ = watch(server, stream, [{"name": "GAIN"}, {"name": "GAIN"}], 3)
    assert [s["values"] for s in samples[:3]] == [[0x80, 0x80], [None, None], [0x80, 0x80]]
    assert samples[1]["error"] == "Dravo_ReadI2C failed reading byte register 0x0005 (GAIN) of I2C target 0xa003"
    assert "error" not in samples[0] and "error" not in samples[2]
    assert "GAIN" not in samples[1]["registers"]


def test_a_close_from_another_request_stops_the_watch_and_the_board_stays_closed(gui, events):
    _, answer = gui.post("/api/watch", {"items": [{"name": "GAIN"}], "interval": 20})
    watch_id = answer["watch"]["watch"]
    events.until(lambda e: e["event"] == "sample" and e["round"] == 2)
    status, answer = gui.post("/api/close", {"client": "other"})
    assert status == 200 and answer["ok"] is True
    stop = events.until(is_stop)[-1]
    assert (stop["watch"], stop["reason"], stop["ok"]) == (watch_id, "the board was closed", False)
    assert gui.get("/api/watch")[1]["watch"]["running"] is False
    assert gui.trace("message")[-1]["text"] == (
        "watch stopped after %d rounds: the board was closed" % stop["rounds"])
    # No round came after: up to the next command's result, no sample; the
    # board was not opened again.
    before = len(gui.exchanges())
    gui.post("/api/address", {"device": 3})
    after_stop = events.until(lambda e: e["event"] == "result" and e["path"] == "/api/address")
    assert [e["event"] for e in after_stop] == ["result"]
    assert gui.get("/api/state")[1]["state"]["open"] is False
    assert len(gui.exchanges()) == before
    assert not [e for e in gui.trace("call") if e["text"].startswith("open")][1:]
    # A new watch is refused while no board is open, and opens none.
    status, answer = gui.post("/api/watch", {"items": [{"name": "GAIN"}], "interval": 20})
    assert status == 409
    assert answer["error"] == "no board open: open it first (the watch never opens it)"
    assert gui.get("/api/state")[1]["state"]["open"] is False


def test_the_pages_stop_ends_the_watch_first(gui, events):
    server, stream = gui, events
    server.post("/api/watch", {"items": [{"name": "GAIN"}], "interval": 20})
    stream.until(lambda e: e["event"] == "sample")
    server.post("/api/quit")
    stop = stream.until(is_stop)[-1]
    assert (stop["reason"], stop["ok"]) == ("the server stopped", True)
    assert stream.until(lambda e: e["event"] == "stopped")
    assert server.process.wait(timeout=TIMEOUT) == 0


def test_a_watch_needs_an_open_board(start_gui):
    server = start_gui(["--map", EXAMPLE_MAP], {"BRELDRAVO_SIM_BOARD": "absent"})
    opens = len([e for e in server.trace("call") if e["text"] == "open"])
    status, answer = server.post("/api/watch", {"items": [{"name": "GAIN"}], "interval": 20})
    assert (status, answer["ok"]) == (409, False)
    assert "the watch never opens it" in answer["error"]
    assert len([e for e in server.trace("call") if e["text"].startswith("open")]) == opens


@pytest.mark.parametrize("interval", [0, 1, 19, -20, 20.5, "20", None, True, 3600001])
def test_an_interval_outside_20_ms_to_an_hour_is_refused(gui, interval):
    before = len(gui.exchanges())
    body = {"items": [{"name": "GAIN"}]}
    if interval is not None:
        body["interval"] = interval
    status, answer = gui.post("/api/watch", body)
    assert (status, answer["ok"]) == (400, False)
    assert '"interval" must be 20 to 3600000 ms (20 ms is the fastest)' in answer["error"]
    if isinstance(interval, int) and not isinstance(interval, bool):
        assert answer["error"].endswith(": %d is not" % interval)
    assert gui.get("/api/watch")[1]["watch"]["running"] is False
    assert len(gui.exchanges()) == before


@pytest.mark.parametrize("items,message", [
    (None, '"items" must list what to watch'),
    ([], '"items" must list what to watch'),
    ({"name": "GAIN"}, '"items" must list what to watch'),
    ([{"name": "GAIN"}] * 65, "at most 64 items a watch"),
    ([1], 'each item must be {"name": N} or {"register": R, "width": W}'),
    ([{}], 'each item needs "name" or "register"'),
    ([{"name": 5}], 'an item\'s "name" must be a register or field of the map'),
    ([{"name": "NOPE"}], "no register NOPE in the map "),
    ([{"name": "CTRL.NOPE"}], "no register CTRL.NOPE in the map "),
    ([{"name": "COMMAND"}], "register COMMAND is write-only in the map: it cannot be watched"),
    ([{"register": 8}], "register COMMAND is write-only in the map: it cannot be watched"),
    ([{"register": 0x10000}], 'an item\'s "register" must be 0 to 0xffff'),
    ([{"register": -1}], 'an item\'s "register" is out of range'),
    ([{"register": "0x10"}], 'an item\'s "register" must be a whole number'),
    ([{"register": 1, "width": 12}], 'an item\'s "width" must be 8 or 16'),
])
def test_items_that_cannot_be_watched_are_refused(gui, items, message):
    body = {"interval": 20}
    if items is not None:
        body["items"] = items
    status, answer = gui.post("/api/watch", body)
    assert (status, answer["ok"]) == (400, False)
    assert answer["error"].startswith(message), answer["error"]
    assert gui.get("/api/watch")[1]["watch"]["running"] is False


def test_without_a_map_registers_are_watched_by_number(start_gui):
    server = start_gui([], IMAGE)
    status, answer = server.post("/api/watch", {"items": [{"name": "GAIN"}], "interval": 20})
    assert status == 400 and answer["error"].startswith("no register map loaded")
    stream = server.events()
    samples, _ = watch(server, stream, [{"register": 5}, {"register": 0, "width": 16}], 2)
    assert [s["values"] for s in samples] == [[0x80, 0x1234]] * len(samples)
    assert samples[0]["registers"] == {}


def test_one_watch_at_a_time_a_second_start_is_refused(gui, events):
    _, first = gui.post("/api/watch", {"items": [{"name": "GAIN"}], "interval": 20})
    status, answer = gui.post("/api/watch", {"items": [{"name": "CTRL"}], "interval": 50})
    assert (status, answer["ok"]) == (409, False)
    assert answer["error"] == ("a watch is running already (GAIN every 20 ms): pause it first, "
                               "from any tab")
    # The first goes on as it was.
    seen = events.until(lambda e: e["event"] == "sample" and e["round"] == 3)
    assert {e["watch"] for e in seen if e["event"] == "sample"} == {first["watch"]["watch"]}
    assert all(e["values"] == [0x80] for e in seen if e["event"] == "sample")
    assert [e["event"] for e in seen].count("watch") == 1  # its start, nothing else


def test_every_tab_is_told_of_the_start_and_the_pause_with_who_paused(gui, events):
    other = gui.events()
    try:
        _, answer = gui.post("/api/watch", {"items": [{"name": "GAIN"}], "interval": 20})
        for stream in (events, other):
            started = stream.until(lambda e: e["event"] == "watch")[-1]
            assert started["running"] is True and started["items"] == [{"name": "GAIN"}]
            assert started["interval"] == 20 and started["watch"] == answer["watch"]["watch"]
            stream.until(lambda e: e["event"] == "sample")
        gui.post("/api/watch/stop", {"client": "tab-1"})
        for stream in (events, other):
            stop = stream.until(is_stop)[-1]
            assert (stop["reason"], stop["ok"], stop["client"]) == ("paused", True, "tab-1")
        # Pausing again is no change.
        assert gui.post("/api/watch/stop") == (200, {"ok": True, "watch": {
            "watch": answer["watch"]["watch"], "running": False, "items": [{"name": "GAIN"}],
            "interval": 20, "rounds": stop["rounds"]}})
    finally:
        other.close()
