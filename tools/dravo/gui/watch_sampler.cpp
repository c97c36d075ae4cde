/*
 * Turns a watch request into a plan of distinct register reads, then runs that plan on a timer and
 * sends each round's values to the tabs. parseWatchRequest() does the checking and sets the
 * indexes by which a round finds each item's reading. After start(), control circles between
 * scheduleNext() and tick(): a tick reads, tells the tabs and arms the timer for the next due
 * time. stop() ends the circle by clearing running_ and cancelling the timer, and id_, raised at
 * each start, lets a leftover timer handler see that its watch is over. There are no locks, so
 * calls must come from the thread that runs the io_context.
 */
#include "watch_sampler.h"

#include <cmath>

#include "cli/command.h"

namespace dravo::gui {

namespace {

// The rate a sample reports is taken over this many rounds.
constexpr std::size_t kRateRounds = 25;

std::chrono::milliseconds parseInterval(const Json& body) {
    const std::string range = "\"interval\" must be " + std::to_string(kFastestWatchInterval) +
                              " to " + std::to_string(kSlowestWatchInterval) + " ms (" +
                              std::to_string(kFastestWatchInterval) + " ms is the fastest)";
    if (!body.contains("interval")) throw BadRequest{"missing \"interval\": " + range};
    const Json& value = body["interval"];
    // Tests the JSON type, not the value: 20.0 is a floating-point number and is refused although
    // it is whole.
    if (!value.is_number_integer() && !value.is_number_unsigned())
        throw BadRequest{range + ", a whole number"};
    // Signed and wide, so the limits are converted to long long in the comparison and -5 stays
    // below 20 instead of turning into a huge unsigned number.
    const long long ms = value.get<long long>();
    if (ms < kFastestWatchInterval || ms > kSlowestWatchInterval)
        throw BadRequest{range + ": " + std::to_string(ms) + " is not"};
    return std::chrono::milliseconds(ms);
}

// One item of the request: the register it reads and the field it plots.
struct Asked {
    Json shown;
    WatchPlan::Read read;
    std::optional<MapField> field;
};

// Resolves one item to an address and width, plus a field when the name is a field's. "name" wins
// if an item carries both forms.
Asked parseItem(const Json& item, const RegisterMap* map) {
    if (!item.is_object())
        throw BadRequest{"each item must be {\"name\": N} or {\"register\": R, \"width\": W}"};
    Asked asked;
    if (item.contains("name")) {
        if (!item["name"].is_string())
            throw BadRequest{"an item's \"name\" must be a register or field of the map"};
        const std::string name = item["name"].get<std::string>();
        const MapLookup found = findInMap(map, name);
        asked.shown = {{"name", name}};
        asked.read = {found.reg->address, found.reg->word};
        if (found.field != nullptr) asked.field = *found.field;
    } else if (item.contains("register")) {
        const unsigned address = wholeNumber(item["register"], "an item's \"register\"");
        const unsigned width =
            item.contains("width") ? wholeNumber(item["width"], "an item's \"width\"") : 8;
        // Checked before the cast to 16 bits, which would turn 0x10010 into register 0x0010.
        if (address > 0xFFFF) throw BadRequest{"an item's \"register\" must be 0 to 0xffff"};
        if (width != 8 && width != 16) throw BadRequest{"an item's \"width\" must be 8 or 16"};
        asked.shown = {{"register", address}, {"width", width}};
        asked.read = {static_cast<std::uint16_t>(address), width == 16};
    } else {
        throw BadRequest{"each item needs \"name\" or \"register\""};
    }
    // Looked up again by address and width, so a write-only register is refused also when it is
    // asked for by number. Without a map there is nothing to check against.
    const MapRegister* reg =
        map != nullptr ? map->at(asked.read.address, asked.read.wide) : nullptr;
    if (reg != nullptr && reg->access == Access::kWriteOnly)
        throw BadRequest{"register " + reg->name +
                         " is write-only in the map: it cannot be watched"};
    return asked;
}

// Relies on the shape parseItem() builds: an item without "name" has both "register" and "width".
std::string itemText(const Json& shown) {
    if (shown.contains("name")) return shown["name"].get<std::string>();
    return hex(shown["register"].get<unsigned>(), 4) +
           (shown["width"].get<unsigned>() == 16 ? " (word)" : "");
}

// Wall-clock time, for the stamp on a sample only. Pacing and rate use the steady clock, which a
// change of the system time does not move.
std::int64_t epochMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

WatchPlan parseWatchRequest(const Json& body, const RegisterMap* map) {
    if (!body.contains("items") || !body["items"].is_array() || body["items"].empty())
        throw BadRequest{"\"items\" must list what to watch: [{\"name\": \"CTRL\"}, ...]"};
    if (body["items"].size() > kMaxWatchItems)
        throw BadRequest{"at most " + std::to_string(kMaxWatchItems) + " items a watch"};
    WatchPlan plan;
    plan.interval = parseInterval(body);
    for (const Json& item : body["items"]) {
        Asked asked = parseItem(item, map);
        // Finds an equal read already planned, or ends at size() to add one. Byte items 0x10,
        // 0x11, 0x10 give two reads and the indexes 0, 1, 0. The same address as byte and as word
        // counts as two reads.
        std::size_t read = 0;
        while (read < plan.reads.size() && (plan.reads[read].address != asked.read.address ||
                                            plan.reads[read].wide != asked.read.wide))
            ++read;
        if (read == plan.reads.size()) plan.reads.push_back(asked.read);
        plan.items.push_back({std::move(asked.shown), read, asked.field});
    }
    return plan;
}

WatchSampler::WatchSampler(boost::asio::io_context& io, BoardService& board,
                           std::function<void(const Json&)> tell)
    : timer_(io), board_(board), tell_(std::move(tell)) {}

// Both refusals come before any change of state, so a refused start leaves the running watch and
// its plan as they were.
std::string WatchSampler::start(WatchPlan plan) {
    if (running_)
        return "a watch is running already (" + description_ + "): pause it first, from any tab";
    if (!board_.isOpen()) return "no board open: open it first (the watch never opens it)";
    plan_ = std::move(plan);
    running_ = true;
    // Raised before scheduleNext(), whose handler captures it. The first watch is 1, so 0 in
    // state() means none has started yet.
    ++id_;
    rounds_ = 0;
    starts_.clear();
    lastLateRound_.reset();
    description_.clear();
    for (const WatchPlan::Item& item : plan_.items)
        description_ += (description_.empty() ? "" : " ") + itemText(item.asked);
    description_ += " every " + std::to_string(plan_.interval.count()) + " ms";
    board_.trace().add("call", "watch " + description_, true);
    if (tell_) tell_(watchEvent());
    // The first round is due now but still goes through the timer, so start() returns before any
    // register is read.
    due_ = std::chrono::steady_clock::now();
    scheduleNext();
    return "";
}

// Does nothing when no watch runs, so a repeated stop is neither logged nor told twice.
void WatchSampler::stop(const std::string& reason, bool ok, const Json& client) {
    if (!running_) return;
    // Cleared before the event is built, since watchEvent() reports running_.
    running_ = false;
    timer_.cancel();
    board_.trace().add("message",
                       "watch stopped after " + counted(rounds_, "round") + ": " + reason, ok);
    Json event = watchEvent();
    event.update({{"reason", reason}, {"ok", ok}});
    if (client.is_string()) event["client"] = client;
    if (tell_) tell_(event);
}

void WatchSampler::checkBoard(const std::string& why) {
    if (running_ && !board_.isOpen()) stop(why, false);
}

// The plan outlives a stop, so the last watch's items and interval are still reported with
// "running" false.
Json WatchSampler::state() const {
    Json items = Json::array();
    for (const WatchPlan::Item& item : plan_.items) items.push_back(item.asked);
    return {{"watch", id_},
            {"running", running_},
            {"items", items},
            {"interval", plan_.interval.count()},
            {"rounds", rounds_}};
}

Json WatchSampler::watchEvent() const {
    Json event = state();
    event["event"] = "watch";
    return event;
}

void WatchSampler::scheduleNext() {
    // An absolute time, so the reads' own duration does not stretch the period: 5 ms of reads
    // every 20 ms still start 20 ms apart.
    timer_.expires_at(due_);
    timer_.async_wait([this, id = id_](const boost::system::error_code& error) {
        // cancel() cannot recall a handler that is already queued without an error. running_
        // catches a stop since then, and the id a stop followed by a new start.
        if (!error && running_ && id == id_) tick();
    });
}

void WatchSampler::tick() {
    if (!board_.isOpen()) return stop("the board was closed", false);
    const auto began = std::chrono::steady_clock::now();
    starts_.push_back(began);
    while (starts_.size() > kRateRounds + 1) starts_.pop_front();
    Json event = readRound();
    ++rounds_;
    const auto ended = std::chrono::steady_clock::now();
    // A round that ends past the next tick's time costs that tick: the next
    // round starts now, rather than reads piling up to catch up.
    due_ += plan_.interval;
    // With an interval of 20 ms, a round due at 100 that ends at 115 leaves the next at 120. One
    // that ends at 130 has missed 120, so the next is due at 130 and later ones count from there.
    if (due_ < ended) {
        due_ = ended;
        lastLateRound_ = rounds_;
    }
    const double readMs = std::chrono::duration<double, std::milli>(ended - began).count();
    // "behind" stays true for the late round and the 24 after it: if round 7 ran late, rounds 7 to
    // 31 say so.
    event.update({{"round", rounds_},
                  {"read_ms", std::round(readMs * 100) / 100},
                  {"rate", rate()},
                  {"behind", lastLateRound_ && rounds_ - *lastLateRound_ < kRateRounds}});
    if (tell_) tell_(event);
    scheduleNext();
}

// Starts enclose one interval fewer than their number: 26 starts spread over 0.5 s give 25 / 0.5 =
// 50 rounds a second.
Json WatchSampler::rate() const {
    if (starts_.size() < 2) return nullptr;
    const double seconds = std::chrono::duration<double>(starts_.back() - starts_.front()).count();
    if (seconds <= 0) return nullptr;
    return std::round(static_cast<double>(starts_.size() - 1) / seconds * 10) / 10;
}

// readings runs parallel to plan_.reads, which is what makes each item's index valid here. A
// failed read does not end the round or the watch.
Json WatchSampler::readRound() {
    std::vector<RegisterReading> readings;
    readings.reserve(plan_.reads.size());
    for (const WatchPlan::Read& read : plan_.reads)
        readings.push_back(board_.readOpenBoard(read.address, read.wide));
    // After the reads, so trace lines they have left in the followed file are logged before the
    // tabs get the sample.
    board_.trace().readNewFileLines();

    Json values = Json::array();
    for (const WatchPlan::Item& item : plan_.items) {
        const RegisterReading& reading = readings[item.read];
        // A failed read puts null in the item's place, so values keep the order and number of the
        // items. A field is masked where it lies, then shifted: 0xA5 with mask 0x30 and low 4
        // gives 0x20 >> 4 = 2.
        if (!reading.value)
            values.push_back(nullptr);
        else if (item.field)
            values.push_back((*reading.value & item.field->mask()) >> item.field->low);
        else
            values.push_back(*reading.value);
    }
    // The map's registers read, for the Registers view; the first failure.
    Json registers = Json::object();
    std::string error;
    for (const RegisterReading& reading : readings) {
        if (reading.value && !reading.name.empty()) registers[reading.name] = *reading.value;
        if (!reading.value && error.empty()) error = reading.error;
    }
    Json event = {{"event", "sample"},
                  {"watch", id_},
                  {"time", epochMilliseconds()},
                  {"values", values},
                  {"registers", registers}};
    if (!error.empty()) event["error"] = error;
    return event;
}

}  // namespace dravo::gui
