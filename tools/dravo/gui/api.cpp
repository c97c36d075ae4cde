/*
 * Answers the page's HTTP requests. The guard sees each one first; route then serves state, trace,
 * watch and page files to requests other than POST, and turns most POST requests into the words of
 * a dravo command. Those words go through command, which runs them on the board, reads a map write
 * back, passes the result to onResult and lets the watch check the board. A BadRequest thrown on
 * the way becomes a 400 answer. Replies are JSON except for the page files, and both kinds get the
 * same common headers.
 */
#include "api.h"

#include "assets.h"
#include "cli/command.h"
#include "request_body.h"

namespace dravo::gui {

namespace http = boost::beast::http;

namespace {

// Set on page files and JSON alike, so every response built here carries the same policy. no-store
// keeps the browser from showing an old register state from its cache.
void commonHeaders(Response& response) {
    response.set(http::field::server, "dravo gui");
    response.set(http::field::cache_control, "no-store");
    response.set("X-Content-Type-Options", "nosniff");
    response.set("X-Frame-Options", "DENY");
    response.set("Referrer-Policy", "no-referrer");
    // Inline styles are allowed but inline scripts are not, since scripts fall under default-src.
    // A page that gains an inline script or loads from another host will not work until this
    // changes.
    response.set("Content-Security-Policy",
                 "default-src 'self'; connect-src 'self'; img-src 'self' data:; "
                 "style-src 'self' 'unsafe-inline'; frame-ancestors 'none'");
}

}  // namespace

Response jsonResponse(const Request& request, http::status status, const Json& body) {
    Response response(status, request.version());
    commonHeaders(response);
    response.set(http::field::content_type, "application/json");
    response.keep_alive(request.keep_alive());
    response.body() = jsonText(body);
    // Has to follow the body, as it sets the content length from it.
    response.prepare_payload();
    return response;
}

std::string jsonText(const Json& value) {
    // Bytes that are not valid UTF-8 are replaced; by default dump would throw on them, and the
    // answer would be lost. The -1 keeps the text on one line.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Response errorResponse(const Request& request, http::status status, const std::string& message) {
    return jsonResponse(request, status, {{"ok", false}, {"error", message}});
}

Response Api::handle(const Request& request) {
    // Comes before the path is looked at, so a refused request reaches neither the board nor the
    // watch.
    if (const std::optional<Refusal> refusal = guard_.check(request))
        return errorResponse(request, refusal->status, refusal->message);
    const std::string path = pathOf(std::string(request.target()));
    try {
        return route(request, path);
    } catch (const BadRequest& bad) {
        return errorResponse(request, http::status::bad_request, bad.message);
    }
}

// May throw BadRequest at any point; handle turns it into the answer. The order matters below: the
// API paths are tried before the page files.
Response Api::route(const Request& request, const std::string& path) {
    const bool post = request.method() == http::verb::post;
    if (!post) {
        if (path == "/api/state") {
            Json state = board_.state();
            return jsonResponse(request, http::status::ok,
                                {{"ok", true},
                                 {"state", state},
                                 {"map", board_.mapJson()},
                                 {"values", board_.mapValues()}});
        }
        if (path == "/api/trace") {
            const std::string target(request.target());
            std::uint64_t after = 0;
            const std::size_t at = target.find("after=");
            if (at != std::string::npos) {
                try {
                    // The number starts after the six characters of "after=". Text that is no
                    // number and a number too large both throw, and both become a bad request.
                    // Without the parameter, after stays 0.
                    after = std::stoull(target.substr(at + 6));
                } catch (const std::exception&) {
                    throw BadRequest{"after must be a trace entry number"};
                }
            }
            // Done before the entries are collected, so that lines just added to the file are in
            // this same answer.
            board_.trace().readNewFileLines();
            return jsonResponse(request, http::status::ok,
                                {{"ok", true}, {"entries", board_.trace().since(after, 2000)}});
        }
        // With no watch this falls through to the "no such page" answer, as for any unknown API
        // path.
        if (path == "/api/watch" && watch_ != nullptr)
            return jsonResponse(request, http::status::ok,
                                {{"ok", true}, {"watch", watch_->state()}});
        const Asset* asset = pageFile(path);
        // An unknown path under /api/ gets a JSON error here, even if an asset should have such a
        // name.
        if (asset == nullptr || path.rfind("/api/", 0) == 0)
            return errorResponse(request, http::status::not_found, "no such page: " + path);
        Response response(http::status::ok, request.version());
        commonHeaders(response);
        response.set(http::field::content_type,
                     std::string(asset->contentType) + "; charset=utf-8");
        response.keep_alive(request.keep_alive());
        response.body() = std::string(asset->body);
        response.prepare_payload();
        return response;
    }

    RequestBody body(request);
    if (path == "/api/open") return command(request, path, {"open"}, body.taken());
    if (path == "/api/close") return command(request, path, {"close"}, body.taken());
    if (path == "/api/address") {
        // The device is required and hw is not; the latter is added as a word only when it was
        // sent.
        std::vector<std::string> words = {"address", *body.number("device", true)};
        if (auto hw = body.number("hw", false)) words.push_back(*hw);
        return command(request, path, words, body.taken());
    }
    if (path == "/api/detect") {
        std::vector<std::string> words = {"detect"};
        const auto first = body.number("first", false);
        const auto last = body.number("last", false);
        // The words are told apart by position alone, so a last without a first would be taken for
        // the first.
        if (last && !first) throw BadRequest{"\"last\" needs \"first\""};
        if (first) words.push_back(*first);
        if (last) words.push_back(*last);
        return command(request, path, words, body.taken());
    }
    if (path == "/api/read") {
        const unsigned first = std::stoul(*body.number("first", true), nullptr, 16);
        const unsigned count =
            body.has("count") ? std::stoul(*body.number("count", true), nullptr, 16) : 1;
        // The text from number() is read in base 16, so a width of 16 comes from "10" or "0x10".
        const unsigned width =
            body.has("width") ? std::stoul(*body.number("width", true), nullptr, 16) : 8;
        if (width != 8 && width != 16) throw BadRequest{"\"width\" must be 8 or 16"};
        // Checked before the range below: with first and count both 0, first + count - 1 would
        // wrap around.
        if (count < 1 || count > kMaxReadCount)
            throw BadRequest{"\"count\" must be 1 to " + std::to_string(kMaxReadCount)};
        // The last register counts, not the one after it: from 0xfff0 a count of 16 ends at 0xffff
        // and is accepted, while 17 is refused.
        if (first > 0xFFFF || first + count - 1 > 0xFFFF)
            throw BadRequest{"the registers must lie within 0 to 0xffff"};
        std::vector<std::string> words = {"dump"};
        if (width == 16) words.push_back("-w");
        words.push_back(hex(first, 4));
        // dump takes the last register, not a count, so 16 registers from 0x10 are asked for as
        // 0x10 and 0x1f.
        words.push_back(hex(first + count - 1, 4));
        return command(request, path, words, body.taken());
    }
    if (path == "/api/map/read") {
        // Without a name the whole map is dumped, which needs a loaded map; with one, only that
        // entry is read.
        if (!body.has("name")) {
            if (!board_.map())
                throw BadRequest{"no register map loaded (start dravo gui --map FILE)"};
            return command(request, path, {"dump", "--map"}, body.taken());
        }
        const std::vector<std::string> words = {"get", body.mapName(board_)};
        return command(request, path, words, body.taken());
    }
    if (path == "/api/map/write") {
        const std::string name = body.mapName(board_);
        const std::vector<std::string> words = {"set", name, *body.number("value", true)};
        // The register is passed along too, so that command can read it back after the write. For
        // a field this is the register that holds it.
        return command(request, path, words, body.taken(), board_.map()->find(name).reg);
    }
    if ((path == "/api/watch" || path == "/api/watch/stop") && watch_ != nullptr)
        return watchRequest(request, path, body);
    if (path == "/api/quit") {
        // The watch is stopped before the board is shut down, so that it does not outlast the
        // board it reads.
        if (watch_ != nullptr) watch_->stop("the server stopped", true);
        board_.shutdown();
        board_.message("the page stopped the server");
        Response response = jsonResponse(request, http::status::ok, {{"ok", true}});
        // The connection is not kept open after this answer, because the server is about to end.
        response.keep_alive(false);
        if (onQuit) onQuit();
        return response;
    }
    return errorResponse(request, http::status::not_found, "no such request: POST " + path);
}

// Runs the words as a dravo command and builds the answer from its result. The pointer is null for
// everything but a map write, and only then is there something to read back.
Response Api::command(const Request& request, const std::string& path,
                      const std::vector<std::string>& words, const Json& taken,
                      const MapRegister* written) {
    const CommandResult result = board_.run(words);
    Json answer = result.object;
    // A write-only register cannot be checked this way, and a failed write has nothing to check.
    if (written != nullptr && written->access != Access::kWriteOnly && answer.value("ok", false))
        readBack(*written, answer);
    if (!result.implicitOpen.is_null()) answer["opened"] = result.implicitOpen;
    // Called after the read-back, so the listener gets the same complete answer as the page.
    if (onResult)
        onResult({{"event", "result"}, {"path", path}, {"request", taken}, {"response", answer}});
    // A close, or an open that found no board, ends the watch: it never
    // opens the board itself.
    if (watch_ != nullptr) {
        const std::string error = answer.value("error", std::string());
        watch_->checkBoard(path == "/api/close" || error.empty()
                               ? "the board was closed"
                               : "the board was closed: " + error);
    }
    // Only a usage error changes the HTTP status. A board failure is still 200, so the page has to
    // look at "ok" in the body.
    return jsonResponse(
        request, result.exitCode == kUsageError ? http::status::bad_request : http::status::ok,
        answer);
}

// A write that landed, read back: the value the register holds now, and a
// note where that is not the value written (a chip that ignored the write, a
// bit that clears itself). The write is still done, as it was; the page
// shows the value read.
void Api::readBack(const MapRegister& reg, Json& answer) {
    // Reads the whole register by name, even after a write to one field.
    const CommandResult back = board_.run({"get", reg.name});
    // A failed read-back leaves "ok" as the write set it and is reported under its own key.
    if (!back.object.value("ok", false) || !back.object.contains("values")) {
        answer["read_back_error"] = back.object.value("error", std::string("the read failed"));
        return;
    }
    const unsigned value = back.object["values"][0].get<unsigned>();
    // Where the answer has register_value, that is the whole register as written and is what the
    // read-back must be compared with. If a field write of 2 to bits 5:4 leaves 0x21 in the
    // register, comparing 2 with 0x21 would report a false difference.
    const unsigned wrote = answer.contains("register_value")
                               ? answer["register_value"].get<unsigned>()
                               : answer["values"][0].get<unsigned>();
    answer["read_back"] = value;
    if (wrote != value)
        answer["note"] = reg.name + " reads back " + valueHex(value, reg.word) +
                         " after the write of " + valueHex(wrote, reg.word);
}

Response Api::watchRequest(const Request& request, const std::string& path,
                           const RequestBody& body) {
    if (path == "/api/watch/stop") {
        // The client the request names is passed on, or null if it names none.
        watch_->stop("paused", true, body.taken().value("client", Json(nullptr)));
        return jsonResponse(request, http::status::ok, {{"ok", true}, {"watch", watch_->state()}});
    }
    WatchPlan plan = parseWatchRequest(body.whole(), board_.map().get());
    // An empty string means the watch has started. Any other text is the reason it did not, and is
    // answered with a conflict.
    const std::string refused = watch_->start(std::move(plan));
    if (!refused.empty()) return errorResponse(request, http::status::conflict, refused);
    return jsonResponse(request, http::status::ok, {{"ok", true}, {"watch", watch_->state()}});
}

}  // namespace dravo::gui
