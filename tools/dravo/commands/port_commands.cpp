// port get, port set: the board's byte ports.
#include "cli/command.h"

namespace dravo {

namespace {

const Field kPortField{"PORT", 0, 0xFFFF, true};
const Field kValueField{"VALUE", 0, 0xFF, true};

Action parsePortGet(Words& words) {
    words.rejectOtherFlags();
    words.expect({"PORT"}, 1);
    const auto port = static_cast<std::uint16_t>(parseNumber(kPortField, words.at(0)));
    return [port](Context& ctx) {
        breldravo::Connection& board = ctx.board();
        const std::optional<std::uint8_t> value = board.readPort(port);
        if (!value)
            return ctx.fail(kBoardFailure, "Dravo_ReadPort failed reading port " + hex(port, 4),
                            ctx.boardHint());
        Report report(ctx.command());
        report.set("port", static_cast<long long>(port))
            .set("value", static_cast<long long>(*value))
            .line(hex(*value, 2));
        ctx.out.result(report);
        return kSuccess;
    };
}

Action parsePortSet(Words& words) {
    words.rejectOtherFlags();
    words.expect({"PORT", "VALUE"}, 2);
    const auto port = static_cast<std::uint16_t>(parseNumber(kPortField, words.at(0)));
    const auto value = static_cast<std::uint8_t>(parseNumber(kValueField, words.at(1)));
    return [port, value](Context& ctx) {
        breldravo::Connection& board = ctx.board();
        if (!board.writePort(port, value))
            return ctx.fail(
                kBoardFailure,
                "Dravo_WritePort failed writing " + hex(value, 2) + " to port " + hex(port, 4),
                ctx.boardHint());
        Report report(ctx.command());
        report.set("port", static_cast<long long>(port))
            .set("value", static_cast<long long>(value));
        ctx.out.result(report);
        return kSuccess;
    };
}

}  // namespace

std::vector<CommandSpec> portCommands() {
    return {
        {"port get",
         "port get PORT",
         {},
         {{"PORT"}},
         "read a board port",
         "Reads the byte of board port PORT and prints it in hex.\n"
         "\n"
         "  PORT   0 to 0xffff\n"
         "\n"
         "example: dravo port get 0x20\n",
         parsePortGet,
         kNeedsBoard},
        {"port set",
         "port set PORT VALUE",
         {},
         {{"PORT"}, {"VALUE"}},
         "write a board port",
         "Writes the byte VALUE to board port PORT.\n"
         "\n"
         "  PORT   0 to 0xffff\n"
         "  VALUE  0 to 0xff\n"
         "\n"
         "example: dravo port set 0x20 0x5a\n",
         parsePortSet,
         kNeedsBoard},
    };
}

}  // namespace dravo
