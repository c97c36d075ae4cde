// spi send, spi get: 32-bit SPI words and SPI register reads.
#include <cstdio>
#include <optional>

#include "cli/command.h"

namespace dravo {

namespace {

const Field kDwordField{"DWORD", 0, 0xFFFFFFFF, true};
const Field kSpiRegisterField{"REG", 0, 0xFFF, true};

Action parseSpiSend(Words& words) {
    words.rejectOtherFlags();
    words.expect({"DWORD"}, 1);
    const auto dword = static_cast<std::uint32_t>(parseNumber(kDwordField, words.at(0)));
    return [dword](Context& ctx) {
        breldravo::Connection& board = ctx.board();
        if (!board.writeSpi(dword))
            return ctx.fail(kBoardFailure, "Dravo_Write_SPI_DWORD failed sending " + hex(dword, 8),
                            ctx.boardHint());
        Report report(ctx.command());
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
        // A result of 1 is the library's failure result too; the last-error
        // code set by the failed exchange tells the two apart.
        const std::optional<std::uint32_t> value = ctx.board().readSpiChecked(reg);
        Report report(ctx.command());
        report.set("register", static_cast<long long>(reg));
        if (!value)
            return ctx.failWith(report, kBoardFailure,
                                "Dravo_Read_SPI_DWORD failed reading SPI register " + hex(reg, 3),
                                ctx.boardHint());
        report.set("value", static_cast<long long>(*value)).line(hex(*value, 8));
        ctx.out.result(report);
        return kSuccess;
    };
}

}  // namespace

std::vector<CommandSpec> spiCommands() {
    return {
        {"spi send",
         "spi send DWORD",
         {},
         {{"DWORD"}},
         "send a 32-bit word over SPI",
         "Sends the 32-bit word DWORD over SPI, as it is.\n"
         "\n"
         "  DWORD  0 to 0xffffffff\n"
         "\n"
         "example: dravo spi send 0xbeef0050\n",
         parseSpiSend,
         kNeedsBoard},
        {"spi get",
         "spi get REG",
         {},
         {{"REG"}},
         "read an SPI register",
         "Reads SPI register REG and prints its 32-bit value. The library answers 1\n"
         "both for a failed read and for a register that reads 1; the read is one\n"
         "exchange with the board, which sets the system's last-error code only when\n"
         "it fails, so a 1 with that code set is a failed read (nothing printed, exit\n"
         "1) and a 1 without it is the register's value.\n"
         "\n"
         "  REG    0 to 0xfff\n"
         "\n"
         "example: dravo spi get 0x005\n",
         parseSpiGet,
         kNeedsBoard},
    };
}

}  // namespace dravo
