// open, close, address, hwaddr: the board connection and the I2C addresses.
#include "cli/command.h"

namespace dravo {

namespace {

// The bound of 0xFF on both fields is what makes the casts to 8 bits in the parsers lossless.
const Field kDeviceField{"DEV", 0, 0xFF, true};
const Field kHwField{"HW", 0, 0xFF, true};

// Takes the addresses from the context as they are at the call, so a command that changes them
// must do so first. With hardware address 0xa0 and device 0x50 the word is 0xa050.
Report addressReport(const Context& ctx) {
    Report report(ctx.command());
    report.set("address_word", static_cast<long long>(ctx.addressWord()))
        .set("hw_address", static_cast<long long>(ctx.hwAddress()))
        .set("device_address", static_cast<long long>(ctx.deviceAddress()));
    return report;
}

// The lines checked after this one address the target it chooses.
void planTarget(Words& words, std::optional<std::uint8_t> device, std::optional<std::uint8_t> hw) {
    // This acts while lines are parsed, before any action has changed the Context, so later lines
    // can be checked against the right target. Without a scope there is nothing to keep. An
    // address that was not given leaves the scope's value alone, so "hwaddr" without HW changes
    // nothing here.
    LineScope* scope = words.scope();
    if (scope == nullptr) return;
    if (device) scope->device = *device;
    if (hw) scope->hw = hw;
}

// Takes neither flags nor arguments; all the work is in the action, which opens the board and then
// reports the path it learned.
Action parseOpen(Words& words) {
    words.rejectOtherFlags();
    words.expect({}, 0);
    return [](Context& ctx) {
        // A failed open returns the exit code alone, with no report, since there is no path or
        // library output to present as a result.
        if (!ctx.open(false)) return kBoardFailure;
        Report report(ctx.command());
        const std::string& path = ctx.devicePath();
        // Without the library's lines (none could be caught, or not all)
        // there is no path to show.
        report.set("device", path.empty() ? Json(nullptr) : Json(path))
            .set("implicit", false)
            .set("library_output", ctx.libraryOutput())
            .line(path.empty() ? "opened a board; the device path is unknown (the library's "
                                 "lines could not be caught)"
                               : "opened " + path);
        ctx.out.result(report);
        return kSuccess;
    };
}

Action parseClose(Words& words) {
    words.rejectOtherFlags();
    words.expect({}, 0);
    return [](Context& ctx) {
        // The return value tells whether a board was open, and it must be kept because the report
        // is made after the close. Closing with no board open counts as success and only changes
        // the text.
        const bool wasOpen = ctx.close();
        Report report(ctx.command());
        report.set("was_open", wasOpen).line(wasOpen ? "closed" : "no board was open");
        ctx.out.result(report);
        return kSuccess;
    };
}

// The choice is made twice with the same values: planTarget records it for the checking of later
// lines, and the action applies it to the Context when it runs. Both are needed, since parsing and
// running happen at different times.
Action parseAddress(Words& words) {
    words.rejectOtherFlags();
    words.expect({"DEV"}, 2);
    const auto device = static_cast<std::uint8_t>(parseNumber(kDeviceField, words.at(0)));
    std::optional<std::uint8_t> hw;
    if (words.count() > 1) hw = static_cast<std::uint8_t>(parseNumber(kHwField, words.at(1)));
    planTarget(words, device, hw);
    return [device, hw](Context& ctx) {
        // A HW left out is passed on as an empty optional and not as 0, which is itself an address
        // that can be chosen. The report follows the call so that it shows the new word.
        ctx.chooseAddress(device, hw);
        Report report = addressReport(ctx);
        report.line("I2C address word " + hex(ctx.addressWord(), 4) + " (hardware address " +
                    hex(ctx.hwAddress(), 2) + ", device address " + hex(ctx.deviceAddress(), 2) +
                    ")");
        ctx.out.result(report);
        return kSuccess;
    };
}

// Unlike address, this one sends to the board, and HW may be missing: then the action sends the
// hardware address the context already has. The device address is passed as empty in both places,
// as this command does not choose one.
Action parseHwAddress(Words& words) {
    words.rejectOtherFlags();
    words.expect({}, 1);
    std::optional<std::uint8_t> hw;
    if (words.count() > 0) hw = static_cast<std::uint8_t>(parseNumber(kHwField, words.at(0)));
    planTarget(words, std::nullopt, hw);
    return [hw](Context& ctx) {
        breldravo::Connection& board = ctx.board();
        // This must come before sendHwAddress, which takes no argument and so can only send an
        // address chosen beforehand. On a failed send the choice has already been made, and the
        // message names that address.
        if (hw) ctx.chooseAddress(std::nullopt, hw);
        if (!board.sendHwAddress())
            return ctx.fail(
                kBoardFailure,
                "Dravo_SetI2CHWAddress failed sending hardware address " + hex(ctx.hwAddress(), 2),
                ctx.boardHint());
        Report report = addressReport(ctx);
        report.line("sent hardware address " + hex(ctx.hwAddress(), 2));
        ctx.out.result(report);
        return kSuccess;
    };
}

}  // namespace

// Only hwaddr is marked kNeedsBoard. Open opens the board itself, close has an answer for when
// none is open, and address just records a choice, so these three can run without one.
std::vector<CommandSpec> connectionCommands() {
    return {
        {"open",
         "open",
         {},
         {},
         "open the board and show its device path",
         "Opens the first board found (closing one already open) and prints its device\n"
         "path after the library's own connection lines. Other commands open the board\n"
         "by themselves when they need it.\n"
         "\n"
         "example: dravo open\n",
         parseOpen},
        {"close",
         "close",
         {},
         {},
         "close the board",
         "Closes the board; in a session the next command that needs it opens it again.\n"
         "\n"
         "session example: close\n",
         parseClose},
        {"address",
         "address DEV [HW]",
         {},
         {{"DEV"}, {"HW"}},
         "choose the I2C device (and hardware) address",
         "Chooses the I2C target of the commands that follow: device address DEV and,\n"
         "if given, hardware address HW (the library's default after an open is 0xa0).\n"
         "Their I2C address word is HW << 8 | DEV. Sends nothing; in a session the\n"
         "choice holds for the rest of it. -a and --hw do the same for one command.\n"
         "\n"
         "  DEV  device address, 0 to 0xff (3 until chosen)\n"
         "  HW   hardware address, 0 to 0xff\n"
         "\n"
         "session example: address 0x50 0xa0\n",
         parseAddress},
        {"hwaddr",
         "hwaddr [HW]",
         {},
         {{"HW"}},
         "send the I2C hardware address to the board",
         "Sends the hardware address (HW if given, else the current one) to the board.\n"
         "\n"
         "  HW   hardware address, 0 to 0xff\n"
         "\n"
         "example: dravo hwaddr 0xa0\n",
         parseHwAddress,
         kNeedsBoard},
    };
}

}  // namespace dravo
