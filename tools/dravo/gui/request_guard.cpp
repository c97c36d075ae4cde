#include "request_guard.h"

#include <random>

#include <boost/beast/websocket.hpp>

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

// The value of the query parameter name of a target "/path?a=1&b=2".
std::optional<std::string> queryValue(const std::string& target, const std::string& name) {
    const std::size_t mark = target.find('?');
    if (mark == std::string::npos) return std::nullopt;
    std::size_t start = mark + 1;
    while (start <= target.size()) {
        std::size_t end = target.find('&', start);
        if (end == std::string::npos) end = target.size();
        const std::string pair = target.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        if (equals != std::string::npos && pair.substr(0, equals) == name)
            return pair.substr(equals + 1);
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace

std::string pathOf(const std::string& target) { return target.substr(0, target.find('?')); }

std::string randomToken() {
    std::random_device device;
    std::string token;
    for (int i = 0; i < 8; ++i) {
        char part[9];
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(device()));
        token += part;
    }
    return token;
}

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

std::string RequestGuard::cookieName() const { return "dravo_gui_" + std::to_string(port_); }

std::string RequestGuard::setCookie() const {
    return cookieName() + "=" + token_ + "; HttpOnly; SameSite=Strict; Path=/";
}

std::string RequestGuard::address() const {
    return "http://" + host_ + ":" + std::to_string(port_) + "/?token=" + token_;
}

bool RequestGuard::hostAllowed(const std::string& host) const {
    for (const std::string& allowed : hosts_)
        if (host == allowed) return true;
    return false;
}

bool RequestGuard::hasSessionCookie(const Request& request) const {
    const std::string name = cookieName();
    for (auto it = request.find(http::field::cookie);
         it != request.end() && it->name() == http::field::cookie; ++it) {
        const std::string header(it->value());
        std::size_t start = 0;
        while (start <= header.size()) {
            std::size_t end = header.find(';', start);
            if (end == std::string::npos) end = header.size();
            const std::string pair = trimmed(header.substr(start, end - start));
            const std::size_t equals = pair.find('=');
            if (equals != std::string::npos && pair.substr(0, equals) == name &&
                sameSecret(pair.substr(equals + 1), token_))
                return true;
            start = end + 1;
        }
    }
    return false;
}

bool RequestGuard::isTokenExchange(const Request& request) const {
    if (request.method() != http::verb::get) return false;
    const std::string target(request.target());
    if (pathOf(target) != "/") return false;
    const std::optional<std::string> given = queryValue(target, "token");
    return given && sameSecret(*given, token_);
}

std::optional<Refusal> RequestGuard::check(const Request& request) const {
    if (request.count(http::field::host) != 1 ||
        !hostAllowed(std::string(request[http::field::host])))
        return Refusal{http::status::forbidden,
                       "the Host header must name this server (" + hosts_.front() + ")"};
    const http::verb method = request.method();
    if (method != http::verb::get && method != http::verb::post)
        return Refusal{http::status::method_not_allowed, "only GET and POST are served"};
    const bool upgrade = boost::beast::websocket::is_upgrade(request);
    if (method == http::verb::post || upgrade) {
        const auto origin = request.find(http::field::origin);
        if (origin == request.end() || request.count(http::field::origin) != 1 ||
            origin->value() != "http://" + std::string(request[http::field::host]))
            return Refusal{http::status::forbidden,
                           "a request that changes the board must come from this server's page "
                           "(Origin header)"};
    }
    if (!hasSessionCookie(request) && !isTokenExchange(request))
        return Refusal{http::status::forbidden,
                       "no session: open the address with the token that dravo gui printed"};
    return std::nullopt;
}

}  // namespace dravo::gui
