// Argument checks and formatting that several command groups share.
#include "cli/command.h"

#include "board/register_io.h"

namespace dravo {

const Field kRegisterField{"REG", 0, 0xFFFF, true};

// Takes the limits of kRegisterField but the caller's name for the argument, so one range serves
// REG, FIRST and the rest.
std::uint64_t parseRegister(const std::string& text, const char* name) {
    return parseNumber(Field{name, kRegisterField.min, kRegisterField.max, kRegisterField.hex},
                       text);
}

std::uint64_t parseCount(const std::string& text, std::uint64_t first, const char* firstName) {
    // The items left up to 0xffff: first 0xfffe leaves 2. first must already be within 0 to
    // 0xffff, or the unsigned subtraction gives zero or wraps.
    const std::uint64_t room = 0x10000 - first;
    try {
        return parseNumber(Field{"COUNT", 1, room, false}, text);
    } catch (const UsageError& error) {
        // A run from 0 has the full range, and an error of another kind has nothing to do with the
        // start, so both pass unchanged. The kind is told by the words "out of range", which ties
        // this test to parseNumber's message.
        if (room == 0x10000 || std::string(error.what()).find("out of range") == std::string::npos)
            throw;
        // The range depends on where the run starts; say so.
        if (room == 1)
            throw UsageError("COUNT out of range: " + text + " (" + firstName + " " +
                             hex(first, 4) + " is the last one, so COUNT can only be 1)");
        std::string message = error.what();
        // Goes in before the message's last character, which therefore stays at the end.
        message.insert(message.size() - 1,
                       ", from " + std::string(firstName) + " " + hex(first, 4) + " up to 0xffff");
        throw UsageError(message);
    }
}

void checkRunLength(size_t values, std::uint64_t first, const char* firstName) {
    const std::uint64_t room = 0x10000 - first;
    // A run that ends exactly at 0xffff is allowed: 2 values from 0xfffe pass, 3 are refused.
    if (values > room)
        throw UsageError(std::to_string(values) + " values from " + firstName + " " +
                         hex(first, 4) + " run past 0xffff (at most " + std::to_string(room) + ")");
}

std::string hexList(const std::vector<long long>& values, int digits) {
    std::string text;
    for (const long long value : values) {
        if (!text.empty()) text += ' ';
        text += hex(static_cast<unsigned long long>(value), digits);
    }
    return text;
}

// The plural is a plain "s", so the noun must take one; 0 counts as plural ("0 words").
std::string counted(std::uint64_t n, const char* noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

std::string before(std::uint64_t done, const char* noun, const char* verb) {
    if (done == 0) return "";
    return done == 1 ? " (the " + std::string(noun) + " before it was " + verb + ")"
                     : " (the " + counted(done, noun) + " before it were " + verb + ")";
}

const char* readCall(bool wide) { return wide ? "Dravo_ReadI2CWord" : "Dravo_ReadI2C"; }
const char* writeCall(bool wide) { return wide ? "Dravo_WriteI2CWord" : "Dravo_WriteI2C"; }
const char* registerKind(bool wide) { return wide ? "word register" : "byte register"; }
std::string valueHex(unsigned value, bool wide) { return hex(value, wide ? 4 : 2); }

std::string ofTarget(const Context& ctx) { return " of I2C target " + hex(ctx.addressWord(), 4); }

std::string readFailed(const Context& ctx, std::uint16_t reg, bool wide, const std::string& name) {
    return std::string(readCall(wide)) + " failed reading " + registerKind(wide) + " " +
           hex(reg, 4) + (name.empty() ? "" : " (" + name + ")") + ofTarget(ctx);
}

// Callers tell success by the empty string, so every failure path must return some text.
std::string writeRunRegister(Context& ctx, std::uint16_t reg, bool wide, std::uint16_t value,
                             std::size_t done, bool named) {
    // Only a run's first byte write needs the word setup. Word writes, later registers and a
    // target already named go straight to writeRegister.
    if (done == 0 && !wide && !named) {
        if (writeFirstByte(ctx.board(), ctx.hwAddress(), ctx.deviceAddress(), reg,
                           static_cast<std::uint8_t>(value)))
            return "";
        // writeFirstByte gives one result for both of its steps, so the message names both calls.
        return "Dravo_WriteI2CWord (the word setup that names the target) or Dravo_WriteI2C "
               "failed writing " +
               valueHex(value, false) + " to byte register " + hex(reg, 4) + ofTarget(ctx) +
               "; nothing written";
    }
    if (writeRegister(ctx.board(), reg, wide, value)) return "";
    // before() adds how far the run got: done 4 ends the message with " (the 4 registers before it
    // were written)", and done 0 adds nothing.
    return std::string(writeCall(wide)) + " failed writing " + valueHex(value, wide) + " to " +
           registerKind(wide) + " " + hex(reg, 4) + ofTarget(ctx) +
           before(done, "register", "written");
}

}  // namespace dravo
