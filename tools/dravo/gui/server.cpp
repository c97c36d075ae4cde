#include "server.h"

#include <csignal>
#include <list>
#include <set>
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

namespace dravo::gui {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// A connection of the user's that sends nothing for this long is dropped.
constexpr std::chrono::seconds kIdleTimeout(30);

std::string tooManyConnections() {
    return "too many connections (at most " + std::to_string(kMaxConnections) + ")";
}

class Connections;
class HttpSession;

// One of the kMaxConnections places of the user's connections, held while
// the connection lives and handed on from an HTTP connection to the
// WebSocket it becomes.
class Place {
public:
    explicit Place(std::size_t& held) : held_(&held) { ++held; }
    Place(Place&& other) noexcept : held_(std::exchange(other.held_, nullptr)) {}
    Place& operator=(Place&& other) noexcept {
        std::swap(held_, other.held_);
        return *this;
    }
    ~Place() {
        if (held_ != nullptr) --*held_;
    }

private:
    std::size_t* held_;
};

class WebSocketSession : public std::enable_shared_from_this<WebSocketSession> {
public:
    // Without a place, the handshake is answered and the WebSocket closed
    // at once (1013, too many connections).
    WebSocketSession(tcp::socket socket, Connections& connections, std::optional<Place> place);
    ~WebSocketSession();
    void start(Request request);
    void send(std::shared_ptr<const std::string> text);
    void close();

private:
    void read();
    void writeNext();

    websocket::stream<beast::tcp_stream> stream_;
    Connections& connections_;
    std::optional<Place> place_;
    beast::flat_buffer buffer_;
    // The front is the message being written and stays until its write completes; the ones behind
    // it wait, because a stream takes one write at a time.
    std::vector<std::shared_ptr<const std::string>> queue_;
    bool open_ = false;
};

// The live connections: the places of the user's, the pool of those that
// have not carried the token yet (oldest first), the WebSockets to tell.
class Connections {
public:
    std::size_t placesHeld = 0;
    std::list<HttpSession*> waiting;
    // Plain pointers that own nothing: a session enters after its handshake, and its destructor
    // takes it out at the latest.
    std::set<WebSocketSession*> sockets;

    std::optional<Place> takePlace() {
        if (placesHeld >= kMaxConnections) return std::nullopt;
        return Place(placesHeld);
    }

    void broadcast(const Json& event) {
        auto text = std::make_shared<const std::string>(jsonText(event));
        for (WebSocketSession* socket : sockets) socket->send(text);
    }
};

WebSocketSession::WebSocketSession(tcp::socket socket, Connections& connections,
                                   std::optional<Place> place)
    : stream_(std::move(socket)), connections_(connections), place_(std::move(place)) {}

WebSocketSession::~WebSocketSession() { connections_.sockets.erase(this); }

void WebSocketSession::start(Request request) {
    stream_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    stream_.read_message_max(64 * 1024);
    stream_.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
        response.set(http::field::sec_websocket_protocol, kEventsProtocol);
    }));
    auto self = shared_from_this();
    auto held = std::make_shared<Request>(std::move(request));
    stream_.async_accept(*held, [self, held](beast::error_code error) {
        if (error) return;
        if (!self->place_) {
            self->stream_.async_close(
                websocket::close_reason(websocket::close_code::try_again_later,
                                        tooManyConnections()),
                [self](beast::error_code) {});
            return;
        }
        self->open_ = true;
        self->connections_.sockets.insert(self.get());
        self->read();
    });
}

void WebSocketSession::read() {
    // The page sends nothing that matters; reading notices a close.
    stream_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, std::size_t) {
        if (error) {
            self->connections_.sockets.erase(self.get());
            return;
        }
        self->buffer_.consume(self->buffer_.size());
        self->read();
    });
}

void WebSocketSession::send(std::shared_ptr<const std::string> text) {
    // A tab that stopped reading is dropped rather than queued without end.
    if (queue_.size() > 256) {
        close();
        return;
    }
    queue_.push_back(std::move(text));
    // A size of one means no write was under way; otherwise the running write's handler goes on to
    // this message.
    if (queue_.size() == 1) writeNext();
}

