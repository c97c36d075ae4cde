// The rules every request to the server must pass before anything else
// looks at it, as for any local web server that drives hardware:
//   - the Host header names the listening address and port (a page of some
//     other site whose name was rebound to 127.0.0.1 sends its own name);
//   - only GET and POST exist; there are no CORS headers to relax any of it;
//   - requests that change state and WebSocket handshakes carry an Origin
//     of this server (a form or script of another page cannot pass);
//   - the page's own files, which hold nothing secret, are served to any
//     request that passes these; everything else needs the token: an HTTP
//     request carries "Authorization: Bearer TOKEN", a WebSocket handshake
//     (whose headers a browser's script cannot set) offers the subprotocols
//     "dravo-gui" and "dravo-token.TOKEN". Never a cookie: a browser sends
//     the cookies of a host to every port of it, so to every other local
//     server the user visits.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <boost/beast/http.hpp>

namespace dravo::gui {

using Request = boost::beast::http::request<boost::beast::http::string_body>;

// The WebSocket subprotocol the server answers with; the token comes as
// another, kTokenProtocol followed by the token.
constexpr char kEventsProtocol[] = "dravo-gui";
constexpr char kTokenProtocol[] = "dravo-token.";

struct Refusal {
    boost::beast::http::status status;
    std::string message;
};

class RequestGuard {
public:
    // host: the listening address as a Host header names it ("127.0.0.1",
    // "[::1]"); token: the secret of the printed address.
    RequestGuard(std::string host, unsigned short port, std::string token);

    const std::string& token() const { return token_; }
    // The address to open: http://HOST:PORT/?token=TOKEN (the page takes
    // the token from there).
    std::string address() const;

    // Why the request is refused; nullopt when it may go on.
    std::optional<Refusal> check(const Request& request) const;
    // The request carries the token: as its Authorization, or for a
    // WebSocket handshake as its subprotocol.
    bool carriesToken(const Request& request) const;

private:
    bool hostAllowed(const std::string& host) const;

    std::string host_;
    unsigned short port_;
    std::string token_;
    std::vector<std::string> hosts_;  // the Host values accepted
};

// The path of a request target, without its query.
std::string pathOf(const std::string& target);

// The WebSocket subprotocols a handshake offers, in order.
std::vector<std::string> offeredProtocols(const Request& request);

// A fresh random token of 256 bits, in hex.
std::string randomToken();

// Equal strings, in a time that does not tell how much of them matched.
bool sameSecret(const std::string& a, const std::string& b);

}  // namespace dravo::gui
