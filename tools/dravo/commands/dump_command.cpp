// dump: a hex table of I2C registers, written row by row as each row is
// read, so that whatever stops the process (a signal, a closed terminal)
// loses at most the row in progress. --image writes the same table to a
// file as it goes, a register image the simulator loads.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "cli/command.h"
#include "commands/register_rows.h"
#include "formats/register_table.h"
#include "map/map_guard.h"

namespace dravo {

namespace {

// What parseDump settled, for the action to carry. Both ends are included, so a full range of 0 to
// 0xffff has 65536 registers, one more than 16 bits can count.
struct DumpPlan {
    std::uint16_t first;
    std::uint16_t last;
    bool wide;
    std::optional<std::string> imagePath;
    // Registers the map marks write-only: not read (-f reads them).
    std::vector<std::uint16_t> unread;
};

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// --image FILE: a file that dump writes.
constexpr OptionSpec kImageOption =
    valueOption("-i", "--image", "FILE", Holds::kFile).offering(Offered::kLongName).writing();

// The image file: every line flushed as it is written. False once a write
// failed (errno says why).
bool writeImage(std::FILE* image, const std::string& text) {
    // No image counts as a successful write, so run can call this for each piece of text without
    // asking whether --image was given.
    if (image == nullptr) return true;
    return std::fputs(text.c_str(), image) >= 0 && std::fflush(image) == 0;
}

// Prints the table and copies it to the image while readRows goes through the registers. It owns
// nothing: the context, the plan and the open file belong to the caller and must outlive it, which
// holds in runDump because the object is gone before the file closes.
class Dump {
public:
    Dump(Context& ctx, const DumpPlan& plan, std::FILE* image)
        : ctx_(ctx), plan_(plan), image_(image) {}

    // Writes the heading, then lets readRows call back with each row, and ends in finishRows,
    // which receives the totals. The row's text is made once and used for both the output and the
    // image, so the two cannot differ.
    ExitCode run() {
        const std::string head =
            tableHeading(ctx_.addressWord(), plan_.first, plan_.last, plan_.wide) + "\n" +
            tableColumns(plan_.wide) + "\n";
        ctx_.out.plain(head);
        // The heading is the first text in the image, so a file that opens but takes no data is
        // found out here, before any register is read.
        if (!writeImage(image_, head)) return imageFailed(0);
        const RowsRead rows =
            readRows(ctx_, plan_.first, plan_.last, plan_.wide, plan_.unread,
                     [this](unsigned row, unsigned from, const std::vector<TableCell>& cells) {
                         const std::string line = tableRow(row, from, cells, plan_.wide);
                         // The row goes to the output before the image, so a row whose image write
                         // fails has still been shown. The callback's result tells readRows
                         // whether the image took the row; a false one comes back as writeFailed.
                         writeRowResult(ctx_, from, cells, plan_.wide, line);
                         return writeImage(image_, line + "\n");
                     });
        // A failed image write is told apart from failed reads: it ends the command with its own
        // message, while registers that could not be read go on to finishRows. The note about
        // cells left out is added only if there is an image to lack them.
        if (rows.writeFailed) return imageFailed(rows.done);
        std::string failedNote;
        if (image_ != nullptr)
            failedNote = "; " + counted(rows.failed.size(), "failed register") + " left out of " +
                         *plan_.imagePath;
        return finishRows(ctx_, Report(ctx_.command()), rows, plan_.first, plan_.last, plan_.wide,
                          failedNote);
    }

private:
    // It reads errno, so nothing that may change errno should come between the failed write and
    // this call. The path can be dereferenced without a test because writeImage fails only with an
    // image, and then the plan has one.
    ExitCode imageFailed(size_t done) {
        return ctx_.fail(kBoardFailure, "cannot write the image " + *plan_.imagePath + ": " +
                                            std::strerror(errno) + " (" + std::to_string(done) +
                                            " registers read)");
    }

