// expect (verify) and detect: checking registers against what they should
// hold, and finding the I2C targets behind the hardware address.
#include "cli/command.h"
#include "board/expectation.h"
#include "base/interrupt.h"
#include "map/map_guard.h"
#include "board/register_io.h"
#include "board/target_probe.h"

namespace dravo {

namespace {

// FIRST may be as high as 0xFF because LAST accepts the same top value and starts at FIRST, so a
// range parsed by parseDetect holds one address or more.
const Field kFirstDevice{"FIRST", 0, 0xFF, true};

// The text of a result: "byte register 0x0010: read 0x44, expected 0x40
// under mask 0xf0", or for a field "CTRL.MODE (bits 5:4 of byte register
// 0x0007): read 0x1, expected 0x2".
std::string comparison(const Expectation& e, std::uint16_t read, bool matches) {
    // The expected part prints e.value whole, with the bits outside the mask still in it, so 0x45
    // under mask 0xf0 is shown as 0x45 although only its high digit was compared.
    std::string text = subjectOf(e) + ": read " + shownValue(e, read) +
                       (matches ? " as expected" : ", expected " + shownValue(e, e.value));
    // A field result leaves the mask out, since subjectOf already names the bits. Without a mask
    // every bit was compared and there is nothing to add.
    if (e.mask && !e.field) text += " under mask " + valueHex(*e.mask, e.wide);
    return text;
}

}  // namespace

// Names what was compared, for both the matching and the failing text. The register is named by
// its kind and four hex digits, and a field puts its own name and bits before that.
std::string subjectOf(const Expectation& e) {
    const std::string reg = std::string(registerKind(e.wide)) + " " + hex(e.reg, 4);
    return e.field ? e.field->name + " (" + e.field->bits + " of " + reg + ")" : reg;
}

// Shows either the value read or the expected one in the same form, so the two can be set side by
// side. For a field the value is masked and shifted down: with mask 0x30 and low bit 4, 0x1f gives
// 0x10, shown as 1. An expectation with a field must have a mask too, because it is dereferenced
// here without a test.
std::string shownValue(const Expectation& e, std::uint16_t value) {
    if (!e.field) return valueHex(value, e.wide);
    return hex((value & *e.mask) >> e.field->low, e.field->digits);
}

// Adds the field's own numbers beside the whole register values that runExpect sets. Both are
// masked and shifted as in shownValue, so JSON and text agree; without a field the report stays as
// it is.
void reportField(Report& report, const Expectation& e, std::uint16_t read) {
    if (!e.field) return;
    report.set("field", e.field->name)
        .set("field_value", (read & *e.mask) >> e.field->low)
        .set("field_expected", (e.value & *e.mask) >> e.field->low);
}

// Reads the register once and compares it with the expectation. A failed read and a mismatch give
// the same exit code, but a failed read ends before there is a report, while a mismatch hands over
// the filled report together with its message.
ExitCode runExpect(Context& ctx, const Expectation& e) {
    const std::optional<std::uint16_t> read = readRegister(ctx.board(), e.reg, e.wide);
    if (!read) return ctx.fail(kBoardFailure, readFailed(ctx, e.reg, e.wide), ctx.targetHint());
    // Without a MASK the full width is compared. The default stays in this local and e.mask stays
    // empty, which is how comparison knows not to print a mask nobody gave.
    const std::uint16_t mask = e.mask.value_or(e.wide ? 0xFFFF : 0xFF);
    // Both sides are masked, so stray bits in VALUE cannot cause a mismatch: with mask 0xf0, a
    // read of 0x44 matches an expected 0x4f, as both become 0x40. A mask of 0 matches whatever was
    // read.
    const bool matches = (*read & mask) == (e.value & mask);
    Report report(ctx.command());
    report.set("address_word", ctx.addressWord())
        .set("register", e.reg)
        .set("width", e.wide ? 16 : 8)
        .set("value", *read)
        .set("expected", e.value)
        .set("mask", mask)
        .set("matches", matches);
    reportField(report, e, *read);
    // The report must be complete before this point, because it goes out with the failure as well.
    // The comparison text is the failure message here and a report line only on a match.
    if (!matches) return ctx.failWith(report, kBoardFailure, comparison(e, *read, false));
    report.line(comparison(e, *read, true));
    ctx.out.result(report);
    return kSuccess;
}

namespace {

// Turns the words into an Expectation and returns an action holding a copy of it, so nothing of
// Words is needed when the action runs. Flags are taken first because rejectOtherFlags objects to
// those still left.
Action parseExpect(Words& words) {
    Expectation e{};
    e.wide = words.takeFlag("-w", "--word");
    const bool force = words.takeFlag("-f", "--force");
    words.takeFlag("-y", "--yes");  // dravo never asks
    words.rejectOtherFlags();
    words.expect({"REG", "VALUE"}, 3);
    e.reg = static_cast<std::uint16_t>(parseRegister(words.at(0)));
    // Expect only reads, so the map is asked about a read of one register. This happens while
    // parsing, before the action reads anything from the board.
    guardRegisters(words.map(), e.reg, 1, e.wide, Use::kRead, force);
    // The upper bounds follow the width, which keeps the casts to 16 bits below from losing bits
    // and refuses a value such as 0x100 for a byte register.
    const Field value{"VALUE", 0, e.wide ? 0xFFFFu : 0xFFu, true};
    const Field mask{"MASK", 0, e.wide ? 0xFFFFu : 0xFFu, true};
    e.value = static_cast<std::uint16_t>(parseNumber(value, words.at(1)));
    if (words.count() > 2) e.mask = static_cast<std::uint16_t>(parseNumber(mask, words.at(2)));
    return [e](Context& ctx) { return runExpect(ctx, e); };
}

// i2cdetect's table: 16 device addresses a row, "--" where none answered,
// "XX" where the board had stopped answering; rows of the range only.
std::vector<std::string> detectTable(unsigned first, unsigned last, const TargetProbe& probe) {
    std::vector<std::string> lines = {"     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f"};
    // Rows start at a multiple of 16, so a FIRST of 0x03 begins at row 00 and a FIRST of 0x50 at
    // row 50.
    for (unsigned row = first & ~0xFu; row <= last; row += 16) {
        char cell[16];
        std::snprintf(cell, sizeof cell, "%02x:", row);
        std::string line = cell;
        for (unsigned device = row; device < row + 16; ++device) {
            // The order of the two tests matters: for a device below first the unsigned
            // subtraction would wrap. Comparing with the number of outcomes, not with last, also
            // leaves cells blank that an interrupted scan did not reach. Such cells take three
            // spaces, the width of a printed one, to keep the columns in line; at the row's end
            // they are trimmed again.
            const bool probed = device >= first && device - first < probe.outcomes.size();
            line += probed ? " " + probeCell(probe.outcomes[device - first], device) : "   ";
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// "2 answered (0x50 only at the second read); 115 gave no answer ...".
std::string detectSummary(const TargetProbe& probe) {
    // Collects the addresses that needed the second read. They are counted among those that
    // answered as well, so the bracket explains part of that number and does not add to it. An
    // outcome's address is its index plus probe.first: index 0x4d after a first of 0x03 is 0x50.
    std::string second;
    for (std::size_t i = 0; i < probe.outcomes.size(); ++i)
        if (probe.outcomes[i] == Probed::kAnsweredSecond)
            second += (second.empty() ? "" : ", ") + hex(probe.first + i, 2);
    std::string text =
        std::to_string(probe.count(Probed::kAnswered) + probe.count(Probed::kAnsweredSecond)) +
        " answered";
    if (!second.empty()) text += " (" + second + " only at the second read)";
    if (const std::size_t silent = probe.count(Probed::kNoAnswer))
        text += "; " + std::to_string(silent) +
                " gave no answer to two reads, or their exchanges failed (the board cannot "
                "tell the two apart)";
    if (const std::size_t lost = probe.count(Probed::kNotProbed))
        text += "; " + std::to_string(lost) + " could not be probed (XX)";
    return text;
}

// Both bounds are settled while parsing and copied into the action. The probe, its table and its
// summary are made only when the action runs.
Action parseDetect(Words& words) {
    words.rejectOtherFlags();
    words.expect({}, 2);
    const unsigned first =
        words.count() > 0 ? static_cast<unsigned>(parseNumber(kFirstDevice, words.at(0))) : 0x03;
    // LAST may not lie below FIRST. When it is left out and FIRST is already above 0x77, the range
    // shrinks to that one address: "detect 0x80" probes 0x80 alone, where a fixed 0x77 would have
    // ended before it began.
    const unsigned last =
        words.count() > 1
            ? static_cast<unsigned>(parseNumber({"LAST", first, 0xFF, true}, words.at(1)))
            : std::max(first, 0x77u);
    return [first, last](Context& ctx) {
        const TargetProbe probe = probeTargets(ctx, first, last);
        Report report(ctx.command());
        report.set("hw_address", ctx.hwAddress()).set("first", first).set("last", last);
        reportProbe(report, probe);
        report.line("I2C targets behind hardware address " + hex(ctx.hwAddress(), 2) +
                    ", device addresses " + hex(first, 2) + " to " + hex(last, 2) + ":");
        // The table and summary are added before the outcome is judged, so an interrupted scan or
        // a lost board still shows what was found. The interruption is tested first and decides
        // the exit code if both apply. For the default range its message counts out of 0x77 - 0x03
        // + 1 = 117 addresses.
        for (std::string& line : detectTable(first, last, probe)) report.line(std::move(line));
        report.line(detectSummary(probe));
        if (probe.interrupted)
            return ctx.failWith(report, interruptedExit(),
                                "interrupted after " + std::to_string(probe.outcomes.size()) +
                                    " of " + std::to_string(last - first + 1) +
                                    " device addresses");
        if (probe.boardLost)
            return ctx.failWith(report, kBoardFailure, boardLostMessage(probe), ctx.boardHint());
        ctx.out.result(report);
        return kSuccess;
    };
}

// verify --image FILE: the form its --image chooses.
Action parseVerifyImage(Words& words) {
    // An empty result means that no image was asked for, which this form cannot do without, so it
    // becomes a usage error.
    if (std::optional<Action> image = parseImageVerify(words)) return *image;
    throw UsageError("missing --image FILE");
}

const char kExpectHelp[] =
    "Reads register REG of the I2C target and compares it with VALUE, in the bits\n"
    "set in MASK if given. A mismatch is a failure (exit 1) naming what was read;\n"
    "in a script it stops the run unless 'run -k', whose exit code is the worst.\n"
    "\n"
    "  -w     a 16-bit word register\n"
    "  -f     read it even if the loaded map marks it write-only\n"
    "  REG    0 to 0xffff, or a NAME or NAME.FIELD of the register map (--map)\n"
    "  VALUE  0 to 0xff (0xffff with -w)\n"
    "  MASK   the bits compared (default all); bits of VALUE outside it are not\n"
    "         compared\n"
    "\n"
    "example: dravo expect 0x10 0x40 0xf0\n";

}  // namespace

std::vector<CommandSpec> checkCommands() {
    const std::vector<OptionSpec> expectOptions = {kWordOption, kForceOption, kYesOption};
    const std::vector<ArgumentSpec> expectArguments = {
        {"REG", Holds::kRegister}, {"VALUE"}, {"MASK"}};
    // Expect and verify share options, arguments, help and parser, so a change to one of these
    // holds for both names.
    std::vector<CommandSpec> commands = {
        {"expect", "expect [-w] REG VALUE [MASK]", expectOptions, expectArguments,
         "check that a register holds VALUE", kExpectHelp, parseExpect, kNeedsBoard,
         FieldUse::kCompare},
        {"verify", "verify [-w] REG VALUE [MASK]", expectOptions, expectArguments,
         "the same as expect", kExpectHelp, parseExpect, kNeedsBoard, FieldUse::kCompare},
        {"detect",
         "detect [FIRST [LAST]]",
         {},
         {{"FIRST"}, {"LAST"}},
         "list the I2C targets that answer, as i2cdetect",
         "Reads register 0 of each device address FIRST to LAST (one byte read each,\n"
         "and a second one where the first got no answer) behind the current hardware\n"
         "address and prints i2cdetect's table: the address where a target answered,\n"
         "-- where none did, then how many answered (and which only at the second\n"
         "read) and how many did not. The board cannot tell a failed exchange from no\n"
         "answer, so -- may be a target whose two exchanges failed. Where the scan\n"
         "ends without an answer the hardware address is sent to the board: if it\n"
         "fails, the board stopped answering, the addresses since its last answer\n"
         "show XX, and it is exit 1. The chosen device address stays as it was.\n"
         "\n"
         "  FIRST  0 to 0xff (default 0x03)\n"
         "  LAST   FIRST to 0xff (default 0x77)\n"
         "\n"
         "example: dravo detect\n",
         parseDetect,
         kNeedsBoard},
    };
    // verify's second form, shown after its first.
    CommandSpec image = verifyImageCommand();
    image.parse = parseVerifyImage;
    // Position 2 lies between verify and detect. It depends on the order of the list above: a
    // command added before detect moves the place where the image form must go.
    commands.insert(commands.begin() + 2, image);
    return commands;
}

}  // namespace dravo