void WebSocketSession::writeNext() {
    stream_.text(true);
    // The buffer points into the string, not the queue, so a push_back that moves the queue's
    // pointers leaves it valid.
    stream_.async_write(asio::buffer(*queue_.front()),
                        [self = shared_from_this()](beast::error_code error, std::size_t) {
                            if (error) {
                                self->queue_.clear();
                                return;
                            }
                            self->queue_.erase(self->queue_.begin());
                            if (!self->queue_.empty()) self->writeNext();
                        });
}

void WebSocketSession::close() {
    connections_.sockets.erase(this);
    if (!open_) return;
    // Cleared first, so that a second close() starts no second closing handshake.
    open_ = false;
    stream_.async_close(websocket::close_code::going_away,
                        [self = shared_from_this()](beast::error_code) {});
}

// An HTTP connection. Until it carries a request with the token it waits
// in the pool of such connections, with kAuthenticationTimeout from its
// start to do so, and may be dropped for a newer one; from then on it holds
// one of the user's places.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(tcp::socket socket, Api& api, Connections& connections)
        : stream_(std::move(socket)),
          api_(api),
          connections_(connections),
          deadline_(std::chrono::steady_clock::now() + kAuthenticationTimeout),
          waitingAt_(connections.waiting.insert(connections.waiting.end(), this)) {}
    ~HttpSession() { leaveWaiting(); }

    void read() {
        parser_.emplace();
        parser_->body_limit(kMaxBodyBytes);
        parser_->header_limit(64 * 1024);
        if (place_)
            stream_.expires_after(kIdleTimeout);
        else
            stream_.expires_at(deadline_);
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code error, std::size_t) {
                             self->onRead(error);
                         });
    }

    // Dropped from the pool for a newer connection.
    void drop() {
        leaveWaiting();
        stream_.close();
    }

private:
    void leaveWaiting() {
        if (!waiting_) return;
        waiting_ = false;
        connections_.waiting.erase(waitingAt_);
    }

    void onRead(beast::error_code error) {
        if (error == http::error::end_of_stream || error == beast::error::timeout ||
            error == asio::error::connection_reset || error == asio::error::operation_aborted)
            return close();
        if (error) {
            // A request that cannot be parsed: a JSON error, then the end.
            Request bare;
            bare.version(11);
            const bool tooLarge = error == http::error::body_limit;
            Response response = errorResponse(
                bare, tooLarge ? http::status::payload_too_large : http::status::bad_request,
                tooLarge ? "the request body is larger than 1 MiB"
                         : "malformed request: " + error.message());
            response.keep_alive(false);
            return send(std::move(response));
        }
        Request request = parser_->release();
        const std::optional<Refusal> refusal = api_.guard().check(request);
        const bool events = websocket::is_upgrade(request) && request.target() == "/api/events";
        if (!refusal && !place_ && api_.guard().carriesToken(request)) {
            place_ = connections_.takePlace();
            if (place_) {
                leaveWaiting();
                stream_.expires_after(kIdleTimeout);
            } else if (!events) {
                Response response =
                    errorResponse(request, http::status::service_unavailable, tooManyConnections());
                response.keep_alive(false);
                return send(std::move(response));
            }
        }
        if (events) {
            if (refusal) {
                Response response = errorResponse(request, refusal->status, refusal->message);
                response.keep_alive(false);
                return send(std::move(response));
            }
            stream_.expires_never();
            std::make_shared<WebSocketSession>(stream_.release_socket(), connections_,
                                               std::move(place_))
                ->start(std::move(request));
            return;
        }
        send(api_.handle(request));
    }

    void send(Response response) {
        auto held = std::make_shared<Response>(std::move(response));
        http::async_write(stream_, *held,
                          [self = shared_from_this(), held](beast::error_code error, std::size_t) {
                              if (error || !held->keep_alive()) return self->close();
                              self->read();
                          });
    }

    // The answer is sent; what the client still sends (the rest of a body
    // refused as too large) is read and dropped for a moment, so that the
    // client reads the answer instead of a reset connection.
    void close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        // One deadline for the whole drain: reads that keep succeeding do not extend it, and its
        // error ends the chain and frees the session.
        stream_.expires_after(std::chrono::seconds(2));
        drain();
    }

    void drain() {
        stream_.async_read_some(asio::buffer(drained_),
                                [self = shared_from_this()](beast::error_code error, std::size_t) {
                                    if (!error) self->drain();
                                });
    }

    beast::tcp_stream stream_;
    Api& api_;
    Connections& connections_;
    const std::chrono::steady_clock::time_point deadline_;
    std::list<HttpSession*>::iterator waitingAt_;
    bool waiting_ = true;
    std::optional<Place> place_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    char drained_[4096];
};

}  // namespace

