// The gui's request handling under libFuzzer: an input is the bytes a
// client sends, parsed as the server parses them (the same limits) and, if
// they form a request, answered by the API on the simulated board, its
// events for the other tabs written out as the server writes them to each
// WebSocket. Besides the sanitizers it holds the server to its rules: a
// request the guard refuses, or one without the token, reaches nothing (no
// open, no exchange); a refused one is answered 400, 403 or 405; every JSON
// answer and every event is JSON; an event tells only what the server took
// from the body.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <boost/asio/buffer.hpp>
#include <boost/beast/http.hpp>

#include "api.h"
#include "request_body.h"
#include "sim/simulator.h"

namespace {

namespace http = boost::beast::http;
using namespace dravo;
using namespace dravo::gui;

// The token of the corpus' requests (their Authorization, their WebSocket
// subprotocol).
const char kToken[] = "00112233445566778899aabbccddeeff";

const char kMap[] =
    "CHIP_ID 0x00 byte ro\n"
    "CTRL 0x07 byte\n"
    "CTRL.ENABLE 0\n"
    "CTRL.MODE 5:4\n"
    "COMMAND 0x08 byte wo\n"
    "CONFIG 0x02 word\n"
    "CONFIG.ALERT 15\n";

// What an event's "request" may hold: the members the API takes.
bool onlyTakenMembers(const Json& request) {
    static const std::set<std::string> taken = {"name",  "value",  "first", "last",  "count",
                                                "width", "device", "hw",    "client"};
    if (!request.is_object()) return false;
    for (const auto& [key, value] : request.items()) {
        if (taken.count(key) == 0) return false;
        if (key == "client"
                ? !value.is_string() || value.get<std::string>().size() > kMaxClientLength
                : key != "name" && !value.is_number_integer() && !value.is_number_unsigned())
            return false;
    }
    return true;
}

[[noreturn]] void violation(const char* what, const Request& request, const Response& response) {
    std::fprintf(stderr, "\n*** dravo gui fuzz violation: %s\n%s %s -> %u\n", what,
                 std::string(request.method_string()).c_str(),
                 std::string(request.target()).c_str(), response.result_int());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    http::request_parser<http::string_body> parser;
    parser.body_limit(kMaxBodyBytes);
    parser.header_limit(64 * 1024);
    parser.eager(true);
    boost::beast::error_code error;
    std::size_t used = parser.put(boost::asio::buffer(data, size), error);
    (void)used;
    if (!error && !parser.is_done()) parser.put_eof(error);
    // What does not parse is answered 400 by the server, unread further.
    if (error || !parser.is_done()) return 0;
    const Request request = parser.release();

    static const MapSlot map =
        std::make_shared<const RegisterMap>(RegisterMap::parse(kMap, "fuzz.map"));
    sim::reset();
    sim::setRecording(true);
    Response response;
    bool refused = false;
    bool carriesToken = false;
    std::vector<std::string> events;
    {
        BoardService board(map);
        const RequestGuard guard("127.0.0.1", 8080, kToken);
        // The watch is started and stopped (its events told as the others);
        // its ticks, which need the server's loop, never run here.
        const auto tell = [&events](const Json& event) { events.push_back(jsonText(event)); };
        boost::asio::io_context io;
        WatchSampler watch(io, board, tell);
        Api api(board, guard, &watch);
        api.onResult = tell;
        refused = guard.check(request).has_value();
        carriesToken = guard.carriesToken(request);
        response = api.handle(request);
    }
    const bool reachedBoard = !sim::exchanges().empty() || !sim::createFileCalls().empty();
    if (refused) {
        if (reachedBoard) violation("a refused request reached the board", request, response);
        if (response.result() != http::status::forbidden &&
            response.result() != http::status::method_not_allowed &&
            response.result() != http::status::bad_request)
            violation("a refused request not answered 400, 403 or 405", request, response);
    }
    if (!carriesToken && (reachedBoard || !events.empty()))
        violation("a request without the token reached the board", request, response);
    for (const std::string& text : events) {
        const Json event = Json::parse(text, nullptr, false);
        if (event.is_discarded()) violation("an event that is not JSON", request, response);
        if (event.value("event", "") == "result" &&
            (!event.contains("request") || !onlyTakenMembers(event["request"])))
            violation("an event telling more than the server took", request, response);
    }
    const auto type = response.find(http::field::content_type);
    if (type != response.end() && type->value() == "application/json" &&
        Json::parse(response.body(), nullptr, false).is_discarded())
        violation("a JSON answer that is not JSON", request, response);
    return 0;
}
