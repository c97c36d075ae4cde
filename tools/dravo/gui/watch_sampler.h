// The Watch view's sampling, done by the server: one timer on the server's
// io_context reads the watched registers once a tick (one read per register,
// whatever number of its fields are watched) and tells every tab the values
// as a "sample" event. Requests and ticks run on the one thread, so a round
// of reads never splits an exchange of a request, nor one of its own.
//
// One watch per server, as the board is one: a start while one runs is
// refused. The watch never opens the board: when the board is closed (by any
// tab's request, or found closed at a tick) it stops, and every tab is told
// why in a "watch" event.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "board_service.h"
#include "request_body.h"

namespace dravo::gui {

// The intervals a watch takes, in milliseconds; others are refused.
constexpr unsigned kFastestWatchInterval = 20;
constexpr unsigned kSlowestWatchInterval = 3600 * 1000;
// Items one watch may plot.
constexpr std::size_t kMaxWatchItems = 64;

// A watch the page asked for, checked against the map.
struct WatchPlan {
    struct Item {
        Json asked;        // {"name": N} or {"register": R, "width": W}, as the tabs show it
        std::size_t read;  // which of the reads gives its value
        std::optional<MapField> field;  // the part of the register plotted
    };
    struct Read {
        std::uint16_t address;
        bool wide;
    };
    std::vector<Item> items;
    std::vector<Read> reads;  // each register once
    std::chrono::milliseconds interval{0};
};

// The body of POST /api/watch as a plan: {"items": [...], "interval": MS}.
// Throws BadRequest with the reason when it cannot be watched.
WatchPlan parseWatchRequest(const Json& body, const RegisterMap* map);

class WatchSampler {
public:
    // tell: sends an event to every tab.
    WatchSampler(boost::asio::io_context& io, BoardService& board,
                 std::function<void(const Json&)> tell);

    // Starts sampling at once; "" when it started, else why not (a watch
    // running already, no board open).
    std::string start(WatchPlan plan);
    // Stops a running watch; every tab is told the reason. ok: stopped as
    // asked, not by a failure. client: the tab that asked, if one did.
    void stop(const std::string& reason, bool ok, const Json& client = nullptr);
    // Stops the watch if the board is no longer open, after a command.
    void checkBoard(const std::string& why);
    bool running() const { return running_; }
    // {"watch": id, "running": ..., "items": [...], "interval": ms, "rounds": n}
    Json state() const;

private:
    // {"event": "watch", ...state()}: what every tab is told at a start or stop.
    Json watchEvent() const;
    void scheduleNext();
    void tick();
    // One read of each register: the sample event of the round.
    Json readRound();
    // Rounds a second over the last rounds; null before the second.
    Json rate() const;

    boost::asio::steady_timer timer_;
    BoardService& board_;
    std::function<void(const Json&)> tell_;
    WatchPlan plan_;
    bool running_ = false;
    std::uint64_t id_ = 0;
    std::uint64_t rounds_ = 0;
    std::string description_;  // "GAIN CTRL.MODE every 20 ms"
    std::chrono::steady_clock::time_point due_;
    // The starts of the last rounds, for the rate achieved.
    std::deque<std::chrono::steady_clock::time_point> starts_;
    // The last round that started a whole interval or more late.
    std::optional<std::uint64_t> lastLateRound_;
};

}  // namespace dravo::gui
