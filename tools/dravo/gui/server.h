// The web server of dravo gui: Boost.Beast over Boost.Asio on one thread,
// so requests are answered one at a time and the board sees one library
// call at a time, each exchange whole. At most kMaxConnections connections
// (HTTP and WebSocket together); a WebSocket tells every tab of each
// command's result, so tabs show what another did.
#pragma once

#include <memory>
#include <string>

#include "api.h"

namespace dravo::gui {

constexpr std::size_t kMaxConnections = 16;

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
