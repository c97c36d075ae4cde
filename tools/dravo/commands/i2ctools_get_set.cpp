// i2cget and i2cset: one register read or written as i2c-tools does it,
// on the chip named on the line.
#include "commands/i2ctools.h"
#include "base/interrupt.h"
#include "board/register_io.h"
#include "map/map_guard.h"

namespace dravo {

namespace {

// What one i2cget line asks for, settled by the parser. A length of 0 doubles as the sign that
// this is a single read, so block mode must not leave it at 0.
struct GetPlan {
    std::uint8_t chip;
    std::uint16_t reg;
    bool wide;
    std::size_t length;  // mode i: the byte registers read from reg on; else 0
};

// Mode i: the run of byte registers on one line, "0x45 0x45 0x50"; the
// values before a failed read are printed too, as get does.
ExitCode runI2cBlockGet(Context& ctx, const GetPlan& plan) {
    // The read stops at the first failure, so the values form one unbroken run from plan.reg on.
    const RegisterRun run =
        readRegisters(ctx.board(), plan.reg, plan.length, false, AtFailure::kStop);
    std::vector<std::uint16_t> values;
    std::string line;
    for (const std::optional<std::uint16_t>& value : run.values) {
        // The first empty entry ends the run. From here values.size() is the number of registers
        // read, which both messages below rely on.
        if (!value) break;
        values.push_back(*value);
        line += (line.empty() ? "" : " ") + valueHex(*value, false);
    }
    // Filled in before the outcome is looked at, so a failed or interrupted read still reports the
    // values it got.
    Report report = chipReport(ctx, plan.reg, false);
    report.set("values", values);
    if (!line.empty()) report.line(line);
    // A failed read is reported ahead of an interruption when the run carries both.
    if (!run.failed.empty())
        return ctx.failWith(
            report, kBoardFailure,
            readFailed(ctx, run.failed.front(), false) + before(values.size(), "register", "read"),
            ctx.targetHint());
    if (run.interrupted)
        return ctx.failWith(report, interruptedExit(),
                            "interrupted after " + std::to_string(values.size()) + " of " +
                                std::to_string(plan.length) + " registers");
    ctx.out.result(report);
    return kSuccess;
}

// Sends block reads to runI2cBlockGet and handles one byte or word register itself. Both build
// their report through chipReport, so this has to run inside onChip.
ExitCode runI2cGet(Context& ctx, const GetPlan& plan) {
    if (plan.length > 0) return runI2cBlockGet(ctx, plan);
    const std::optional<std::uint16_t> value = readRegister(ctx.board(), plan.reg, plan.wide);
    if (!value)
        return ctx.fail(kBoardFailure, readFailed(ctx, plan.reg, plan.wide), ctx.targetHint());
    Report report = chipReport(ctx, plan.reg, plan.wide);
    report.set("value", *value).line(valueHex(*value, plan.wide));
    ctx.out.result(report);
    return kSuccess;
}

// Takes the flags first, so that only positional words are left to count, then checks these from
// left to right. Each refusal is thrown here, before the action exists. For "1 0x03 0x10 i 4" the
// plan becomes chip 0x03, register 0x10, byte registers, length 4.
Action parseI2cGet(Words& words) {
    refuseUnservedOptions(words);
    const bool force = takeI2cToolsFlags(words);
    words.takeFlag("-a", nullptr);
    words.rejectOtherFlags();
    words.expect({"I2CBUS", "CHIP-ADDRESS"}, 5);
    checkBus(words.at(0));
    // Starts as a single byte read of register 0; the register, width and length are filled in
    // below as their words are checked.
    GetPlan plan{parseChip(words.at(1)), 0, false, 0};
    if (words.count() < 3)
        throw UsageError(
            "missing DATA-ADDRESS: the board reads a register by its address (it has no "
            "receive-byte read)");
    plan.reg = parseDataAddress(words.at(2));
    // With no MODE word the read is of a byte register. Mode i leaves wide false as well, since a
    // block is made of byte registers.
    const char mode = words.count() > 3 ? parseMode(words.at(3), "bwi") : 'b';
    plan.wide = mode == 'w';
    // Checked before LENGTH is parsed, so a stray fifth word after b or w is refused whatever it
    // holds.
    if (words.count() > 4 && mode != 'i')
        throw UsageError("LENGTH is for mode i (an I2C block read), not mode " +
                         std::string(1, mode));
    // As i2cget: 1 to 32 bytes, 32 unless given.
    if (mode == 'i')
        plan.length =
            words.count() > 4
                ? static_cast<std::size_t>(parseNumber({"LENGTH", 1, 32, false}, words.at(4)))
                : 32;
    // Called for single reads as well, with the length still 0.
    checkRunLength(plan.length, plan.reg, "DATA-ADDRESS");
    // The length is raised to at least 1 because 0 stands for a single read, which still has one
    // register to check against the chip's map.
    guardRegisters(mapOfChip(words, plan.chip), plan.reg, std::max<std::size_t>(plan.length, 1),
                   plan.wide, Use::kRead, force);
    // The plan is captured by value because the parser's local is gone when the action runs. The
    // inner lambda may use references, since onChip calls it before returning.
    return [plan](Context& ctx) {
        return onChip(ctx, plan.chip, [&] { return runI2cGet(ctx, plan); });
    };
}

// What one i2cset line asks for. The parser makes sure that values is not empty, and that mask and
// readBack go only with a single value, so the run can apply both to the first register alone.
struct SetPlan {
    std::uint8_t chip;
    std::uint16_t first;
    bool wide;
    std::optional<std::uint16_t> mask;
    bool readBack;
    std::vector<std::uint16_t> values;  // more than one in block mode i
};

// The value -m leaves: the old value outside MASK, the new one inside.
std::optional<std::uint16_t> maskedValue(Context& ctx, const SetPlan& plan) {
    // Without a mask the value goes out as typed and the register is not read. An empty result
    // means that the read needed for the mask failed, and the caller must then write nothing.
    const std::uint16_t value = plan.values.front();
    if (!plan.mask) return value;
    const std::optional<std::uint16_t> old = readRegister(ctx.board(), plan.first, plan.wide);
    if (!old) return std::nullopt;
    // With old 0x5a, MASK 0x0f and VALUE 0x33, the old part is 0x50 and the new part 0x03, giving
    // 0x53. The arithmetic is done in int, so the cast brings it back to 16 bits.
    return static_cast<std::uint16_t>((*old & ~*plan.mask) | (value & *plan.mask));
}

// Works in three stages: the read for -m if there is a mask, the writes in rising register order,
// and the read back for -r. Each stage can end the command, and the report then lists the values
// written up to that point.
ExitCode runI2cSet(Context& ctx, const SetPlan& plan) {
    Report report = chipReport(ctx, plan.first, plan.wide);
    if (plan.mask) report.set("mask", *plan.mask);
    std::vector<std::uint16_t> written;
    // Captures report and written by reference, so it reports what has been written at the moment
    // it is called: nothing if the masking read fails, and the full list if the read back fails.
    const auto stopped = [&](const std::string& message) {
        report.set("values", written).set("written", written.size());
        return ctx.failWith(report, kBoardFailure, message, ctx.targetHint());
    };
    // Worked out before the loop, so a failed read leaves the register untouched.
    const std::optional<std::uint16_t> first = maskedValue(ctx, plan);
    if (!first)
        return stopped(readFailed(ctx, plan.first, plan.wide) +
                       " to change its -m bits; not written");
    for (std::size_t i = 0; i < plan.values.size(); ++i) {
        // Asked before each write, never between a write and its entry in written, so the count in
        // the message matches the registers changed.
        if (interruptRequested()) {
            report.set("values", written).set("written", written.size());
            return ctx.failWith(report, interruptedExit(),
                                "interrupted after writing " + std::to_string(i) + " of " +
                                    std::to_string(plan.values.size()) + " registers");
        }
        const auto reg = static_cast<std::uint16_t>(plan.first + i);
        // Only the first value can have been masked; the rest of a block goes out as typed.
        const std::uint16_t value = i == 0 ? *first : plan.values[i];
        const std::string failure =
            writeRunRegister(ctx, reg, plan.wide, value, i, plan.mask.has_value());
        // An empty string means success. On a failure the value is not added to written, and the
        // remaining registers are left alone.
        if (!failure.empty()) return stopped(failure);
        written.push_back(value);
    }
    report.set("values", written);
    // Without -r the report has no text line, so the command has nothing to say in plain output,
    // as i2cset's help promises.
    if (!plan.readBack) {
        ctx.out.result(report);
        return kSuccess;
    }
    const std::optional<std::uint16_t> back = readRegister(ctx.board(), plan.first, plan.wide);
    if (!back)
        return stopped(std::string(readCall(plan.wide)) + " failed reading back " +
                       registerKind(plan.wide) + " " + hex(plan.first, 4) + ofTarget(ctx) +
                       " (it was written)");
    report.set("read_back", *back);
    // Compared with the masked value, not the one typed: in a masked write that turned 0x33 into
    // 0x53, the register should read 0x53. A mismatch is a board failure even though both
    // exchanges went through.
    if (*back != *first) {
        report.line("Warning - data mismatch - wrote " + valueHex(*first, plan.wide) +
                    ", read back " + valueHex(*back, plan.wide));
        return ctx.failWith(report, kBoardFailure,
                            registerKind(plan.wide) + std::string(" ") + hex(plan.first, 4) +
                                ofTarget(ctx) + ": wrote " + valueHex(*first, plan.wide) +
                                ", read back " + valueHex(*back, plan.wide));
    }
    report.line("Value " + valueHex(*first, plan.wide) + " written, readback matched");
    ctx.out.result(report);
    return kSuccess;
}

// MODE comes after a varying number of VALUEs, so it is looked for from the end of the line. The
// width it gives decides the limits for MASK and the VALUEs, so these are parsed only after it is
// known.
Action parseI2cSet(Words& words) {
    refuseUnservedOptions(words);
    const bool force = takeI2cToolsFlags(words);
    words.takeFlag("-a", nullptr);
    SetPlan plan{};
    plan.readBack = words.takeFlag("-r", nullptr);
    const std::optional<std::string> mask = words.takeOption("-m", "--mask");
    words.rejectOtherFlags();
    // No upper limit on the words here, because VALUE may repeat; the block length is checked
    // further down.
    words.expect({"I2CBUS", "CHIP", "DATA-ADDRESS"}, SIZE_MAX);
    checkBus(words.at(0));
    plan.chip = parseChip(words.at(1), "CHIP");
    plan.first = parseDataAddress(words.at(2));
    // One past the last VALUE. It starts at the end of the line and moves back by one if the last
    // word turns out to be MODE.
    std::size_t valuesEnd = words.count();
    char mode = 'b';
    // Numbers start with a digit, so a letter marks a mode. In "1 0x03 0x10 0x59 w" the five words
    // leave valuesEnd at 4, so word 3 is the single VALUE. The test for more than three words
    // keeps DATA-ADDRESS from being taken as a mode.
    if (valuesEnd > 3 && isModeWord(words.at(valuesEnd - 1)))
        mode = parseMode(words.at(--valuesEnd), "bwi");
    // Reached both with no fourth word and with a mode alone, as in "1 0x03 0x10 b".
    if (valuesEnd == 3)
        throw UsageError(
            "missing VALUE: the board writes a register with a value (it has no write of a "
            "data address alone)");
    plan.wide = mode == 'w';
    if (mode != 'i' && valuesEnd > 4)
        throw UsageError("several VALUEs are a block of byte registers: end the line with mode i");
    // Refused even when the block has a single VALUE, since the test is on the mode and not on the
    // count.
    if (mode == 'i' && (mask || plan.readBack))
        throw UsageError(std::string(mask ? "-m" : "-r") +
                         " is for one register (mode b or w), not a block");
    // The first three words are I2CBUS, CHIP and DATA-ADDRESS, so the rest up to valuesEnd is the
    // number of registers written.
    checkRunLength(valuesEnd - 3, plan.first, "DATA-ADDRESS");
    // A value such as 0x1ff is therefore accepted in mode w and refused in modes b and i.
    const std::uint64_t max = plan.wide ? 0xFFFF : 0xFF;
    if (mask) plan.mask = static_cast<std::uint16_t>(parseNumber({"MASK", 0, max, true}, *mask));
    for (std::size_t i = 3; i < valuesEnd; ++i)
        plan.values.push_back(
            static_cast<std::uint16_t>(parseNumber({"VALUE", 0, max, true}, words.at(i))));
    const MapSlot map = mapOfChip(words, plan.chip);
    // Every register of the block is checked before the action is made, so a refused one cannot
    // leave a block half written.
    guardRegisters(map, plan.first, plan.values.size(), plan.wide, Use::kWrite, force);
    // -m and -r read the register too.
    if (plan.mask || plan.readBack)
        guardRegisters(map, plan.first, 1, plan.wide, Use::kRead, force);
    return [plan](Context& ctx) {
        return onChip(ctx, plan.chip, [&] { return runI2cSet(ctx, plan); });
    };
}

}  // namespace

// Ties each command name to its parser, its options and its help. The option lists, usage lines
// and help texts repeat what the parsers accept, down to the LENGTH default of 32, so a change to
// a parser has to be carried over here.
std::vector<CommandSpec> i2cGetSetCommands() {
    return {
        {"i2cget",
         "i2cget [-f] [-y] [-a] I2CBUS CHIP-ADDRESS DATA-ADDRESS [MODE [LENGTH]]",
         {kI2cToolsForce, kI2cToolsYes, flagOption("-a", nullptr), kI2cToolsFunctionality,
          kI2cToolsBusList},
         {{"I2CBUS"}, {"CHIP-ADDRESS"}, {"DATA-ADDRESS"}, {"MODE"}, {"LENGTH"}},
         "read a register with i2cget's arguments",
         "Reads one register of chip CHIP-ADDRESS and prints it as i2cget does: 0x5a,\n"
         "or 0x1234 for a word register. The arguments are i2cget's, so a line from a\n"
         "Linux bench works as typed: any I2CBUS number means the board (dravo drives\n"
         "one). CHIP-ADDRESS is dravo's device address behind the current hardware\n"
         "address (for this command only). Never asks to confirm (-y and -a are\n"
         "accepted and change nothing); -f reads a register the chip's map marks\n"
         "write-only. A failed read is exit 1.\n"
         "Mode i (an I2C block read) reads LENGTH byte registers from DATA-ADDRESS on\n"
         "and prints them on one line as i2cget does: 0x45 0x45 0x50; a failed read\n"
         "stops it, and the values before it are printed.\n"
         "\n"
         "  I2CBUS        any bus number (the board)\n"
         "  CHIP-ADDRESS  device address, 0x00 to 0xff\n"
         "  DATA-ADDRESS  register, 0 to 0xffff\n"
         "  MODE          b: byte register (default), w: word register, i: a block of\n"
         "                byte registers (i2cget's I2C block read)\n"
         "  LENGTH        mode i's number of registers, 1 to 32 (default 32)\n"
         "\n"
         "example: dravo i2cget -y 1 0x03 0x10\n",
         parseI2cGet,
         kNeedsBoard},
        {"i2cset",
         "i2cset [-fyar] [-m MASK] I2CBUS CHIP DATA-ADDRESS VALUE... [MODE]",
         {kI2cToolsForce, kI2cToolsYes, flagOption("-a", nullptr), flagOption("-r", nullptr),
          valueOption("-m", "--mask", "MASK").offering(Offered::kShortName), kI2cToolsFunctionality,
          kI2cToolsBusList},
         {{"I2CBUS"}, {"CHIP"}, {"DATA-ADDRESS"}, {"VALUE"}, {"MODE"}},
         "write a register with i2cset's arguments",
         "Writes VALUE to one register of chip CHIP as i2cset does; with mode i, the\n"
         "VALUEs go to the byte registers from DATA-ADDRESS on. The arguments are\n"
         "i2cset's: any I2CBUS number means the board (dravo drives one), and CHIP\n"
         "(i2cset's chip-address) is dravo's device address behind the current\n"
         "hardware address (for this command only). Never asks to confirm (-y and -a\n"
         "are accepted and change nothing); -f writes a register the chip's map marks\n"
         "read-only (and with -m or -r reads one marked write-only). Prints nothing\n"
         "unless -r. A byte write is led by a word setup that names the chip, as for\n"
         "'dravo set'.\n"
         "\n"
         "  -m MASK       read the register first and change only the bits set in MASK\n"
         "  -r            read the register back: \"Value 0x59 written, readback\n"
         "                matched\", or a mismatch warning and exit 1\n"
         "  I2CBUS        any bus number (the board)\n"
         "  CHIP          device address, 0x00 to 0xff\n"
         "  DATA-ADDRESS  register, 0 to 0xffff\n"
         "  VALUE         0 to 0xff (0xffff in mode w)\n"
         "  MODE          b: byte register (default), w: word register, i: a block of\n"
         "                byte registers\n"
         "\n"
         "example: dravo i2cset -y 1 0x03 0x10 0x59\n",
         parseI2cSet,
         kNeedsBoard},
    };
}

}  // namespace dravo
