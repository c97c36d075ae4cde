/*
 * Runs commands on one context and turns what they print into a single JSON result. run() gathers
 * the output in written_, merges the objects parsed from it and passes the result to remember(),
 * which records it in the trace and keeps register values in mapValues_. readOpenBoard() bypasses
 * the command layer but updates the same values. The members are shared without a lock here, so
 * calls must not overlap.
 */
#include "board_service.h"

#include "board/register_io.h"
#include "cli/command.h"
#include "cli/command_table.h"
#include "formats/sim_trace.h"

namespace dravo::gui {

namespace {

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    // Words are not quoted, so the text is for reading and cannot be split back reliably.
    for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
    return text;
}

// What a failed command says: dravo's message and hint.
std::string failureText(const Json& object) {
    // The fallback serves objects without a message, such as the bare "ok" object run() makes when
    // a command printed nothing.
    std::string text = object.value("error", std::string("failed"));
    if (object.contains("hint")) text += " (hint: " + object["hint"].get<std::string>() + ")";
    return text;
}

// "Dravo_ReadI2C(0x0007, 1) -> ok [0x10]", as the C call was made, in the
// shape of the simulator's trace lines beside it.
std::string callText(const RegisterCall& call) {
    std::string text = std::string(call.write ? writeCall(call.wide) : readCall(call.wide)) + "(" +
                       hex(call.reg, 4) + ", 1";
    if (call.write) text += ", [" + valueHex(call.value, call.wide) + "]";
    text += ")";
    // A read's value follows the outcome, and only on success; a write already shows its value
    // among the arguments.
    const std::string read =
        call.ok && !call.write ? "[" + valueHex(call.value, call.wide) + "]" : "";
    return formats::formatTraceLine(formats::eventLine(
        text, call.ok ? formats::TraceOutcome::Ok : formats::TraceOutcome::Failed, read));
}

// A dump streams one object a row, then one "ok":false object if a read
// failed; the page takes them as one result: the values of every row, and
// the failure's fields.
Json merged(Json sofar, const Json& next) {
    // The first object of a run meets a null sofar, so the type is checked before value(), which
    // throws on anything but an object.
    const bool sameRun = sofar.is_object() && sofar.contains("values") &&
                         sofar.value("command", "") == next.value("command", "");
    if (!sameRun) return next;
    if (next.contains("values")) {
        // Rows starting at 0 and 16 with 16 values each become one result with "register" 0 and 32
        // values. "register" stays the first row's, because remember() counts addresses from it.
        for (const Json& value : next["values"]) sofar["values"].push_back(value);
        if (next.contains("last")) sofar["last"] = next["last"];
        // The registers a map marks write-only, which dump does not read.
        for (const Json& reg : next.value("not_read", Json::array()))
            sofar["not_read"].push_back(reg);
        return sofar;
    }
    // The failure's "ok" and message replace the rows' fields, but the range stays that of the
    // values already gathered.
    for (const auto& [key, value] : next.items())
        if (key != "register" && key != "last") sofar[key] = value;
    return sofar;
}

}  // namespace

// Members are initialised in the header's order: written_ before out_, whose callback appends to
// it, and out_ before ctx_, which uses it.
BoardService::BoardService(MapSlot map, std::optional<ChipAddress> chip)
    : map_(std::move(map)),
      out_(true, [this](const std::string& text) { written_.push_back(text); }),
      ctx_(out_, true) {
    if (map_) {
        if (const std::optional<ChipMap> bound = ctx_.registerMaps.add(map_, chip))
            ctx_.chooseAddress(bound->address.device, bound->address.hw);
    }
    ctx_.setInSession(true);
    // Every register call the commands make, in the trace as it happens.
    observeRegisterCalls(
        [this](const RegisterCall& call) { trace_.add("library", callText(call), call.ok); });
}

// The observer captures this, so it is removed before the members it uses are destroyed.
BoardService::~BoardService() { observeRegisterCalls(nullptr); }

CommandResult BoardService::run(const std::vector<std::string>& words) {
    written_.clear();
    CommandResult result;
    try {
        LineScope scope = ctx_.scope();
        const ParsedCommand command = parseCommand(words, Where::kSession, &scope);
        result.exitCode = runCommand(ctx_, command);
    } catch (const CommandError& error) {
        // Rejected words are reported through out_ too, so the loop below handles them like a
        // command's own failure.
        Failure failure{error.command, kUsageError, error.what(), "", error.usage, error.word};
        out_.failure(failure);
        result.exitCode = kUsageError;
    } catch (const UsageError& error) {
        out_.failure(Failure{words.empty() ? "" : words[0], kUsageError, error.what(), "", "", ""});
        result.exitCode = kUsageError;
    }
    // dravo writes one JSON object a line: an implicit open's first.
    for (const std::string& text : written_) {
        // With exceptions off, text that is not JSON yields a discarded value, which is skipped.
        Json object = Json::parse(text, nullptr, false);
        if (object.is_discarded()) continue;
        // An implicit open is kept apart, since merged() would replace it with the object of the
        // command that followed.
        if (object.value("command", "") == "open" && object.value("implicit", false) &&
            words.empty() == false && words[0] != "open")
            result.implicitOpen = object;
        else
            result.object = merged(result.object, object);
    }
    written_.clear();
    if (result.object.is_null()) result.object = {{"ok", result.exitCode == kSuccess}};
    // The library calls entered the trace while the command ran; its own entry follows them, and
    // the followed file is read last.
    remember(words, result);
    trace_.readNewFileLines();
    return result;
}

