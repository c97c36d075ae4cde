#include "commands/i2ctransfer_messages.h"

#include "base/arguments.h"
#include "base/output.h"
#include "cli/command.h"

namespace dravo {

namespace {

const char kDescForm[] = "{r|w}LENGTH[@address], e.g. r8 or w1@0x50";

bool isDesc(const std::string& word) { return !word.empty() && (word[0] == 'r' || word[0] == 'w'); }

// {r|w}LENGTH[@address]; previous is the address of the message before
// (none for the first).
I2cMessage parseDesc(const std::string& word, const I2cMessage* previous) {
    if (!isDesc(word))
        throw UsageError("invalid message description '" + word + "': " + kDescForm +
                         " (a read takes no DATA, a write as many as its LENGTH)");
    const std::size_t at = word.find('@');
    const std::string length = word.substr(1, at == std::string::npos ? at : at - 1);
    I2cMessage message{word[0] == 'r', 0, 0, {}, word};
    try {
        message.length = parseNumber({"LENGTH", 0, 0xFFFF, false}, length);
    } catch (const UsageError& error) {
        throw UsageError("invalid message description '" + word + "': " + error.what());
    }
    if (at != std::string::npos)
        message.address =
            static_cast<unsigned>(parseNumber({"address", 0, 0x3FF, true}, word.substr(at + 1)));
    else if (previous)
        message.address = previous->address;
    else
        throw UsageError("missing address in '" + word +
                         "': the first message names its target, as in w1@0x50");
    return message;
}

// One DATA word: its byte and the fill its suffix asks for (0 for none).
struct DataWord {
    std::uint8_t value;
    char fill;
};

DataWord parseData(const std::string& word, const I2cMessage& message) {
    const char last = word.empty() ? '\0' : word.back();
    const bool suffixed =
        word.size() > 1 && (last == '=' || last == '+' || last == '-' || last == 'p');
    if (suffixed && last == 'p')
        throw UsageError("DATA '" + word + "' of " + message.desc +
                         ": dravo does not make i2ctransfer's pseudo-random bytes (p); give "
                         "the bytes, or fill with = (the same), + (increasing) or - "
                         "(decreasing)");
    const std::string number = suffixed ? word.substr(0, word.size() - 1) : word;
    const auto value = static_cast<std::uint8_t>(parseNumber({"DATA", 0, 0xFF, true}, number));
    return {value, suffixed ? last : '\0'};
}

// The rest of a write's bytes after a value with a fill suffix.
void fill(I2cMessage& message, DataWord from) {
    const int step = from.fill == '+' ? 1 : from.fill == '-' ? -1 : 0;
    unsigned value = from.value;
    while (message.data.size() < message.length) {
        value = (value + 0x100 + step) & 0xFF;
        message.data.push_back(static_cast<std::uint8_t>(value));
    }
}

// "WHAT is (are) not available: WHY".
[[noreturn]] void cannot(const std::string& what, const std::string& why, bool several = false) {
    throw UsageError(what + (several ? " are" : " is") + " not available: " + why);
}

const char kShapes[] =
    "the board's register requests serve a write (register address, then data) or a write "
    "of the register address followed by a read";

}  // namespace

std::vector<I2cMessage> parseI2cMessages(const std::vector<std::string>& words) {
    std::vector<I2cMessage> messages;
    std::size_t i = 0;
    while (i < words.size()) {
        I2cMessage message = parseDesc(words[i++], messages.empty() ? nullptr : &messages.back());
        while (!message.read && message.data.size() < message.length) {
            if (i == words.size())
                throw UsageError("incomplete message " + message.desc + ": " +
                                 std::to_string(message.data.size()) + " of its " +
                                 std::to_string(message.length) +
                                 " bytes given (end the last one with =, + or - to fill the "
                                 "rest)");
            const DataWord data = parseData(words[i++], message);
            message.data.push_back(data.value);
            if (data.fill) fill(message, data);
        }
        messages.push_back(std::move(message));
    }
    return messages;
}

RegisterTransfer registerTransfer(const std::vector<I2cMessage>& messages) {
    if (messages.empty()) throw UsageError("missing DESC");
    for (const I2cMessage& message : messages) {
        if (message.address > 0x7F)
            cannot("the 10-bit address " + hex(message.address, 3) + " (" + message.desc + ")",
                   "the board sends 7-bit device addresses");
        if (message.address != messages.front().address)
            cannot("messages to several targets (" + hex(messages.front().address, 2) + " and " +
                       hex(message.address, 2) + ")",
                   "the board's register requests address one target", true);
    }
    if (messages.size() > 2)
        cannot(std::to_string(messages.size()) + " messages in one transfer", kShapes, true);
    const I2cMessage& first = messages.front();
    if (first.read)
        cannot("a read with no register address written first (" + first.desc + ")",
               "the board reads a register by its address; write it first, as in w1@0x50 "
               "0x10 r8");
    if (first.length == 0)
        cannot("a write of no bytes (" + first.desc + ")", "the board has no quick write");
    RegisterTransfer transfer{
        static_cast<std::uint8_t>(first.address), false, first.data[0], 0, {}};
    if (messages.size() == 1) {
        if (first.length == 1)
            cannot("a write of the register address alone (" + first.desc + ", no read after it)",
                   "the board writes a register with its data, or reads after the address");
        transfer.values.assign(first.data.begin() + 1, first.data.end());
        transfer.count = transfer.values.size();
        checkRunLength(transfer.count, transfer.first, "register");
        return transfer;
    }
    const I2cMessage& second = messages.back();
    if (!second.read) cannot("a write after a write in one transfer", kShapes);
    if (first.length > 2)
        cannot("a write of " + std::to_string(first.length) + " bytes before a read (" +
                   first.desc + ")",
               "the write before a read holds the register address: one byte, or two (high "
               "byte first)");
    if (second.length == 0)
        cannot("a read of no bytes (" + second.desc + ")", "a register read reads one or more");
    transfer.read = true;
    if (first.length == 2)
        transfer.first = static_cast<std::uint16_t>(first.data[0] << 8 | first.data[1]);
    transfer.count = second.length;
    checkRunLength(transfer.count, transfer.first, "register");
    return transfer;
}

}  // namespace dravo
