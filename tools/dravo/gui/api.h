// The server's answers: the page's files and the JSON API over the board.
// Every request passes the RequestGuard first; only a request that passed
// and is well formed reaches the board.
//
//   GET  /api/state        connection, addresses, map, last known values
//   GET  /api/trace?after=N  trace entries after id N
//   POST /api/open | /api/close
//   POST /api/address      {"device": D, "hw": H}
//   POST /api/detect       {"first": F, "last": L}
//   POST /api/read         {"first": F, "count": N, "width": 8|16}
//   POST /api/map/read     {"name": "CTRL"} or {} for every register
//   POST /api/map/write    {"name": "CTRL.MODE", "value": 2}
//   GET  /api/watch        the watch: running, items, interval, rounds
//   POST /api/watch        {"items": [{"name": "CTRL.MODE"}, {"register": 16,
//                          "width": 16}], "interval": 20}: the server reads
//                          them every interval (20 ms to 1 h) and sends
//                          "sample" events; 409 while a watch runs or no
//                          board is open
//   POST /api/watch/stop   stops it ("watch" event, reason "paused")
//   POST /api/quit         closes the board and stops the server
#pragma once

#include <functional>

#include <boost/beast/http.hpp>

#include "board_service.h"
#include "request_body.h"
#include "request_guard.h"
#include "watch_sampler.h"

namespace dravo::gui {

using Response = boost::beast::http::response<boost::beast::http::string_body>;

// Bodies larger than this are refused before they are read whole.
constexpr std::size_t kMaxBodyBytes = 1 << 20;
// Registers one read may ask for.
constexpr unsigned kMaxReadCount = 4096;

class Api {
public:
    // watch: the Watch view's sampler; without one its requests get 404.
    Api(BoardService& board, const RequestGuard& guard, WatchSampler* watch = nullptr)
        : board_(board), guard_(guard), watch_(watch) {}

    // Told of every command's result, for the other tabs: {"event": "result",
    // "path": P, "request": the body's members the command took, "response":
    // the answer}.
    std::function<void(const Json&)> onResult;
    // Called when the page asks the server to stop.
    std::function<void()> onQuit;

    Response handle(const Request& request);
    const RequestGuard& guard() const { return guard_; }

private:
    Response route(const Request& request, const std::string& path);
    // written: the map register a write changes, read back after it.
    Response command(const Request& request, const std::string& path,
                     const std::vector<std::string>& words, const Json& taken,
                     const MapRegister* written = nullptr);
    void readBack(const MapRegister& reg, Json& answer);
    Response watchRequest(const Request& request, const std::string& path, const RequestBody& body);

    BoardService& board_;
    const RequestGuard& guard_;
    WatchSampler* watch_;
};

// The text of a JSON answer or event: compact, invalid UTF-8 replaced.
std::string jsonText(const Json& value);
// A JSON answer with the headers every answer carries.
Response jsonResponse(const Request& request, boost::beast::http::status status, const Json& body);
// {"ok": false, "error": message}
Response errorResponse(const Request& request, boost::beast::http::status status,
                       const std::string& message);

}  // namespace dravo::gui
