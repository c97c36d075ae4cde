// The body of a POST to the API: parsed within limits, and read only
// through checks that note each member they took, so that the other tabs
// are told of those and never of the body as it came.
#pragma once

#include <optional>
#include <string>

#include "board_service.h"
#include "request_guard.h"

namespace dravo::gui {

// Bodies whose arrays and objects nest deeper than this are refused before
// they are parsed: what is parsed is written out again, and that recurses.
constexpr std::size_t kMaxBodyDepth = 64;
// The page's name for its tab ("client"), which the other tabs are told of
// so that a tab knows its own results; a longer one is left out.
constexpr std::size_t kMaxClientLength = 64;

// A request that cannot be carried out as written: 400 with the message.
struct BadRequest {
    std::string message;
};

class RequestBody {
public:
    // Throws BadRequest for a body that is not a JSON object within the
    // limits; an empty body is an empty object.
    explicit RequestBody(const Request& request);

    bool has(const char* key) const { return json_.contains(key); }
    // A whole number member of 0 to 0xffffffff, as dravo takes it ("0x1f");
    // nullopt when it is absent and not required.
    std::optional<std::string> number(const char* key, bool required);
    // A register or field name of the map: nothing else gets into a command.
    std::string mapName(const BoardService& board);
    // The whole body, for a request with a reader of its own (the watch's,
    // whose events tell the tabs only what that reader took).
    const Json& whole() const { return json_; }
    // The members taken, and the tab's "client" when it is a short string.
    Json taken() const;

private:
    Json json_ = Json::object();
    Json taken_ = Json::object();
};

// A whole number of 0 to 0xffffffff; what names it in the refusal
// ("\"value\"" must be a whole number). Throws BadRequest.
unsigned wholeNumber(const Json& value, const std::string& what);
// A register or field of the map by name. Throws BadRequest when no map is
// loaded or the map has no such name.
MapLookup findInMap(const RegisterMap* map, const std::string& name);

// How deep the arrays and objects of a JSON text nest, strings aside.
std::size_t nestingDepth(const std::string& text);

}  // namespace dravo::gui
