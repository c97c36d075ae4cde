// i2cdump and i2cdetect: the tables of i2c-tools, cell for cell, on the
// chip (or the device addresses) named on the line.
#include <cstdio>

#include "commands/i2ctools.h"
#include "base/interrupt.h"
#include "commands/register_rows.h"
#include "board/target_probe.h"
#include "map/map_guard.h"

namespace dravo {

namespace {

// What one i2cdump line asks for. The range includes both ends, and last is never below first. The
// bounds are unsigned rather than 16 bits wide, so counting past 0xffff does not wrap to 0.
struct DumpPlan {
    std::uint8_t chip;
    bool wide;
    bool sizeGiven;
    unsigned first;
    unsigned last;
    std::vector<std::uint16_t> unread;  // write-only in the chip's map (-f reads them)
};

// i2cdump's ASCII column: '.' for 0x00 and 0xff, '?' for other unprintable
// bytes, 'X' for a failed read.
char asciiCell(const TableCell& cell) {
    // A register skipped because the map marks it write-only gets 'X' here too, although its hex
    // cell shows dashes.
    if (cell.state != TableCell::kValue) return 'X';
    const unsigned byte = cell.value & 0xFF;
    if (byte == 0x00 || byte == 0xFF) return '.';
    // So 0x41 shows as 'A', and 0x0a or 0x80 as '?'.
    return byte < 32 || byte >= 127 ? '?' : static_cast<char>(byte);
}

// Registers beyond 0xff get four-digit row labels, and the header is
// shifted to match.
bool wideLabels(const DumpPlan& plan) { return plan.last > 0xFF; }

// The two extra spaces match the two extra digits of a four-digit row label. Only the byte table
// has the ASCII heading, as dumpRow leaves that column out for words.
std::string dumpHeader(const DumpPlan& plan) {
    return (wideLabels(plan) ? "  " : "") +
           std::string(plan.wide ? "     0,8  1,9  2,a  3,b  4,c  5,d  6,e  7,f"
                                 : "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    "
                                   "0123456789abcdef");
}

// A row as i2cdump prints it (trailing spaces included): cells[i] is
// register cellsFirst + i, every other cell is blank.
std::string dumpRow(const DumpPlan& plan, unsigned rowStart, unsigned cellsFirst,
                    const std::vector<TableCell>& cells) {
    const unsigned perRow = registersPerRow(plan.wide);
    // Holds either a label or one cell; the longest, "ffff: ", needs seven chars with its
    // terminator.
    char text[16];
    std::snprintf(text, sizeof text, wideLabels(plan) ? "%04x: " : "%02x: ", rowStart);
    std::string line = text;
    std::string ascii;
    for (unsigned reg = rowStart; reg < rowStart + perRow; ++reg) {
        // The first test also protects the second, since the unsigned subtraction would wrap for a
        // register below cellsFirst. For a row at 0x10 with four cells from 0x14 on, 0x10 to 0x13
        // are blank, 0x14 to 0x17 take cells 0 to 3, and 0x18 onwards is blank again.
        if (reg < cellsFirst || reg - cellsFirst >= cells.size()) {
            // As wide as a filled cell, which keeps the later columns and the ASCII text in line.
            line += plan.wide ? "     " : "   ";
            ascii += ' ';
            continue;
        }
        const TableCell& cell = cells[reg - cellsFirst];
        if (cell.state == TableCell::kValue)
            std::snprintf(text, sizeof text, plan.wide ? "%04x " : "%02x ", cell.value);
        // Dashes mean that the register was left out on purpose, X that reading it failed. Both
        // are as wide as a value of the same mode.
        const char* unread = cell.state == TableCell::kNotRead ? (plan.wide ? "---- " : "-- ")
                             : plan.wide                       ? "XXXX "
                                                               : "XX ";
        line += cell.state == TableCell::kValue ? text : unread;
        ascii += asciiCell(cell);
    }
    // The ASCII text is gathered for word rows as well but printed only for byte rows.
    if (!plan.wide) line += "   " + ascii;
    return line;
}

// The table goes out row by row as it is read, as dump's does.
ExitCode runI2cDump(Context& ctx, const DumpPlan& plan) {
    // Depends on whether MODE was typed, not on the width, so an explicit b gives no note.
    if (!plan.sizeGiven) ctx.out.note(ctx.command(), "No size specified (using byte-data access)");
    ctx.out.plain(dumpHeader(plan) + "\n");
    const RowsRead rows =
        readRows(ctx, plan.first, plan.last, plan.wide, plan.unread,
                 [&](unsigned row, unsigned from, const std::vector<TableCell>& cells) {
                     writeRowResult(ctx, from, cells, plan.wide, dumpRow(plan, row, from, cells));
                     return true;
                 });
    // The rows are already out by now; this last step gets the outcome of the reading and turns it
    // into the exit code.
    return finishRows(ctx, chipReport(ctx, static_cast<std::uint16_t>(plan.first), plan.wide), rows,
                      plan.first, plan.last, plan.wide, "");
}

// -r FIRST-LAST
void parseRange(const std::string& text, DumpPlan& plan) {
    // Splits at the first dash: "0x10-0x1f" gives FIRST "0x10" and LAST "0x1f". A dash in front
    // means that FIRST is missing and is refused; an empty LAST is left to parseNumber.
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos || dash == 0)
        throw UsageError("invalid range '" + text + "' (-r FIRST-LAST, e.g. -r 0x10-0x1f)");
    plan.first =
        static_cast<unsigned>(parseNumber({"FIRST", 0, 0xFFFF, true}, text.substr(0, dash)));
    // Uses the FIRST just parsed as its lower limit, so the order of the two matters: "0x20-0x10"
    // is refused instead of giving a reversed range.
    plan.last = static_cast<unsigned>(
        parseNumber({"LAST", plan.first, 0xFFFF, true}, text.substr(dash + 1)));
}

// Builds the plan in order of dependence: the mode sets the width, -r replaces the default range,
// and only then can the registers to skip be worked out.
Action parseI2cDump(Words& words) {
    refuseUnservedOptions(words);
    const bool force = takeI2cToolsFlags(words);
    words.takeFlag("-a", nullptr);
    const std::optional<std::string> range = words.takeOption("-r", "--range");
    words.rejectOtherFlags();
    words.expect({"I2CBUS", "ADDRESS"}, 4);
    checkBus(words.at(0));
    // Starts as a byte table of 0x00 to 0xff, which is what a line with neither MODE nor -r gets.
    DumpPlan plan{parseChip(words.at(1), "ADDRESS"), false, words.count() > 2, 0, 0xFF, {}};
    // Mode i (I2C block reads) gives the table of mode b.
    if (plan.sizeGiven) plan.wide = parseMode(words.at(2), "bwi") == 'w';
    if (words.count() > 3)
        throw UsageError("BANK is not available: the board's registers have no banks");
    if (range) parseRange(*range, plan);
    // Needs the final range and width, so it has to come after parseRange. The list goes to
    // readRows, which leaves these registers out.
    plan.unread =
        unreadRegisters(mapOfChip(words, plan.chip), plan.first, plan.last, plan.wide, force);
    return [plan](Context& ctx) {
        return onChip(ctx, plan.chip, [&] { return runI2cDump(ctx, plan); });
    };
}

// i2cdetect's grid: rows 00 to 70 (on to the last row scanned beyond 0x7f),
// "--" where nothing answered, "XX" where the board had stopped answering,
// blank outside the scanned range.
std::vector<std::string> detectGrid(unsigned last, const TargetProbe& probe) {
    // The grid starts as the column header alone, and each row scanned or not adds one line below
    // it.
    std::vector<std::string> lines = {"     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f"};
    // Rounds last down to the start of its row but never below row 70. The default 0x77 gives 0x70
    // and so eight rows; 0x85 gives 0x80 and so nine.
    const unsigned lastRow = std::max(0x70u, last & ~0xFu);
    for (unsigned row = 0; row <= lastRow; row += 16) {
        char cell[16];
        std::snprintf(cell, sizeof cell, "%02x: ", row);
        std::string line = cell;
        for (unsigned device = row; device < row + 16; ++device) {
            // Checking the lower end first keeps the subtraction from wrapping. The upper end is
            // the number of outcomes, not last, so addresses that an interrupted scan did not
            // reach stay blank.
            const bool scanned =
                device >= probe.first && device - probe.first < probe.outcomes.size();
            line += scanned ? probeCell(probe.outcomes[device - probe.first], device) + " " : "   ";
        }
        lines.push_back(line);
    }
    return lines;
}

// Takes -y itself instead of calling takeI2cToolsFlags, so -f is left for rejectOtherFlags: a scan
// has no register map to get past. The range is settled here, and the action needs only its two
// ends.
Action parseI2cDetect(Words& words) {
    refuseUnservedOptions(words);
    words.takeFlag("-y", nullptr);
    const bool all = words.takeFlag("-a", nullptr);
    words.takeFlag("-r", nullptr);
    if (words.takeFlag("-q", nullptr))
        throw UsageError(
            "-q is not available: the board has no quick write; it probes each "
            "address by reading register 0 (as -r)");
    words.rejectOtherFlags();
    words.expect({"I2CBUS"}, 3);
    checkBus(words.at(0));
    unsigned first = all ? 0x00 : 0x08;
    unsigned last = all ? 0x7F : 0x77;
    // FIRST alone is within the word count that expect allows, so it needs a refusal of its own.
    if (words.count() == 2) throw UsageError("missing LAST");
    // A typed range takes the place of the default one, whether or not -a was given.
    if (words.count() == 3) {
        first = static_cast<unsigned>(parseNumber({"FIRST", 0, 0xFF, true}, words.at(1)));
        last = static_cast<unsigned>(parseNumber({"LAST", first, 0xFF, true}, words.at(2)));
    }
    // Runs without onChip, since the scan covers a range of device addresses rather than one chip.
    return [first, last](Context& ctx) {
        const TargetProbe probe = probeTargets(ctx, first, last);
        Report report(ctx.command());
        report.set("hw_address", ctx.hwAddress()).set("first", first).set("last", last);
        reportProbe(report, probe);
        // The grid goes into the report before the outcome is judged, so an interrupted scan or a
        // lost board still shows what was found.
        for (std::string& line : detectGrid(last, probe)) report.line(std::move(line));
        for (std::size_t i = 0; i < probe.outcomes.size(); ++i)
            if (probe.outcomes[i] == Probed::kAnsweredSecond)
                ctx.out.note(ctx.command(),
                             hex(first + i, 2) + " answered only at the second read");
        // Tested before boardLost, so an interruption decides the exit code when both are set.
        // Both ends count in the total: 0x08 to 0x77 makes 112 addresses.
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

}  // namespace

// Supplies the names, options and help of the two table commands and the parser behind each. The
// -r of i2cdetect is a plain flag, while that of i2cdump takes a range, so the two entries cannot
// share it.
std::vector<CommandSpec> i2cTableCommands() {
    return {
        {"i2cdetect",
         "i2cdetect [-y] [-a] [-r] I2CBUS [FIRST LAST]",
         // -q is refused with a message of its own: the board has no quick write.
         {kI2cToolsYes, flagOption("-a", nullptr), flagOption("-r", nullptr),
          flagOption("-q", nullptr).offering(Offered::kNoName).undocumented(),
          kI2cToolsFunctionality, kI2cToolsBusList},
         {{"I2CBUS"}, {"FIRST"}, {"LAST"}},
         "list the I2C targets with i2cdetect's arguments",
         "Probes the device addresses behind the current hardware address and prints\n"
         "i2cdetect's grid: the address where a target answered, -- where none did.\n"
         "Each address gets one byte read of register 0 (i2cdetect -r), and a second\n"
         "one where the first got no answer (a note names a target that answered only\n"
         "then); -- may also be a target whose two exchanges failed, which the board\n"
         "cannot tell from no answer. Where the scan ends without an answer the\n"
         "hardware address is sent to the board: if that fails, the board stopped\n"
         "answering, the addresses since its last answer show XX, and it is exit 1.\n"
         "The arguments are i2cdetect's: any I2CBUS number means the board (dravo\n"
         "drives one). Never asks to confirm (-y is accepted and changes nothing). The\n"
         "chosen device address stays as it was.\n"
         "\n"
         "  -a     device addresses 0x00 to 0x7f (default 0x08 to 0x77)\n"
         "  -r     probe by reading (the only way the board probes)\n"
         "  FIRST  LAST  the device addresses to probe, 0x00 to 0xff\n"
         "\n"
         "example: dravo i2cdetect -y 1\n",
         parseI2cDetect,
         kNeedsBoard},
        {"i2cdump",
         "i2cdump [-f] [-y] [-r FIRST-LAST] [-a] I2CBUS ADDRESS [MODE]",
         {kI2cToolsForce, kI2cToolsYes, flagOption("-a", nullptr),
          valueOption("-r", "--range", "FIRST-LAST").offering(Offered::kShortName),
          kI2cToolsFunctionality, kI2cToolsBusList},
         {{"I2CBUS"}, {"ADDRESS"}, {"MODE"}},
         "hex table of a chip's registers with i2cdump's arguments",
         "Reads the registers of chip ADDRESS (0x00 to 0xff unless -r) and prints\n"
         "i2cdump's table: 16 byte registers a row with the ASCII column, or 8 word\n"
         "registers a row in mode w; XX (XXXX) where a read failed, and then exit 1.\n"
         "Each row is printed as soon as it is read, so a signal loses nothing read\n"
         "(with --json, one object a row).\n"
         "The arguments are i2cdump's: any I2CBUS number means the board (dravo drives\n"
         "one), and ADDRESS is dravo's device address behind the current hardware\n"
         "address (for this command only). Never asks to confirm (-y and -a are\n"
         "accepted and change nothing). A register the chip's map marks write-only\n"
         "is not read and shows as -- (----), unless -f. The simulator loads the\n"
         "table as a register image of target 0xa003 (BRELDRAVO_SIM_IMAGE).\n"
         "\n"
         "  -r FIRST-LAST  the registers dumped, 0 to 0xffff (four-digit row labels\n"
         "                 beyond 0xff)\n"
         "  ADDRESS        device address, 0x00 to 0xff\n"
         "  MODE           b: byte registers (default), w: word registers, i: I2C\n"
         "                 block reads (the table of mode b)\n"
         "\n"
         "example: dravo i2cdump -y -r 0x00-0x1f 1 0x03\n",
         parseI2cDump,
         kNeedsBoard},
    };
}

}  // namespace dravo
