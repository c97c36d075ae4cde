/*
 * Turns the body of a request into a JSON object and hands out its members through checks. The
 * constructor measures nesting on the raw text before it parses, so that a deep body never reaches
 * the parser. The member readers then throw BadRequest or copy the checked value into taken_,
 * which taken() returns with the tab's name added.
 */
#include "request_body.h"

#include <algorithm>

namespace dravo::gui {

// Counts brackets in one pass without recursion, and does not check that they match; that is left
// to the parser. For {"a":[1,"["]} the result is 2, since the last opening bracket is inside a
// string.
std::size_t nestingDepth(const std::string& text) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so that an escaped quote does not end
            // the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Raised before the comparison, so a single pair of brackets counts as 1.
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

unsigned wholeNumber(const Json& value, const std::string& what) {
    if (!value.is_number_integer() && !value.is_number_unsigned())
        throw BadRequest{what + " must be a whole number"};
    // An unsigned value above the range of long long turns negative in the conversion, so the
    // first test refuses it: 18446744073709551615 becomes -1.
    if (value.get<long long>() < 0 || value.get<long long>() > 0xFFFFFFFFLL)
        throw BadRequest{what + " is out of range"};
    return value.get<unsigned>();
}

MapLookup findInMap(const RegisterMap* map, const std::string& name) {
    if (map == nullptr) throw BadRequest{"no register map loaded (start dravo gui --map FILE)"};
    const MapLookup found = map->find(name);
    if (found.reg == nullptr)
        throw BadRequest{"no register " + name + " in the map " + map->source()};
    return found;
}

RequestBody::RequestBody(const Request& request) {
    // json_ stays the empty object it starts as, so a required member is then reported as missing.
    if (request.body().empty()) return;
    if (nestingDepth(request.body()) > kMaxBodyDepth)
        throw BadRequest{"the request body nests deeper than " + std::to_string(kMaxBodyDepth) +
                         " levels"};
    // With false the parser does not throw but returns a discarded value, tested next.
    json_ = Json::parse(request.body(), nullptr, false);
    if (json_.is_discarded()) throw BadRequest{"the request body is not JSON"};
    if (!json_.is_object()) throw BadRequest{"the request body must be a JSON object"};
}

std::optional<std::string> RequestBody::number(const char* key, bool required) {
    if (!json_.contains(key)) {
        if (required) throw BadRequest{std::string("missing \"") + key + "\""};
        return std::nullopt;
    }
    const unsigned value = wholeNumber(json_[key], std::string("\"") + key + "\"");
    taken_[key] = value;
    return hex(value, 1);
}

std::string RequestBody::mapName(const BoardService& board) {
    if (!json_.contains("name") || !json_["name"].is_string())
        throw BadRequest{"missing \"name\" (a register or field of the map)"};
    const std::string name = json_["name"].get<std::string>();
    // Called for its check alone: it throws for an unknown name, before the name is noted as
    // taken.
    findInMap(board.map().get(), name);
    taken_["name"] = name;
    return name;
}

// A client that is too long or not a string is left out without an error.
Json RequestBody::taken() const {
    Json taken = taken_;
    const auto client = json_.find("client");
    if (client != json_.end() && client->is_string() &&
        client->get_ref<const std::string&>().size() <= kMaxClientLength)
        taken["client"] = *client;
    return taken;
}

}  // namespace dravo::gui
