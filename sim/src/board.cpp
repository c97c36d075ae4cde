// The board's firmware: what each request code does (see simulator.h).
#include <cstring>

#include "sim/protocol.h"
#include "state.h"

namespace sim {

namespace {

// Low byte first: the bytes 03 A0 give 0xA003. Both operands are promoted to int, so the shift
// loses nothing before the cast.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The board answers with as many bytes as the code asks back.
BoardReply ok(uint8_t code, uint32_t value) {
    // The length comes from the request code and not from the value, so a word write succeeds with
    // 0 bytes to return.
    BoardReply reply{true, 0, {}, protocol::readBackLength(code)};
    // All four bytes are filled, low byte first, whatever the length: 0x1234 becomes 34 12 00 00,
    // of which a word read returns the first two.
    for (DWORD i = 0; i < 4; ++i) reply.bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    return reply;
}
BoardReply refused(DWORD error) { return BoardReply{false, error, {}, 0}; }

// Matches the whole address word, hardware and device address together. The pointer is borrowed
// from the board's map; null means no such target, which each caller must check before use.
I2cTarget* findTarget(Board& board, uint16_t addressWord) {
    auto it = board.targets.find(addressWord);
    return it == board.targets.end() ? nullptr : it->second.get();
}

// Registers first.. of a buffer move; count 0 means 256.
struct Move {
    uint8_t first;
    unsigned count;
};
// Index 0x1004 gives first 0x10 and count 4; 0x1000 gives first 0x10 and count 256, so a move is
// never empty.
Move moveOf(uint16_t index) {
    const unsigned count = index & 0xFF;
    return {static_cast<uint8_t>(index >> 8), count ? count : 256u};
}

// A target that behaves like a chip: each exchange with it goes through its
// Chip, which may refuse it (not acknowledged).
class ChipExchange {
public:
    // The target must have a chip, since it is dereferenced here. The time is taken once, so every
    // byte of a buffer move sees the same moment.
    ChipExchange(I2cTarget& target, const Board& board, unsigned exchange)
        // The machine's clock costs a system call: read only for a chip that
        // has something to time.
        : target_(target), now_(target.chip->runsOnTime() ? board.clock.now(exchange) : 0) {}
    // Comes before any read or write of the exchange; on false the callers give up without
    // touching a register.
    bool begin() { return target_.chip->begin(target_, now_); }
    // A negative result means refused. Byte registers pass through the chip's byteAddress first,
    // word registers go in unchanged.
    int read(bool word, uint16_t reg) {
        return target_.chip->read(target_, word, word ? reg : target_.chip->byteAddress(reg), now_);
    }
    bool write(bool word, uint16_t reg, uint16_t value) {
        return target_.chip->write(target_, word, word ? reg : target_.chip->byteAddress(reg),
                                   value, now_);
    }
    void endWrite() { target_.chip->endWrite(now_); }
    uint16_t pageWriteAddress(uint16_t first, unsigned k) const {
        return target_.chip->pageWriteAddress(first, k);
    }

private:
    I2cTarget& target_;
    uint64_t now_;
};

BoardReply readRegister(I2cTarget& target, const Board& board, unsigned exchange, uint8_t code,
                        bool word, uint16_t reg) {
    if (!target.chip) return ok(code, word ? target.words[reg] : target.bytes[reg]);
    ChipExchange chip(target, board, exchange);
    if (!chip.begin()) return refused(ERROR_GEN_FAILURE);
    // Kept as an int so that a refusal stays distinct from every 16-bit value, 0xFFFF included.
    const int value = chip.read(word, reg);
    return value < 0 ? refused(ERROR_GEN_FAILURE) : ok(code, static_cast<uint32_t>(value));
}

BoardReply writeRegister(I2cTarget& target, const Board& board, unsigned exchange, uint8_t code,
                         bool word, uint16_t reg, uint16_t value) {
    if (!target.chip) {
        if (word)
            target.words[reg] = value;
        else
            target.bytes[reg] = static_cast<uint8_t>(value);
        return ok(code, 0);
    }
    ChipExchange chip(target, board, exchange);
    if (!chip.begin()) return refused(ERROR_GEN_FAILURE);
    const bool written = chip.write(word, reg, value);
    // Runs even when the write was refused, so every write that got past begin() is also ended.
    chip.endWrite();
    return written ? ok(code, 0) : refused(ERROR_GEN_FAILURE);
}

// The buffer's low bytes to registers first..; a chip's page write wraps
// within its page, and a refused byte ends the move.
BoardReply writeFromBuffer(I2cTarget& target, Board& board, unsigned exchange, uint8_t code,
                           Move move) {
    if (!target.chip) {
        for (unsigned k = 0; k < move.count; ++k)
            target.bytes[static_cast<uint16_t>(move.first + k)] =
                static_cast<uint8_t>(board.buffer[k]);
        return ok(code, 0);
    }
    ChipExchange chip(target, board, exchange);
    if (!chip.begin()) return refused(ERROR_GEN_FAILURE);
    bool written = true;
    // The bytes accepted before a refused one stay written, although the exchange as a whole then
    // fails.
    for (unsigned k = 0; k < move.count && written; ++k)
        written = chip.write(false, chip.pageWriteAddress(move.first, k),
                             static_cast<uint8_t>(board.buffer[k]));
    chip.endWrite();
    return written ? ok(code, 0) : refused(ERROR_GEN_FAILURE);
}

BoardReply readToBuffer(I2cTarget& target, Board& board, unsigned exchange, uint8_t code,
                        Move move) {
    if (!target.chip) {
        for (unsigned k = 0; k < move.count; ++k)
            board.buffer[k] = target.bytes[static_cast<uint16_t>(move.first + k)];
        return ok(code, 0);
    }
    ChipExchange chip(target, board, exchange);
    if (!chip.begin()) return refused(ERROR_GEN_FAILURE);
    for (unsigned k = 0; k < move.count; ++k) {
        const int value = chip.read(false, static_cast<uint16_t>(move.first + k));
        // Buffer words filled before the refusal keep their new values; the rest keep their old
        // ones.
        if (value < 0) return refused(ERROR_GEN_FAILURE);
        board.buffer[k] = static_cast<uint16_t>(value);
    }
    return ok(code, 0);
}

}  // namespace

// Byte 0 is the code, bytes 2-3 the value and bytes 4-5 the index; byte 1 is not looked at. For
// example, 92 00 03 A0 10 00 reads byte register 0x10 of target 0xA003.
BoardReply runVendorRequest(Board& board, const uint8_t request[6], unsigned exchange) {
    using namespace protocol;
    const uint8_t code = request[0];
    const uint16_t value = le16(request + 2);
    const uint16_t index = le16(request + 4);

    switch (code) {
    case VR_SET_I2C_HW_ADDRESS: board.hwAddress = value; return ok(code, 0);
    case VR_I2C_READ_BYTE: {
        I2cTarget* target = findTarget(board, value);
        if (!target) return refused(ERROR_GEN_FAILURE);
        // Latched once the target is found but before the chip is asked: an unknown address leaves
        // the old latch, a chip's refusal does not.
        board.latchedDeviceAddress = static_cast<uint8_t>(value);
        return readRegister(*target, board, exchange, code, false, index);
    }
    case VR_I2C_WRITE_BYTE: {
        // With device address 3 latched, value 0xA05A writes 0x5A to target 0xA003. The hardware
        // address comes from the request itself, not from board.hwAddress.
        const uint16_t addressWord =
            static_cast<uint16_t>((value & 0xFF00) | board.latchedDeviceAddress);
        I2cTarget* target = findTarget(board, addressWord);
        if (!target) return refused(ERROR_GEN_FAILURE);
        return writeRegister(*target, board, exchange, code, false, index,
                             static_cast<uint8_t>(value));
    }
    case VR_I2C_WORD_SETUP: {
        I2cTarget* target = findTarget(board, value);
        if (!target) return refused(ERROR_GEN_FAILURE);
        // Only begin() is asked, as no register moves yet. A refusal here leaves both the
        // selection and the latch as they were.
        if (target->chip && !ChipExchange(*target, board, exchange).begin())
            return refused(ERROR_GEN_FAILURE);
        board.selectedTarget = value;
        board.latchedDeviceAddress = static_cast<uint8_t>(value);
        return ok(code, 0);
    }
    case VR_I2C_WRITE_WORD: {
        // The value field is taken up by the data, so the target comes from the last successful
        // setup. It is kept as an address and looked up each time, so a target removed since then
        // is refused.
        I2cTarget* target = findTarget(board, board.selectedTarget);
        if (!target) return refused(ERROR_GEN_FAILURE);
        return writeRegister(*target, board, exchange, code, true, index, value);
    }
    case VR_I2C_READ_WORD: {
        I2cTarget* target = findTarget(board, value);
        if (!target) return refused(ERROR_GEN_FAILURE);
        // Updates the latch but not selectedTarget: a later word write still goes to the target of
        // the last setup.
        board.latchedDeviceAddress = static_cast<uint8_t>(value);
        return readRegister(*target, board, exchange, code, true, index);
    }
    case VR_PORT_WRITE: board.ports[index] = static_cast<uint8_t>(value); return ok(code, 0);
    case VR_PORT_READ: return ok(code, board.ports[index]);
    case VR_BUFFER_WRITE_WORD: board.buffer[index] = value; return ok(code, 0);
    case VR_BUFFER_READ_WORD: return ok(code, board.buffer[index]);
    case VR_I2C_WRITE_FROM_BUFFER: {
        I2cTarget* target = findTarget(board, value);
        if (!target) return refused(ERROR_GEN_FAILURE);
        board.latchedDeviceAddress = static_cast<uint8_t>(value);
        return writeFromBuffer(*target, board, exchange, code, moveOf(index));
    }
    case VR_I2C_READ_TO_BUFFER: {
        I2cTarget* target = findTarget(board, value);
        if (!target) return refused(ERROR_GEN_FAILURE);
        board.latchedDeviceAddress = static_cast<uint8_t>(value);
        return readToBuffer(*target, board, exchange, code, moveOf(index));
    }
    case VR_SPI_WRITE_DWORD:  // value = command word, index = data
        // Value 0x1230 selects register 0x123. The assignment replaces the whole register, so
        // upper bits set earlier become 0.
        board.spi[(value >> 4) & 0xFFF] = index;
        return ok(code, 0);
    case VR_SPI_READ_DWORD: return ok(code, board.spi[(value >> 4) & 0xFFF]);
    default: return refused(ERROR_INVALID_FUNCTION);
    }
}

}  // namespace sim
