// Argument checks and formatting that several command groups share.
#include "command.h"

namespace dravo {

const Field kRegisterField{"REG", 0, 0xFFFF, true};

// Takes range and notation from kRegisterField and only swaps the name, so an error speaks of the
// caller's argument, such as FIRST.
std::uint64_t parseRegister(const std::string& text, const char* name) {
    return parseNumber(Field{name, kRegisterField.min, kRegisterField.max, kRegisterField.hex},
                       text);
}

std::uint64_t parseCount(const std::string& text, std::uint64_t first, const char* firstName) {
    // first must be at most 0xffff, which keeps room at 1 or more: from 0xfffe on there are 2
    // items.
    const std::uint64_t room = 0x10000 - first;
    try {
        return parseNumber(Field{"COUNT", 1, room, false}, text);
    } catch (const UsageError& error) {
        // From 0 the plain range is already right, and other errors do not concern it, so both
        // pass unchanged. The check depends on the wording "out of range".
        if (room == 0x10000 || std::string(error.what()).find("out of range") == std::string::npos)
            throw;
        // The range depends on where the run starts; say so.
        if (room == 1)
            throw UsageError("COUNT out of range: " + text + " (" + firstName + " " +
                             hex(first, 4) + " is the last one, so COUNT can only be 1)");
        std::string message = error.what();
        // Goes in before the message's last character, which stays at the end.
        message.insert(message.size() - 1,
                       ", from " + std::string(firstName) + " " + hex(first, 4) + " up to 0xffff");
        throw UsageError(message);
    }
}

void checkRunLength(size_t values, std::uint64_t first, const char* firstName) {
    const std::uint64_t room = 0x10000 - first;
    if (values > room)
        throw UsageError(std::to_string(values) + " values from " + firstName + " " +
                         hex(first, 4) + " run past 0xffff (at most " + std::to_string(room) + ")");
}

std::string hexList(const std::vector<long long>& values, int digits) {
    std::string text;
    // The separator comes before each item but the first, so an empty list gives "".
    for (const long long value : values) {
        if (!text.empty()) text += ' ';
        text += hex(static_cast<unsigned long long>(value), digits);
    }
    return text;
}

}  // namespace dravo
