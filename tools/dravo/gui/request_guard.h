// The rules every request to the server must pass before anything else
// looks at it, as for any local web server that drives hardware:
//   - the Host header names the listening address and port (a page of some
//     other site whose name was rebound to 127.0.0.1 sends its own name);
//   - the session cookie (its name carries the port, as cookies are shared
//     by every port of a host) holds the token, or the request is the
//     token's own exchange for that cookie;
//   - requests that change state and WebSocket handshakes carry an Origin
//     of this server (a form or script of another page cannot pass);
//   - only GET and POST exist; there are no CORS headers to relax any of it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <boost/beast/http.hpp>

namespace dravo::gui {

using Request = boost::beast::http::request<boost::beast::http::string_body>;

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
    std::string cookieName() const;
    // "dravo_gui_PORT=TOKEN; HttpOnly; SameSite=Strict; Path=/"
    std::string setCookie() const;
    // The address to open: http://HOST:PORT/?token=TOKEN
    std::string address() const;

    // Why the request is refused; nullopt when it may go on.
    std::optional<Refusal> check(const Request& request) const;
    // A GET / whose query holds the right token: answered with the cookie.
    bool isTokenExchange(const Request& request) const;

private:
    bool hostAllowed(const std::string& host) const;
    bool hasSessionCookie(const Request& request) const;

    std::string host_;
    unsigned short port_;
    std::string token_;
    std::vector<std::string> hosts_;  // the Host values accepted
};

// The path of a request target, without its query.
std::string pathOf(const std::string& target);

// A fresh random token of 256 bits, in hex.
std::string randomToken();

// Equal strings, in a time that does not tell how much of them matched.
bool sameSecret(const std::string& a, const std::string& b);

}  // namespace dravo::gui
