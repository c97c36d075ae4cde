/*
 * Decides whether a request may go on, from its headers, method and target alone. check() applies
 * its rules in a fixed order and returns the first refusal: Host, method, Origin, then the token,
 * then the WebSocket subprotocol. Plain GETs of page files leave before the token is asked for, so
 * passing check() does not prove that a request carried it; the server calls carriesToken() for
 * that. The guard's members are set in the constructor and only read afterwards.
 */
#include "request_guard.h"

#include <algorithm>
#include <cctype>
#include <random>

#include <boost/beast/websocket.hpp>

#include "assets.h"

namespace dravo::gui {

namespace http = boost::beast::http;

namespace {

std::string trimmed(std::string text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.back())) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && blank(text[start])) ++start;
    return text.substr(start);
}

// Compares ASCII letters without regard to case. The cast to unsigned char is needed because
// tolower is undefined for other negative values.
bool sameLetters(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

const char kNoSession[] = "no session: open the address with the token that dravo gui printed";

}  // namespace

// Without a '?' find returns npos, and substr then keeps the whole target.
std::string pathOf(const std::string& target) { return target.substr(0, target.find('?')); }

// The list may be spread over several headers of the same name, which Beast keeps next to each
// other, so the walk stops at the first other name. "dravo-gui, dravo-token.ab" gives "dravo-gui"
// and "dravo-token.ab".
std::vector<std::string> offeredProtocols(const Request& request) {
    std::vector<std::string> offered;
    for (auto it = request.find(http::field::sec_websocket_protocol);
         it != request.end() && it->name() == http::field::sec_websocket_protocol; ++it) {
        const std::string header(it->value());
        std::size_t start = 0;
        // Ends because the last piece sets end to the header's size and start one past it. Empty
        // pieces, as after a trailing comma, are dropped below.
        while (start <= header.size()) {
            std::size_t end = header.find(',', start);
            if (end == std::string::npos) end = header.size();
            const std::string protocol = trimmed(header.substr(start, end - start));
            if (!protocol.empty()) offered.push_back(protocol);
            start = end + 1;
        }
    }
    return offered;
}

std::string randomToken() {
    std::random_device device;
    std::string token;
    // Eight rounds of 8 hex digits give 64 characters; the zero padding keeps that length fixed.
    for (int i = 0; i < 8; ++i) {
        char part[9];
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(device()));
        token += part;
    }
    return token;
}

// The loop runs over the whole of a and gathers differences instead of stopping at the first.
// Where b is shorter its first character stands in, and the length difference already noted keeps
// the result false. An empty b matches nothing, so an unset token cannot be met by an empty one.
bool sameSecret(const std::string& a, const std::string& b) {
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i < b.size() ? i : 0]);
    return difference == 0 && !b.empty();
}

RequestGuard::RequestGuard(std::string host, unsigned short port, std::string token)
    : host_(std::move(host)), port_(port), token_(std::move(token)) {
    const std::string suffix = ":" + std::to_string(port_);
    hosts_.push_back(host_ + suffix);
    if (host_ == "127.0.0.1" || host_ == "[::1]") hosts_.push_back("localhost" + suffix);
}

std::string RequestGuard::address() const {
    return "http://" + host_ + ":" + std::to_string(port_) + "/?token=" + token_;
}

bool RequestGuard::hostAllowed(const std::string& host) const {
    for (const std::string& allowed : hosts_)
        if (host == allowed) return true;
    return false;
}

bool RequestGuard::carriesToken(const Request& request) const {
    if (boost::beast::websocket::is_upgrade(request)) {
        const std::string prefix = kTokenProtocol;
        // rfind with position 0 tests only the start of the protocol, and what follows the prefix
        // is compared with the token.
        for (const std::string& protocol : offeredProtocols(request))
            if (protocol.rfind(prefix, 0) == 0 &&
                sameSecret(protocol.substr(prefix.size()), token_))
                return true;
        return false;
    }
    // "Bearer TOKEN", the scheme in any case (RFC 7235); one such header.
    if (request.count(http::field::authorization) != 1) return false;
    const std::string value(request[http::field::authorization]);
    const std::string scheme = "Bearer ";
    // The strict size test refuses a scheme with nothing after it.
    return value.size() > scheme.size() && sameLetters(value.substr(0, scheme.size()), scheme) &&
           sameSecret(value.substr(scheme.size()), token_);
}

std::optional<Refusal> RequestGuard::check(const Request& request) const {
    // A missing or repeated Host is refused as well. This comes first because the Origin rule
    // below relies on the Host value.
    if (request.count(http::field::host) != 1 ||
        !hostAllowed(std::string(request[http::field::host])))
        return Refusal{http::status::forbidden,
                       "the Host header must name this server (" + hosts_.front() + ")"};
    const http::verb method = request.method();
    if (method != http::verb::get && method != http::verb::post)
        return Refusal{http::status::method_not_allowed, "only GET and POST are served"};
    const bool upgrade = boost::beast::websocket::is_upgrade(request);
    if (method == http::verb::post || upgrade) {
        // The origin must match the Host this request used, not just one of the accepted ones: a
        // page opened as localhost must also send its requests to localhost.
        const auto origin = request.find(http::field::origin);
        if (origin == request.end() || request.count(http::field::origin) != 1 ||
            origin->value() != "http://" + std::string(request[http::field::host]))
            return Refusal{http::status::forbidden,
                           "a request that changes the board must come from this server's page "
                           "(Origin header)"};
    }
    const std::string path = pathOf(std::string(request.target()));
    // An upgrade is excluded, so a handshake for the path of a page file still needs the token.
    if (method == http::verb::get && !upgrade && pageFile(path) != nullptr) return std::nullopt;
    if (!carriesToken(request)) return Refusal{http::status::forbidden, kNoSession};
    if (upgrade) {
        const std::vector<std::string> offered = offeredProtocols(request);
        // The server's handshake answer names this subprotocol, and a browser fails a connection
        // that is answered with one it did not offer.
        if (std::find(offered.begin(), offered.end(), kEventsProtocol) == offered.end())
            return Refusal{
                http::status::bad_request,
                std::string("the WebSocket must offer the subprotocol ") + kEventsProtocol};
    }
    return std::nullopt;
}

}  // namespace dravo::gui