    Context& ctx_;
    const DumpPlan& plan_;
    std::FILE* image_;
};

ExitCode runDump(Context& ctx, const DumpPlan& plan) {
    // The file starts out null, and a unique_ptr does not call its deleter on null, so a dump
    // without --image closes nothing. With one, the file is closed on leaving this function, after
    // run has returned.
    File image(nullptr, std::fclose);
    if (plan.imagePath) {
        // Opening comes before the first read, so a bad path costs no board traffic. Mode "w"
        // empties an existing file at once, even if the dump then fails.
        image.reset(std::fopen(plan.imagePath->c_str(), "w"));
        if (!image)
            return ctx.fail(kBoardFailure, "cannot write the image " + *plan.imagePath + ": " +
                                               std::strerror(errno) + "; nothing read");
    }
    return Dump(ctx, plan, image.get()).run();
}

// Checks the words and returns an action with its own copy of the plan. Dump refers to that copy,
// which lives as long as the action runs.
Action parseDump(Words& words) {
    DumpPlan plan;
    plan.wide = words.takeFlag("-w", "--word");
    const bool force = words.takeFlag("-f", "--force");
    words.takeFlag("-y", "--yes");  // i2cdump's habit; dravo never asks
    plan.imagePath = words.takeOption("-i", "--image");
    words.rejectOtherFlags();
    words.expect({}, 2);
    if (plan.imagePath && plan.imagePath->empty()) throw UsageError("missing the image FILE");
    const std::uint64_t first = words.count() > 0 ? parseRegister(words.at(0), "FIRST") : 0;
    // A LAST below FIRST is refused because FIRST is its lower bound. Without LAST the low eight
    // bits are filled with ones: 0x0123 gives 0x01ff, and 0 gives 0xff.
    const std::uint64_t last = words.count() > 1
                                   ? parseNumber({"LAST", first, 0xFFFF, true}, words.at(1))
                                   : (first | 0xFF);
    plan.first = static_cast<std::uint16_t>(first);
    plan.last = static_cast<std::uint16_t>(last);
    // Where get checks its run with guardRegisters, dump makes a list of registers to pass over,
    // so one write-only register does not cost the rest of the range.
    plan.unread = unreadRegisters(words.map(), first, last, plan.wide, force);
    return [plan](Context& ctx) { return runDump(ctx, plan); };
}

}  // namespace

CommandSpec dumpCommand() {
    return {"dump",
            "dump [-w] [-f] [--image FILE] [FIRST [LAST]]",
            {kWordOption, kForceOption, kYesOption, kImageOption},
            {{"FIRST"}, {"LAST"}},
            "hex table of I2C registers",
            "Reads registers FIRST to LAST of the I2C target and prints them as a hex\n"
            "table, as i2cdump does: 16 byte registers a row with an ASCII column, or 8\n"
            "word registers a row with -w. LAST defaults to the end of FIRST's block of\n"
            "256 (so 0 to 0xff without arguments). Each row is printed as soon as it is\n"
            "read, so a signal loses nothing read (with --json, one object a row). A\n"
            "register whose read fails shows as XX (XXXX) and the dump goes on; the\n"
            "failed registers are named on stderr and the exit code is 1. A register\n"
            "the loaded map marks write-only is not read and shows as -- (----), unless\n"
            "-f. The simulator can load this table back as a register image\n"
            "(BRELDRAVO_SIM_IMAGE). dump --map lists the registers of the register map\n"
            "instead, each with its fields decoded (see 'dravo map --help').\n"
            "\n"
            "  FIRST         0 to 0xffff (default 0)\n"
            "  LAST          FIRST to 0xffff\n"
            "  -f            read the registers the map marks write-only too\n"
            "  --image FILE  also write the table to FILE as it is read: a register\n"
            "                image, with failed cells left out (XX)\n"
            "\n"
            "example: dravo dump --image board.txt 0x00 0x1f\n",
            parseDump,
            kNeedsBoard};
}

}  // namespace dravo
