// get, set, dump: runs of I2C byte registers and 16-bit word registers.
#include "command.h"
#include "register_table.h"

namespace dravo {

namespace {

// The upper limits matter beyond the message: they let parseSet() narrow a parsed value to 16
// bits, and later to 8, without losing any of it.
const Field kByteValue{"VALUE", 0, 0xFF, true};
const Field kWordValue{"VALUE", 0, 0xFFFF, true};

// Widens the values to one element type, so byte and word runs go into a report the same way.
template <class T>
std::vector<long long> numbers(const std::vector<T>& values) {
    return std::vector<long long>(values.begin(), values.end());
}

// Names a run for an error message, as in "3 word registers from" and the first address. The
// plural depends on count alone.
std::string runText(size_t count, bool words, std::uint64_t first) {
    return std::to_string(count) + (words ? " word register" : " byte register") +
           (count == 1 ? "" : "s") + " from " + hex(first, 4);
}

// The keys that get, set and dump have in common. "width" tells a reader of the report whether the
// values are bytes or words.
Report transferReport(const Context& ctx, std::uint64_t first, bool words) {
    Report report(ctx.command());
    report.set("address_word", static_cast<long long>(ctx.addressWord()))
        .set("register", static_cast<long long>(first))
        .set("width", static_cast<long long>(words ? 16 : 8));
    return report;
}

// Hands back the code from ctx.fail(), so an action can return it directly. The message names the
// whole run, not the register at which it broke off.
ExitCode refused(Context& ctx, const char* call, const char* doing,
                 const std::string& what) {
    return ctx.fail(kBoardFailure,
                    std::string(call) + " failed " + doing + " " + what + " of I2C target " +
                        hex(ctx.addressWord(), 4),
                    ctx.targetHint());
}

// Works in two stages, like the other parsers here: the words are checked now, and the returned
// action uses the board later. A bad argument is thus found before the board is asked for.
Action parseGet(Words& words) {
    // Taken out first, or rejectOtherFlags() would meet -w as a flag it does not know.
    const bool wide = words.takeFlag("-w", "--word");
    words.rejectOtherFlags();
    words.expect({"REG"}, 2);
    const std::uint64_t first = parseNumber(kRegisterField, words.at(0));
    // parseCount() is given the first register because the room left up to 0xffff depends on it:
    // from 0xfffe on, 2 registers remain.
    const std::uint64_t count = words.count() > 1 ? parseCount(words.at(1), first, "REG") : 1;
    // Captures copies, because the action runs after this function's locals are gone.
    return [=](Context& ctx) {
        breldravo::Connection& board = ctx.board();
        Report report = transferReport(ctx, first, wide);
        if (wide) {
            // The vector's size is the only word the connection gets of how many registers to
            // read, so it must be sized before the call.
            std::vector<std::uint16_t> values(count);
            if (!board.readI2CWords(static_cast<std::uint16_t>(first), values))
                return refused(ctx, "Dravo_ReadI2CWord", "reading", runText(count, true, first));
            // Four hex digits for a word here and two for a byte below, while "values" carries
            // plain numbers in both cases.
            report.set("values", numbers(values)).line(hexList(numbers(values), 4));
        } else {
            std::vector<std::uint8_t> values(count);
            if (!board.readI2C(static_cast<std::uint16_t>(first), values))
                return refused(ctx, "Dravo_ReadI2C", "reading", runText(count, false, first));
            report.set("values", numbers(values)).line(hexList(numbers(values), 2));
        }
        ctx.out.result(report);
        return kSuccess;
    };
}

Action parseSet(Words& words) {
    const bool wide = words.takeFlag("-w", "--word");
    words.rejectOtherFlags();
    // No upper limit on the words here. The run's length is limited on the next lines, where the
    // first register is known.
    words.expect({"REG", "VALUE"}, SIZE_MAX);
    const std::uint64_t first = parseNumber(kRegisterField, words.at(0));
    // One less than the words, as the first is REG. With 0xffff as REG, only a single VALUE fits.
    checkRunLength(words.count() - 1, first, "REG");
    // Sixteen bits for either width, so one loop serves both. The range is chosen by the flag:
    // 0x1FF is taken with -w and refused without it.
    std::vector<std::uint16_t> values;
    for (size_t i = 1; i < words.count(); ++i)
        values.push_back(static_cast<std::uint16_t>(parseNumber(wide ? kWordValue : kByteValue, words.at(i))));
    return [=](Context& ctx) {
        breldravo::Connection& board = ctx.board();
        if (wide) {
            if (!board.writeI2CWords(static_cast<std::uint16_t>(first), values))
                return refused(ctx, "Dravo_WriteI2CWord", "writing", runText(values.size(), true, first));
        } else {
            // writeI2C() takes bytes, so the values are narrowed here. Each was held to 0xFF when
            // parsed, so none changes.
            const std::vector<std::uint8_t> bytes(values.begin(), values.end());
            if (!board.writeI2C(static_cast<std::uint16_t>(first), bytes))
                return refused(ctx, "Dravo_WriteI2C", "writing", runText(values.size(), false, first));
        }
        // Built once the write has succeeded. It has values but no text lines, unlike the reports
        // of get and dump.
        Report report = transferReport(ctx, first, wide);
        report.set("values", numbers(values));
        ctx.out.result(report);
        return kSuccess;
    };
}

Action parseDump(Words& words) {
    const bool wide = words.takeFlag("-w", "--word");
    words.rejectOtherFlags();
    words.expect({}, 2);
    const std::uint64_t first = words.count() > 0 ? parseNumber({"FIRST", 0, 0xFFFF, true}, words.at(0)) : 0;
    // FIRST is the lower limit of LAST, so the subtraction below cannot wrap. Without LAST the low
    // eight bits are filled: FIRST 0x120 gives 0x1FF.
    const std::uint64_t last =
        words.count() > 1 ? parseNumber({"LAST", first, 0xFFFF, true}, words.at(1))
                          : (first | 0xFF);
    // Both ends count: 0x120 to 0x1FF is 224 registers. The full range gives 65536, one more than
    // 16 bits hold.
    const size_t count = static_cast<size_t>(last - first + 1);
    return [=](Context& ctx) {
        breldravo::Connection& board = ctx.board();
        Report report = transferReport(ctx, first, wide);
        report.set("last", static_cast<long long>(last));
        std::vector<std::string> lines;
        if (wide) {
            std::vector<std::uint16_t> values(count);
            if (!board.readI2CWords(static_cast<std::uint16_t>(first), values))
                return refused(ctx, "Dravo_ReadI2CWord", "reading", runText(count, true, first));
            report.set("values", numbers(values));
            // The table gets the first register along with the values, since the values alone do
            // not say where they were read. The cast loses nothing, as FIRST is at most 0xffff.
            lines = wordTable(ctx.addressWord(), static_cast<std::uint16_t>(first), values);
        } else {
            std::vector<std::uint8_t> values(count);
            if (!board.readI2C(static_cast<std::uint16_t>(first), values))
                return refused(ctx, "Dravo_ReadI2C", "reading", runText(count, false, first));
            report.set("values", numbers(values));
            lines = byteTable(ctx.addressWord(), static_cast<std::uint16_t>(first), values);
        }
        // Lines are added only after a read that succeeded, so a refused dump prints no part of a
        // table.
        for (std::string& line : lines) report.line(std::move(line));
        ctx.out.result(report);
        return kSuccess;
    };
}

}  // namespace

// The help texts repeat limits and defaults that the parsers above enforce, such as 0xffff and the
// block of 256, so a change to one needs the other. kNeedsBoard stands on all three, as each
// action calls ctx.board().
std::vector<CommandSpec> i2cCommands() {
    return {
        {"get", "get [-w] REG [COUNT]", "read I2C byte registers (-w: word registers)",
         "Reads COUNT registers of the I2C target from REG on and prints them in hex,\n"
         "as i2cget does: byte registers, or 16-bit word registers with -w.\n"
         "\n"
         "  REG    first register, 0 to 0xffff\n"
         "  COUNT  how many, 1 up to the last register 0xffff (default 1)\n"
         "\n"
         "example: dravo get 0x10 3\n",
         parseGet, kNeedsBoard},
        {"set", "set [-w] REG VALUE...", "write I2C byte registers (-w: word registers)",
         "Writes the VALUEs to the registers of the I2C target from REG on, as i2cset\n"
         "does: bytes 0 to 0xff, or 16-bit words 0 to 0xffff with -w. A failure stops\n"
         "the run; the values before it were written.\n"
         "\n"
         "  REG    first register, 0 to 0xffff\n"
         "\n"
         "example: dravo set 0x10 0x11 0x22 0x33\n",
         parseSet, kNeedsBoard},
        {"dump", "dump [-w] [FIRST [LAST]]", "hex table of I2C registers",
         "Reads registers FIRST to LAST of the I2C target and prints them as a hex\n"
         "table, as i2cdump does: 16 byte registers a row with an ASCII column, or 8\n"
         "word registers a row with -w. LAST defaults to the end of FIRST's block of\n"
         "256 (so 0 to 0xff without arguments). The simulator can load this table\n"
         "back as a register image (BRELDRAVO_SIM_IMAGE).\n"
         "\n"
         "  FIRST  0 to 0xffff (default 0)\n"
         "  LAST   FIRST to 0xffff\n"
         "\n"
         "example: dravo dump 0x00 0x1f\n",
         parseDump, kNeedsBoard},
    };
}

}  // namespace dravo
