// The web server of dravo gui: Boost.Beast over Boost.Asio on one thread,
// so requests are answered one at a time and the board sees one library
// call at a time, each exchange whole. A WebSocket tells every tab of each
// command's result, so tabs show what another did.
//
// The user's connections, those that carried a request with the token, have
// kMaxConnections places (HTTP and WebSocket together); over that, a request
// is answered 503 and a WebSocket closed at once with 1013. A connection
// that has not carried the token yet (one that fetched only the page's
// files, or nothing) waits in a pool of its own: at most
// kMaxWaitingConnections, the oldest dropped for a new one, each closed
// kAuthenticationTimeout after it began. So connections without the token,
// idle or slow, never take the user's places.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "api.h"

namespace dravo::gui {

constexpr std::size_t kMaxConnections = 16;
constexpr std::size_t kMaxWaitingConnections = 32;
constexpr std::chrono::seconds kAuthenticationTimeout(2);

class Server {
public:
    Server(BoardService& board, const std::string& address, unsigned short port);
    ~Server();

    // Starts listening; why it cannot, or "" when it does.
    std::string listen();
    unsigned short port() const;
    // The address listened on is a loopback address (127.0.0.0/8, ::1).
    bool loopback() const;
    // A single address to listen on: an IP address, not 0.0.0.0 or ::.
    static bool oneAddress(const std::string& address);
    const RequestGuard& guard() const;
    // Serves until stop(), SIGINT, SIGTERM or the page's quit.
    void run();
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace dravo::gui