struct Server::Impl {
    Impl(BoardService& board, const std::string& address, unsigned short port)
        : board(board), address(address), requestedPort(port), acceptor(io), signals(io) {}

    void accept() {
        acceptor.async_accept([this](beast::error_code error, tcp::socket socket) {
            if (!acceptor.is_open()) return;
            if (!error) {
                if (connections.waiting.size() >= kMaxWaitingConnections)
                    connections.waiting.front()->drop();
                std::make_shared<HttpSession>(std::move(socket), *api, connections)->read();
            }
            accept();
        });
    }

    void stop() {
        beast::error_code ignored;
        acceptor.close(ignored);
        signals.cancel(ignored);
        connections.broadcast({{"event", "stopped"}});
        io.stop();
    }

    // Before io: the sessions its pending handlers hold leave these lists
    // when the io_context destroys them.
    Connections connections;
    BoardService& board;
    std::string address;
    unsigned short requestedPort;
    asio::io_context io{1};
    tcp::acceptor acceptor;
    asio::signal_set signals;
    asio::steady_timer quitTimer{io};
    std::unique_ptr<RequestGuard> guard;
    std::unique_ptr<WatchSampler> watch;
    std::unique_ptr<Api> api;
};

Server::Server(BoardService& board, const std::string& address, unsigned short port)
    : impl_(std::make_unique<Impl>(board, address, port)) {}

Server::~Server() = default;

std::string Server::listen() {
    beast::error_code error;
    const asio::ip::address ip = asio::ip::make_address(impl_->address, error);
    if (error) return error.message();
    const tcp::endpoint endpoint(ip, impl_->requestedPort);
    tcp::acceptor& acceptor = impl_->acceptor;
    // Another server on the port is refused, not shared: no reuse option.
    acceptor.open(endpoint.protocol(), error);
    if (!error) acceptor.bind(endpoint, error);
    if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error) {
        beast::error_code ignored;
        acceptor.close(ignored);
        return error.message();
    }
    const std::string host = ip.is_v6() ? "[" + ip.to_string() + "]" : ip.to_string();
    // From now on Ctrl-C and SIGTERM stop the server, also before run():
    // the address is printed before it runs.
    impl_->signals.add(SIGINT);
    impl_->signals.add(SIGTERM);
    impl_->guard = std::make_unique<RequestGuard>(host, port(), randomToken());
    Impl* impl = impl_.get();
    impl_->watch = std::make_unique<WatchSampler>(
        impl_->io, impl_->board, [impl](const Json& event) { impl->connections.broadcast(event); });
    impl_->api = std::make_unique<Api>(impl_->board, *impl_->guard, impl_->watch.get());
    impl_->api->onResult = [impl](const Json& event) { impl->connections.broadcast(event); };
    // The answer to the quit request is written before the server stops.
    impl_->api->onQuit = [impl] {
        impl->quitTimer.expires_after(std::chrono::milliseconds(200));
        impl->quitTimer.async_wait([impl](beast::error_code) { impl->stop(); });
    };
    return "";
}

// Needs a successful listen(): local_endpoint() throws on an acceptor that is not open.
unsigned short Server::port() const { return impl_->acceptor.local_endpoint().port(); }

const RequestGuard& Server::guard() const { return *impl_->guard; }

bool Server::loopback() const { return impl_->acceptor.local_endpoint().address().is_loopback(); }

// Only numeric text parses, so "localhost" gives false. RequestGuard compares Host with one
// address, which a wildcard could not supply.
bool Server::oneAddress(const std::string& address) {
    beast::error_code error;
    const asio::ip::address ip = asio::ip::make_address(address, error);
    return !error && !ip.is_unspecified() && !ip.is_multicast();
}

void Server::run() {
    Impl* impl = impl_.get();
    // A signal that arrived since listen() is kept by the set and delivered to this wait. A
    // cancelled wait carries an error, so stop() does not run again through it.
    impl->signals.async_wait([impl](beast::error_code error, int) {
        if (!error) impl->stop();
    });
    impl->accept();
    impl->io.run();
}

void Server::stop() { impl_->stop(); }

}  // namespace dravo::gui
