// The gui's request handling under libFuzzer: an input is the bytes a
// client sends, parsed as the server parses them (the same limits) and, if
// they form a request, answered by the API on the simulated board. Besides
// the sanitizers it holds the server to its rules: a request the guard
// refuses reaches nothing (no open, no exchange) and is answered 403 or
// 405; every JSON answer is JSON.
#include <cstdio>
#include <cstdlib>

#include <boost/asio/buffer.hpp>
#include <boost/beast/http.hpp>

#include "api.h"
#include "sim/simulator.h"

namespace {

namespace http = boost::beast::http;
using namespace dravo;
using namespace dravo::gui;

// The token of the corpus' requests (their cookie, their ?token=).
const char kToken[] = "00112233445566778899aabbccddeeff";

const char kMap[] =
    "CHIP_ID 0x00 byte ro\n"
    "CTRL 0x07 byte\n"
    "CTRL.ENABLE 0\n"
    "CTRL.MODE 5:4\n"
    "COMMAND 0x08 byte wo\n"
    "CONFIG 0x02 word\n"
    "CONFIG.ALERT 15\n";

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
    {
        BoardService board(map);
        const RequestGuard guard("127.0.0.1", 8080, kToken);
        // The watch is started and stopped; its ticks, which need the
        // server's loop, never run here.
        boost::asio::io_context io;
        WatchSampler watch(io, board, nullptr);
        Api api(board, guard, &watch);
        refused = guard.check(request).has_value();
        response = api.handle(request);
    }
    if (refused) {
        if (!sim::exchanges().empty() || !sim::createFileCalls().empty())
            violation("a refused request reached the board", request, response);
        if (response.result() != http::status::forbidden &&
            response.result() != http::status::method_not_allowed)
            violation("a refused request not answered 403 or 405", request, response);
    }
    const auto type = response.find(http::field::content_type);
    if (type != response.end() && type->value() == "application/json" &&
        Json::parse(response.body(), nullptr, false).is_discarded())
        violation("a JSON answer that is not JSON", request, response);
    return 0;
}
