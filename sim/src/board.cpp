// The board's firmware: what each request code does (see simulator.h).
#include <cstring>

#include "sim/protocol.h"
#include "state.h"

namespace sim {

namespace {

// Requests carry 16-bit fields low byte first, so the bytes 34 12 read as 0x1234.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The board answers with as many bytes as the code asks back.
BoardReply ok(uint8_t code, uint32_t value) {
    BoardReply reply{true, 0, {}, protocol::readBackLength(code)};
    // All four bytes are filled whatever the length, and `length` tells the caller how many count:
    // 0x1234 gives 34 12 00 00.
    for (DWORD i = 0; i < 4; ++i) reply.bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    return reply;
}
BoardReply refused(DWORD error) { return BoardReply{false, error, {}, 0}; }

// Targets are keyed by the whole address word, so 0xA003 and 0x0003 are different devices. Using
// find rather than [] keeps a lookup from creating an entry for an absent device.
I2cTarget* findTarget(Board& board, uint16_t addressWord) {
    auto it = board.targets.find(addressWord);
    return it == board.targets.end() ? nullptr : it->second.get();
}

// Registers first.. of a buffer move; count 0 means 256.
struct Move {
    uint8_t first;
    unsigned count;
};
// The high byte is the first register and the low byte the count: 0x1005 moves 5 registers from
// 0x10, and 0x1000 moves 256 from 0x10.
Move moveOf(uint16_t index) {
    const unsigned count = index & 0xFF;
    return {static_cast<uint8_t>(index >> 8), count ? count : 256u};
}

}  // namespace

// The request must have six readable bytes, which simDeviceIoControl checks before it calls. State
// outlives a call: the latched device address and the selected target set by one request decide
// where a later write lands.
BoardReply runVendorRequest(Board& board, const uint8_t request[6]) {
    using namespace protocol;
    const uint8_t code = request[0];
    const uint16_t value = le16(request + 2);
    const uint16_t index = le16(request + 4);

    switch (code) {
    case VR_SET_I2C_HW_ADDRESS: board.hwAddress = value; return ok(code, 0);
    case VR_I2C_READ_BYTE: {
        I2cTarget* target = findTarget(board, value);
        if (!target) return refused(ERROR_GEN_FAILURE);
        board.latchedDeviceAddress = static_cast<uint8_t>(value);
        return ok(code, target->bytes[index]);
    }
    case VR_I2C_WRITE_BYTE: {
        // The low byte of `value` is the data here, so the device address must come from an
        // earlier request. With 0x03 latched, 0xA05C writes 0x5C to target 0xA003.
        const uint16_t addressWord =
            static_cast<uint16_t>((value & 0xFF00) | board.latchedDeviceAddress);
        I2cTarget* target = findTarget(board, addressWord);
        if (!target) return refused(ERROR_GEN_FAILURE);
        target->bytes[index] = static_cast<uint8_t>(value);
        return ok(code, 0);
    }
    case VR_I2C_WORD_SETUP:
        if (!findTarget(board, value)) return refused(ERROR_GEN_FAILURE);
        board.selectedTarget = value;
        board.latchedDeviceAddress = static_cast<uint8_t>(value);
        return ok(code, 0);
    case VR_I2C_WRITE_WORD: {
        // `value` is all data in this request, so the target is the one the last successful word
        // setup selected. Reads of other devices in between don't change it.
        I2cTarget* target = findTarget(board, board.selectedTarget);
        if (!target) return refused(ERROR_GEN_FAILURE);
        target->words[index] = value;
        return ok(code, 0);
    }
    case VR_I2C_READ_WORD: {
        I2cTarget* target = findTarget(board, value);
        if (!target) return refused(ERROR_GEN_FAILURE);
        board.latchedDeviceAddress = static_cast<uint8_t>(value);
        return ok(code, target->words[index]);
    }
    case VR_PORT_WRITE: board.ports[index] = static_cast<uint8_t>(value); return ok(code, 0);
    case VR_PORT_READ: return ok(code, board.ports[index]);
    case VR_BUFFER_WRITE_WORD: board.buffer[index] = value; return ok(code, 0);
    case VR_BUFFER_READ_WORD: return ok(code, board.buffer[index]);
    case VR_I2C_WRITE_FROM_BUFFER: {
        I2cTarget* target = findTarget(board, value);
        if (!target) return refused(ERROR_GEN_FAILURE);
        board.latchedDeviceAddress = static_cast<uint8_t>(value);
        const Move move = moveOf(index);
        // Buffer words are taken from 0 up and only their low bytes are sent. Registers run on
        // past 0xFF: first 0xF0 with count 32 ends at 0x10F.
        for (unsigned k = 0; k < move.count; ++k)
            target->bytes[static_cast<uint16_t>(move.first + k)] =
                static_cast<uint8_t>(board.buffer[k]);
        return ok(code, 0);
    }
    case VR_I2C_READ_TO_BUFFER: {
        I2cTarget* target = findTarget(board, value);
        if (!target) return refused(ERROR_GEN_FAILURE);
        board.latchedDeviceAddress = static_cast<uint8_t>(value);
        const Move move = moveOf(index);
        for (unsigned k = 0; k < move.count; ++k)
            board.buffer[k] = target->bytes[static_cast<uint16_t>(move.first + k)];
        return ok(code, 0);
    }
    case VR_SPI_WRITE_DWORD:  // value = command word, index = data
        // Bits 4 to 15 of the command word are the register number, so 0x1230 addresses register
        // 0x123.
        board.spi[(value >> 4) & 0xFFF] = index;
        return ok(code, 0);
    case VR_SPI_READ_DWORD: return ok(code, board.spi[(value >> 4) & 0xFFF]);
    default: return refused(ERROR_INVALID_FUNCTION);
    }
}

}  // namespace sim
