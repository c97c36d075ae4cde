// The board behind the page: one dravo context (connection, addresses,
// register map) on which the server runs dravo's own commands, one at a
// time, so the page reads and writes exactly as the command line does and
// gets dravo's messages. Each run is recorded in the trace.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/context.h"
#include "trace_log.h"

namespace dravo::gui {

// The outcome of one command: dravo's JSON object for it (with "ok",
// "exit", "error" and "hint" on failure), and what an implicit open printed.
struct CommandResult {
    Json object;
    Json implicitOpen;  // null unless the command opened the board first
    ExitCode exitCode = kSuccess;
};

// One register read for the Watch view: its value, or why there is none.
struct RegisterReading {
    std::optional<std::uint16_t> value;
    std::string error;  // dravo's message when the read failed
    std::string name;   // the map's name of the register, if it has one
};

class BoardService {
public:
    // map may be bound to a chip (its chip line, or chip): the commands
    // then address that chip.
    explicit BoardService(MapSlot map, std::optional<ChipAddress> chip = std::nullopt);
    ~BoardService();
    BoardService(const BoardService&) = delete;
    BoardService& operator=(const BoardService&) = delete;

    // Runs the command given as its words ("set", "CTRL.EN", "0x1"), as a
    // session line of dravo runs it.
    CommandResult run(const std::vector<std::string>& words);

    // A board is open (the watch reads only then: it never opens one).
    bool isOpen() const { return ctx_.hasBoard(); }
    // Reads one register of the open board with one library call, as `get`
    // does, recorded in the trace as every library call is; a register of
    // the map keeps its value for mapValues(). Fails without a call when no
    // board is open.
    RegisterReading readOpenBoard(std::uint16_t address, bool wide);

    // Connection state, addresses and the map, for the Board view, with
    // the last open's result (at start, by the page or before a command).
    Json state() const;
    const MapSlot& map() const { return map_; }
    // The map's registers and fields as the page draws them.
    Json mapJson() const;
    // The last value read or written of each register of the map (null
    // where none is known).
    Json mapValues() const { return mapValues_; }

    TraceLog& trace() { return trace_; }
    void message(const std::string& text, bool ok = true) { trace_.add("message", text, ok); }
    // Closes the board at the end.
    void shutdown();

private:
    void remember(const std::vector<std::string>& words, const CommandResult& result);

    std::vector<std::string> written_;
    MapSlot map_;
    Output out_;
    Context ctx_;
    TraceLog trace_;
    Json lastOpen_ = nullptr;
    Json mapValues_ = Json::object();
};

}  // namespace dravo::gui
