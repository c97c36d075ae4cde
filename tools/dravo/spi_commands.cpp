// spi send, spi get: 32-bit SPI words and SPI register reads.
#include <cstdio>

#include "command.h"

namespace dravo {

namespace {

// Sends 32-bit words over SPI and reads SPI registers. The parsers check the arguments against the
// Field limits and return an action that makes one library call and passes a Report to ctx.out. A
// failed send ends in kBoardFailure with a hint, while a read result that could also mean failure
// is reported as a value, marked as ambiguous.
const Field kDwordField{"DWORD", 0, 0xFFFFFFFF, true};
const Field kSpiRegisterField{"REG", 0, 0xFFF, true};

Action parseSpiSend(Words& words) {
    words.rejectOtherFlags();
    words.expect({"DWORD"}, 1);
    // The field's limit is the largest 32-bit value, so the cast drops no bits of an accepted
    // number; the same holds for 0xFFF and 16 bits in parseSpiGet.
    const auto dword = static_cast<std::uint32_t>(parseNumber(kDwordField, words.at(0)));
    return [dword](Context& ctx) {
        // Asked for inside the action, so that parsing a command does not touch the board.
        breldravo::Connection& board = ctx.board();
        if (!board.writeSpi(dword))
            return ctx.fail(kBoardFailure, "Dravo_Write_SPI_DWORD failed sending " + hex(dword, 8),
                            ctx.boardHint());
        Report report(ctx.command());
        // Widened to a signed 64-bit type, so 0xffffffff stays 4294967295 and does not turn
        // negative.
        report.set("dword", static_cast<long long>(dword));
        ctx.out.result(report);
        return kSuccess;
    };
}

Action parseSpiGet(Words& words) {
    words.rejectOtherFlags();
    words.expect({"REG"}, 1);
    const auto reg = static_cast<std::uint16_t>(parseNumber(kSpiRegisterField, words.at(0)));
    return [reg](Context& ctx) {
        breldravo::Connection& board = ctx.board();
        const breldravo::SpiReading reading = board.readSpi(reg);
        Report report(ctx.command());
        report.set("register", static_cast<long long>(reg))
            .set("value", static_cast<long long>(reading.value))
            .set("ambiguous", reading.ambiguous())
            .line(hex(reading.value, 8));
        // The result goes out before the note, and the note does not change the exit code.
        ctx.out.result(report);
        // The library's failure result is 1 as well: say so, do not guess
        // (in JSON, "ambiguous" says it).
        if (reading.ambiguous())
            ctx.out.note(ctx.command(), "1 is also the library's failure result, so register " +
                                            hex(reg, 3) + " reads 1 or the read failed");
        return kSuccess;
    };
}

}  // namespace

// Both commands carry kNeedsBoard, as their actions call ctx.board().
std::vector<CommandSpec> spiCommands() {
    return {
        {"spi send", "spi send DWORD", "send a 32-bit word over SPI",
         "Sends the 32-bit word DWORD over SPI, as it is.\n"
         "\n"
         "  DWORD  0 to 0xffffffff\n"
         "\n"
         "example: dravo spi send 0xbeef0050\n",
         parseSpiSend, kNeedsBoard},
        {"spi get", "spi get REG", "read an SPI register",
         "Reads SPI register REG and prints its 32-bit value. The library answers 1\n"
         "both for a failed read and for a register that reads 1; the tool prints\n"
         "the 1 with a note on stderr (\"ambiguous\": true in JSON) and exits 0.\n"
         "\n"
         "  REG    0 to 0xfff\n"
         "\n"
         "example: dravo spi get 0x005\n",
         parseSpiGet, kNeedsBoard},
    };
}

}  // namespace dravo
