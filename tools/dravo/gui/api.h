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
//   POST /api/quit         closes the board and stops the server
#pragma once

#include <functional>

#include <boost/beast/http.hpp>

#include "board_service.h"
#include "request_guard.h"

namespace dravo::gui {

using Response = boost::beast::http::response<boost::beast::http::string_body>;

// Bodies larger than this are refused before they are read whole.
constexpr std::size_t kMaxBodyBytes = 1 << 20;
// Registers one read may ask for.
constexpr unsigned kMaxReadCount = 4096;

class Api {
public:
    Api(BoardService& board, const RequestGuard& guard) : board_(board), guard_(guard) {}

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
    Response command(const Request& request, const std::string& path,
                     const std::vector<std::string>& words, const Json& taken);

    BoardService& board_;
    const RequestGuard& guard_;
};

// The text of a JSON answer or event: compact, invalid UTF-8 replaced.
std::string jsonText(const Json& value);
// A JSON answer with the headers every answer carries.
Response jsonResponse(const Request& request, boost::beast::http::status status, const Json& body);
// {"ok": false, "error": message}
Response errorResponse(const Request& request, boost::beast::http::status status,
                       const std::string& message);

}  // namespace dravo::gui