void BoardService::remember(const std::vector<std::string>& words, const CommandResult& result) {
    if (!result.implicitOpen.is_null()) {
        lastOpen_ = result.implicitOpen;
        trace_.add("call", "open (before " + words[0] + ")", true, result.implicitOpen);
    }
    const Json& object = result.object;
    const bool ok = object.value("ok", false);
    // A failed open is kept as well, so state() can report why there is no connection.
    if (words[0] == "open") lastOpen_ = object;
    trace_.add("call", joined(words), ok, object);
    if (!ok) trace_.add("message", failureText(object), false);

    // The values the map shows: what a read got or a write wrote. A failed
    // write's values are what it meant to write, not what the board holds.
    const RegisterMap* map = map_.get();
    // Other failed commands continue, because a dump that stopped partway still read the values of
    // its earlier rows.
    if (map == nullptr || (!ok && words[0] == "set")) return;
    if (object.contains("map") && object.contains("registers")) {
        // A null value leaves the register's last known value in place.
        for (const Json& entry : object["registers"])
            if (!entry["value"].is_null())
                mapValues_[entry["name"].get<std::string>()] = entry["value"];
        return;
    }
    if (object.contains("register_value")) {
        // Values are kept by whole register: "CTRL.MODE" is cut at the dot to "CTRL", and a name
        // without a dot stays whole, as substr then gets npos.
        const std::string field = object.value("field", "");
        mapValues_[field.substr(0, field.find('.'))] = object["register_value"];
        return;
    }
    if (!object.contains("register") || !object.contains("values")) return;
    const bool word = object.value("width", 8) == 16;
    const unsigned first = object["register"].get<unsigned>();
    const Json& values = object["values"];
    // Values belong to consecutive addresses: with first 5, values[2] is for address 7. The width
    // must match too, so a word read never sets a byte register at the same address.
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i].is_null()) continue;
        for (const MapRegister& reg : map->registers())
            if (reg.address == first + i && reg.word == word) mapValues_[reg.name] = values[i];
    }
}

RegisterReading BoardService::readOpenBoard(std::uint16_t address, bool wide) {
    const RegisterMap* map = map_.get();
    const MapRegister* reg = map != nullptr ? map->at(address, wide) : nullptr;
    const std::string name = reg != nullptr ? reg->name : "";
    // The name is looked up before this check, so the caller can label the reading even when no
    // board is open.
    if (!isOpen()) return {std::nullopt, "no board open", name};
    RegisterReading reading{readRegister(ctx_.board(), address, wide), "", name};
    // A failed read leaves the earlier value in mapValues_.
    if (!reading.value)
        reading.error = readFailed(ctx_, address, wide, name);
    else if (reg != nullptr)
        mapValues_[name] = *reading.value;
    return reading;
}

Json BoardService::state() const {
    const bool open = !ctx_.devicePath().empty();
    Json state = {{"open", open},
                  {"device", ctx_.devicePath()},
                  {"hw_address", ctx_.hwAddress()},
                  {"device_address", ctx_.deviceAddress()},
                  {"address_word", ctx_.addressWord()},
                  {"library_output", ctx_.libraryOutput()},
                  {"trace_file", trace_.followedFile()},
                  {"last_trace", trace_.lastId()},
                  {"last_open", lastOpen_}};
    state["map"] = map_ ? Json(map_->source()) : Json(nullptr);
    return state;
}

Json BoardService::mapJson() const {
    Json registers = Json::array();
    // Without a map the page gets an empty array, not null.
    const RegisterMap* map = map_.get();
    if (map == nullptr) return registers;
    for (const MapRegister& reg : map->registers()) {
        Json fields = Json::array();
        for (const MapField& field : reg.fields)
            fields.push_back({{"name", field.name},
                              {"high", field.high},
                              {"low", field.low},
                              {"bits", field.bitsText()}});
        registers.push_back({{"name", reg.name},
                             {"register", reg.address},
                             {"width", reg.word ? 16 : 8},
                             {"access", accessText(reg.access)},
                             {"fields", fields}});
    }
    return registers;
}

void BoardService::shutdown() {
    // The trace gets an entry only if close() returns true.
    if (ctx_.close()) trace_.add("call", "close", true);
}

}  // namespace dravo::gui
