// get, set, dump: runs of I2C byte registers and 16-bit word registers, one
// library call per register (see register_io.h), so that a failure names its
// register and what was read before it is shown.
#include "cli/command.h"
#include "base/interrupt.h"
#include "map/map_guard.h"
#include "board/register_io.h"

namespace dravo {

namespace {

// VALUE and MASK each come in two widths, chosen by -w. The upper bounds ensure that the parsed
// numbers fit the 16-bit variables they are cast to, and that a byte register is not given more
// than 0xff.
const Field kByteValue{"VALUE", 0, 0xFF, true};
const Field kWordValue{"VALUE", 0, 0xFFFF, true};
const Field kByteMask{"MASK", 0, 0xFF, true};
const Field kWordMask{"MASK", 0, 0xFFFF, true};

// The part of the report that get and set share. The register is the first of the run; the values
// added later belong to it and those that follow, in order.
Report transferReport(const Context& ctx, std::uint64_t first, bool words) {
    Report report(ctx.command());
    report.set("address_word", ctx.addressWord())
        .set("register", first)
        .set("width", words ? 16 : 8);
    return report;
}

// The values read, failed ones as null.
Json jsonValues(const RegisterRun& run) {
    // A failed register keeps its place as null, so a value's index plus the first register is
    // still its address.
    Json values = Json::array();
    for (const auto& value : run.values) values.push_back(value ? Json(*value) : Json(nullptr));
    return values;
}

std::string hexValues(const RegisterRun& run, bool wide) {
    std::string text;
    for (const auto& value : run.values) {
        // Text has no null to hold a place, so it ends at the first failed read: 0x11, 0x22 and a
        // failure give two values. If the first read failed the result is empty, and get then
        // prints no line.
        if (!value) break;
        if (!text.empty()) text += ' ';
        text += valueHex(*value, wide);
    }
    return text;
}

// Shared ending for a get that was interrupted: the report with the values read so far goes out
// along with the count, under the exit code for interruptions.
ExitCode interrupted(Context& ctx, const Report& report, std::size_t done, std::size_t count) {
    return ctx.failWith(report, interruptedExit(),
                        "interrupted after " + std::to_string(done) + " of " +
                            std::to_string(count) + " registers");
}

// -y (kYesOption): taken and ignored.
void takeYes(Words& words) { words.takeFlag("-y", "--yes"); }

// All checks on the words and the map are made here; the action only reads and reports. It copies
// the start, count and width, since the words are not there for it later.
Action parseGet(Words& words) {
    const bool wide = words.takeFlag("-w", "--word");
    const bool force = words.takeFlag("-f", "--force");
    takeYes(words);
    words.rejectOtherFlags();
    words.expect({"REG"}, 2);
    const std::uint64_t first = parseRegister(words.at(0));
    // The count is checked against the start, so the run cannot pass the last register: from
    // 0xfff0 at most 16 fit. This also keeps the narrowing of first and count in the action
    // harmless.
    const std::uint64_t count = words.count() > 1 ? parseCount(words.at(1), first, "REG") : 1;
    guardRegisters(words.map(), first, count, wide, Use::kRead, force);
    return [=](Context& ctx) {
        // With kStop the run ends at the first failure, so there is at most one failed register
        // and it is the last entry. That is why the count of good values below is the size less
        // one, and why front() names the register that stopped the run.
        const RegisterRun run =
            readRegisters(ctx.board(), static_cast<std::uint16_t>(first),
                          static_cast<std::size_t>(count), wide, AtFailure::kStop);
        Report report = transferReport(ctx, first, wide);
        // The values up to the failed one (null in JSON), which ends the run.
        const std::size_t good = run.failed.empty() ? run.values.size() : run.values.size() - 1;
        report.set("values", jsonValues(run));
        const std::string text = hexValues(run, wide);
        if (!text.empty()) report.line(text);
        // A failure is handled before an interruption. In both cases the values are already in the
        // report, so what was read is still shown.
        if (!run.failed.empty()) {
            report.set("failed", run.failed);
            return ctx.failWith(
                report, kBoardFailure,
                readFailed(ctx, run.failed.front(), wide) + before(good, "register", "read"),
                ctx.targetHint());
        }
        if (run.interrupted) return interrupted(ctx, report, good, count);
        ctx.out.result(report);
        return kSuccess;
    };
}

// set -m MASK: each register is read and only the MASK bits are changed;
// set -r: each register is read back after its write and compared.
struct SetPlan {
    std::uint16_t first;
    bool wide;
    // Empty means a plain write with no read before it. A mask of 0 is different: each register is
    // read and its old value written back.
    std::optional<std::uint16_t> mask;
    bool readBack;
    // One value for each register, the first for SetPlan's first register and the rest for those
    // after it.
    std::vector<std::uint16_t> values;
};

// Handles one register at a time: read and merge if there is a mask, write, then read back if
// asked. The first problem ends the run, and the registers already written keep their new values,
// so each exit reports how far it got.
ExitCode runSet(Context& ctx, const SetPlan& plan) {
    breldravo::Connection& board = ctx.board();
    Report report = transferReport(ctx, plan.first, plan.wide);
    if (plan.mask) report.set("mask", *plan.mask);
    std::vector<std::uint16_t> written;
    // It refers to the report and the written list instead of copying them, so a call at any point
    // in the loop reports what has been written by then.
    const auto stopped = [&](ExitCode code, const std::string& message, const std::string& hint) {
        report.set("values", written).set("written", written.size());
        return ctx.failWith(report, code, message, hint);
    };
    for (std::size_t i = 0; i < plan.values.size(); ++i) {
        // Asked only between registers, so a register that was begun is finished, including its
        // read back. At this point i is the number of registers already written.
        if (interruptRequested())
            return stopped(interruptedExit(),
                           "interrupted after writing " + std::to_string(i) + " of " +
                               std::to_string(plan.values.size()) + " registers",
                           "");
        // The sum stays within 16 bits because parseSet checked the run's length: three values
        // from 0xfffe would need register 0x10000.
        const auto reg = static_cast<std::uint16_t>(plan.first + i);
        std::uint16_t value = plan.values[i];
        if (plan.mask) {
            const std::optional<std::uint16_t> old = readRegister(board, reg, plan.wide);
            if (!old)
                return stopped(kBoardFailure,
                               readFailed(ctx, reg, plan.wide) +
                                   " to change its -m bits; not written" +
                                   before(i, "register", "written"),
                               ctx.targetHint());
            // Bits outside the mask come from the old value and those inside from the new one.
            // With old 0xa5, mask 0x0f and value 0x33 this is 0xa0 | 0x03 = 0xa3. The old value is
            // needed for this, so a failed read stops the run before the write.
            value = static_cast<std::uint16_t>((*old & ~*plan.mask) | (value & *plan.mask));
        }
        const std::string failure =
            writeRunRegister(ctx, reg, plan.wide, value, i, plan.mask.has_value());
        // An empty text means that the write succeeded; otherwise it is already the complete
        // message. The register is then not added to the written list.
        if (!failure.empty()) return stopped(kBoardFailure, failure, ctx.targetHint());
        // Recorded before the read back, since the write has been made whatever the read shows: a
        // failed or differing read back still counts this register as written. The list holds the
        // merged value, 0xa3 in the example above and not the 0x33 that was typed.
        written.push_back(value);
        if (!plan.readBack) continue;
        const std::optional<std::uint16_t> back = readRegister(board, reg, plan.wide);
        if (!back)
            return stopped(kBoardFailure,
                           std::string(readCall(plan.wide)) + " failed reading back " +
                               registerKind(plan.wide) + " " + hex(reg, 4) + ofTarget(ctx) +
                               " (it was written)",
                           ctx.targetHint());
        // Compares with the merged value actually sent, so with -m the bits outside the mask must
        // have stayed the same too. A difference gets no hint about the target, because the
        // exchange itself worked.
        if (*back != value)
            return stopped(kBoardFailure,
                           std::string(registerKind(plan.wide)) + " " + hex(reg, 4) + ": wrote " +
                               valueHex(value, plan.wide) + ", read back " +
                               valueHex(*back, plan.wide),
                           "");
    }
    report.set("values", written);
    ctx.out.result(report);
    return kSuccess;
}

// Parses everything before the first write, so a bad value at the end of the list leaves all
// registers untouched.
Action parseSet(Words& words) {
    SetPlan plan;
    plan.wide = words.takeFlag("-w", "--word");
    plan.readBack = words.takeFlag("-r", "--read-back");
    const bool force = words.takeFlag("-f", "--force");
    takeYes(words);
    const std::optional<std::string> mask = words.takeOption("-m", "--mask");
    words.rejectOtherFlags();
    // The number of values has no limit of its own here; checkRunLength below sets it by what fits
    // after REG. One is subtracted from the count there because the first word is REG.
    words.expect({"REG", "VALUE"}, SIZE_MAX);
    const std::uint64_t first = parseRegister(words.at(0));
    checkRunLength(words.count() - 1, first, "REG");
    // The whole run is checked for writing, and for reading as well when -m or -r will read it, so
    // a register that allows only one of the two is noticed before the run starts.
    guardRegisters(words.map(), first, words.count() - 1, plan.wide, Use::kWrite, force);
    // -m and -r read the registers too.
    if (mask || plan.readBack)
        guardRegisters(words.map(), first, words.count() - 1, plan.wide, Use::kRead, force);
    plan.first = static_cast<std::uint16_t>(first);
    if (mask)
        plan.mask =
            static_cast<std::uint16_t>(parseNumber(plan.wide ? kWordMask : kByteMask, *mask));
    // Starts at 1 because word 0 is REG. The order of the words is kept, as a value's position
    // decides its register.
    for (std::size_t i = 1; i < words.count(); ++i)
        plan.values.push_back(static_cast<std::uint16_t>(
            parseNumber(plan.wide ? kWordValue : kByteValue, words.at(i))));
    return [plan](Context& ctx) { return runSet(ctx, plan); };
}

}  // namespace

// Dump is built by its own function and placed last, so the three register commands are listed
// together.
std::vector<CommandSpec> i2cCommands() {
    return {
        {"get",
         "get [-w] REG [COUNT]",
         {kWordOption, kForceOption, kYesOption},
         {{"REG", Holds::kRegister}, {"COUNT"}},
         "read I2C byte registers (-w: word registers)",
         "Reads COUNT registers of the I2C target from REG on and prints them in hex,\n"
         "as i2cget does: byte registers, or 16-bit word registers with -w. A failed\n"
         "read stops the run: the values before it are printed, the failed register\n"
         "is named on stderr, and the exit code is 1.\n"
         "\n"
         "  REG    first register, 0 to 0xffff, or a NAME or NAME.FIELD of the register\n"
         "         map (--map)\n"
         "  COUNT  how many, 1 up to the last register 0xffff (default 1)\n"
         "  -f     read registers the loaded map marks write-only too\n"
         "\n"
         "example: dravo get 0x10 3\n",
         parseGet,
         kNeedsBoard,
         FieldUse::kRead},
        {"set",
         "set [-w] [-m MASK] [-r] REG VALUE...",
         {kWordOption, valueOption("-m", "--mask", "MASK"), flagOption("-r", "--read-back"),
          kForceOption, kYesOption},
         {{"REG", Holds::kRegister}, {"VALUE"}},
         "write I2C byte registers (-w: word registers)",
         "Writes the VALUEs to the registers of the I2C target from REG on, as i2cset\n"
         "does: bytes 0 to 0xff, or 16-bit words 0 to 0xffff with -w. A failure stops\n"
         "the run and names its register; the values before it were written. A byte\n"
         "write names no device, so the first of each set is led by a word setup\n"
         "request that names the target and writes no register.\n"
         "\n"
         "  REG          first register, 0 to 0xffff, or a NAME or NAME.FIELD of the\n"
         "               register map (--map); a field is read, changed and written back\n"
         "  -m MASK      read each register first and change only the bits set in MASK\n"
         "  -r           read each register back after writing it and compare\n"
         "  -f           write registers the loaded map marks read-only too\n"
         "\n"
         "The VALUEs are values only: for i2cset's arguments (bus, chip, register,\n"
         "value) type 'dravo i2cset -y 1 0x48 0x10 0x59'.\n"
         "\n"
         "example: dravo set 0x10 0x11 0x22 0x33\n",
         parseSet,
         kNeedsBoard,
         FieldUse::kSet},
        dumpCommand(),
    };
}

}  // namespace dravo
