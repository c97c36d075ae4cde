// program: a saved register image written to the board, one register at a
// time, each byte write followed by ACK polling: an EEPROM acknowledges no
// exchange during its write cycle, so the library's calls fail until the
// cycle is over, and the next write must wait for that.
#include <algorithm>
#include <chrono>

#include "cli/command.h"
#include "base/console.h"
#include "base/duration.h"
#include "base/interrupt.h"
#include "base/progress.h"
#include "board/register_io.h"
#include "commands/image_plan.h"

namespace dravo {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct ProgramPlan {
    ImagePlan image;
    bool verify;
    milliseconds timeout;  // how long one write may keep its target busy
};

// The polls after one write: one-byte reads of the register just written
// until one succeeds, past the timeout or a signal.
struct Polling {
    unsigned polls = 0;
    bool answered = false;
    bool interrupted = false;
};

Polling pollUntilAnswered(Context& ctx, std::uint16_t reg, milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    Polling polling;
    for (;;) {
        ++polling.polls;
        if (readRegister(ctx.board(), reg, false)) {
            polling.answered = true;
            return polling;
        }
        if (Clock::now() >= deadline) return polling;
        if (interruptRequested()) {
            polling.interrupted = true;
            return polling;
        }
    }
}

std::size_t bytesOf(const std::vector<ImageCell>& cells) {
    std::size_t bytes = 0;
    for (const ImageCell& cell : cells) bytes += cell.wide ? 2 : 1;
    return bytes;
}

// "I2C target 0xa050", "I2C targets 0xa003 and 0xa050": the targets of the
// cells, in the order of the image.
std::string targetsOf(const std::vector<ImageCell>& cells, std::uint16_t chosenWord) {
    std::vector<std::uint16_t> targets;
    for (const ImageCell& cell : cells) {
        const std::uint16_t target = targetOf(cell, chosenWord);
        if (std::find(targets.begin(), targets.end(), target) == targets.end())
            targets.push_back(target);
    }
    std::string text = targets.size() == 1 ? "I2C target " : "I2C targets ";
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (i > 0) text += i + 1 == targets.size() ? " and " : ", ";
        text += hex(targets[i], 4);
    }
    return text;
}

class Programming {
public:
    Programming(Context& ctx, const ProgramPlan& plan)
        : ctx_(ctx),
          plan_(plan),
          chosen_(ctx.addresses()),
          chosenWord_(ctx.addressWord()),
          start_(Clock::now()),
          report_(ctx.command()),
          bar_(bytesOf(plan.image.cells), "bytes", !ctx.out.json() && standardErrorIsTerminal()) {}

    ExitCode run() {
        const ExitCode code = writeAll();
        ctx_.restoreAddresses(chosen_);
        return code;
    }

private:
    ExitCode writeAll() {
        const std::vector<ImageCell>& cells = plan_.image.cells;
        std::optional<std::uint16_t> named;  // the target a byte write reaches now
        std::size_t bytes = 0;
        for (const ImageCell& cell : cells) {
            if (interruptRequested()) return interrupted("");
            chooseTargetOf(ctx_, cell, chosenWord_);
            const std::uint16_t target = ctx_.addressWord();
            if (!write(cell, named == target)) return writeFailed(cell, named == target);
            named = target;
            // A word write is not polled: word registers are no EEPROM's.
            Polling polling{0, true, false};
            if (!cell.wide) {
                polling = pollUntilAnswered(ctx_, cell.reg, plan_.timeout);
                polls_ += polling.polls;
            }
            if (polling.interrupted) {
                ++written_;
                return interrupted("; the target had not answered since the last write");
            }
            if (!polling.answered) return timedOut(cell, polling.polls);
            ++written_;
            bytes += cell.wide ? 2 : 1;
            writtenEvent(cell, polling.polls);
            bar_.update(bytes);
        }
        bar_.erase();
        if (plan_.verify) return readBack();
        report_.line("programmed " + summary());
        return finished();
    }

    // A byte write names no device: the first one of a target is led by a
    // word setup that names it; after that the last poll has named it.
    bool write(const ImageCell& cell, bool targetNamed) {
        if (cell.wide || targetNamed)
            return writeRegister(ctx_.board(), cell.reg, cell.wide, cell.value);
        return writeFirstByte(ctx_.board(), ctx_.hwAddress(), ctx_.deviceAddress(), cell.reg,
                              static_cast<std::uint8_t>(cell.value));
    }

    ExitCode readBack() {
        const ImageComparison comparison =
            compareWithImage(ctx_, plan_.image.cells, chosenWord_, report_);
        report_.set("verified", comparison.compared).set("differences", comparison.differences);
        if (comparison.interrupted)
            return stop(interruptedExit(),
                        "interrupted after writing all " + counted(written_, "register") +
                            " and reading back " + std::to_string(comparison.compared));
        if (!comparison.differences.empty())
            return stop(kBoardFailure,
                        "programmed " + summary() +
                            ", but read back: " + differenceMessage(comparison, plan_.image.path),
                        comparison.failedReads > 0 ? ctx_.targetHint() : "");
        report_.line("programmed and verified " + summary());
        return finished();
    }

    // "256 registers of I2C target 0xa050 from e.txt (1210 polls, 312 ms)"
    std::string summary() {
        return counted(written_, "register") + " of " + targetsOf(plan_.image.cells, chosenWord_) +
               " from " + plan_.image.path + " (" + counted(polls_, "poll") + ", " +
               std::to_string(elapsed()) + " ms)";
    }

    long long elapsed() const {
        return std::chrono::duration_cast<milliseconds>(Clock::now() - start_).count();
    }

    // "; 16 of 256 registers written before it"
    std::string writtenBefore() const {
        return "; " + std::to_string(written_) + " of " +
               counted(plan_.image.cells.size(), "register") + " written before it";
    }

    ExitCode writeFailed(const ImageCell& cell, bool targetNamed) {
        const std::string call =
            cell.wide || targetNamed
                ? writeCall(cell.wide)
                : "Dravo_WriteI2C (or the word setup before it that names the target)";
        return stop(kBoardFailure,
                    call + " failed writing " + valueHex(cell.value, cell.wide) + " to " +
                        cellName(ctx_.addressWord(), cell) +
                        (written_ == 0 ? "; nothing written" : writtenBefore()),
                    ctx_.targetHint());
    }

    ExitCode timedOut(const ImageCell& cell, unsigned polls) {
        return stop(kBoardFailure,
                    cellName(ctx_.addressWord(), cell) +
                        " was written, but its target did not answer within --timeout " +
                        std::to_string(plan_.timeout.count()) + " ms: " + readCall(false) +
                        " failed on " + counted(polls, "poll") + writtenBefore(),
                    ctx_.targetHint());
    }

    ExitCode interrupted(const std::string& note) {
        return stop(interruptedExit(), "interrupted after writing " + std::to_string(written_) +
                                           " of " + counted(plan_.image.cells.size(), "register") +
                                           note);
    }

    void writtenEvent(const ImageCell& cell, unsigned polls) {
        if (!ctx_.out.json()) return;
        Report event(ctx_.command());
        event.set("event", "written")
            .set("address_word", ctx_.addressWord())
            .set("register", cell.reg)
            .set("width", cell.wide ? 16 : 8)
            .set("value", cell.value)
            .set("polls", polls);
        ctx_.out.result(event);
    }

    void setTotals() {
        report_.set("image", plan_.image.path)
            .set("written", written_)
            .set("registers", plan_.image.cells.size())
            .set("polls", polls_)
            .set("milliseconds", elapsed())
            .set("spi_not_written", plan_.image.spiCells);
    }

    ExitCode finished() {
        setTotals();
        noteSpiCells(ctx_, plan_.image, "written", "program writes");
        ctx_.out.result(report_);
        return kSuccess;
    }

    ExitCode stop(ExitCode code, const std::string& message, const std::string& hint = "") {
        bar_.erase();
        setTotals();
        return ctx_.failWith(report_, code, message, hint);
    }

    Context& ctx_;
    const ProgramPlan& plan_;
    const Context::Addresses chosen_;
    const std::uint16_t chosenWord_;
    const Clock::time_point start_;
    Report report_;
    ProgressBar bar_;
    std::size_t written_ = 0;
    unsigned long long polls_ = 0;
};

Action parseProgram(Words& words) {
    const std::optional<std::string> path = words.takeOption("--image", "--image");
    const bool verify = words.takeFlag("--verify", "--verify");
    const std::optional<std::string> timeout = words.takeOption("--timeout", "--timeout");
    const bool force = words.takeFlag("-f", "--force");
    words.rejectOtherFlags();
    if (!path) throw UsageError("missing --image FILE");
    const milliseconds waited = timeout ? parseDuration(*timeout, "--timeout") : milliseconds(100);
    // The writes, and the reads: the polls read each byte register written;
    // --verify reads them all.
    const auto guard = [force, verify](const ImagePlan& plan, const LineScope& scope) {
        guardImageCells(scope, plan, Use::kWrite, force);
        ImagePlan read = plan;
        if (!verify)
            read.cells.erase(std::remove_if(read.cells.begin(), read.cells.end(),
                                            [](const ImageCell& cell) { return cell.wide; }),
                             read.cells.end());
        guardImageCells(scope, read, Use::kRead, force);
    };
    const ImageSource image(*path, words, guard);
    return [image, verify, waited](Context& ctx) {
        std::optional<ImagePlan> read = image.planFor(ctx);
        if (!read) return kUsageError;
        const ProgramPlan plan{std::move(*read), verify, waited};
        return Programming(ctx, plan).run();
    };
}

}  // namespace

std::vector<CommandSpec> programCommands() {
    return {
        {"program",
         "program --image FILE [RANGE] [--verify] [--timeout DURATION] [-f]",
         {valueOption(nullptr, "--image", "FILE", Holds::kFile), flagOption(nullptr, "--verify"),
          valueOption(nullptr, "--timeout", "DURATION"), kForceOption},
         {{"RANGE"}},
         "write a saved register image to the board, polling after each write",
         "Writes the I2C registers of a saved register image (a table as 'dravo dump'\n"
         "or i2cdump prints it, the format verify --image reads) to the board, one\n"
         "register at a time, target by target in the order of the image. After each\n"
         "byte write it polls the target until it answers again (ACK polling: an\n"
         "EEPROM acknowledges no exchange during its write cycle): a poll is a\n"
         "one-byte read of the register just written, and a failed one means busy.\n"
         "A write whose target does not answer within --timeout stops the run. Word\n"
         "registers are written with one word write each, not polled. Cells that\n"
         "hold no value are left alone, and so are SPI registers. Rows before the\n"
         "image's first \"I2C target\" line belong to the chosen target (-a, --hw).\n"
         "A failure names its register and how many were written before it (exit\n"
         "1); Ctrl-C stops it between two exchanges (exit 130). At a terminal a\n"
         "progress bar shows on stderr; with --json (before the command) each\n"
         "register written is an object {\"event\":\"written\",...}, then the result.\n"
         "\n"
         "  --image FILE        the register image\n"
         "  RANGE               only registers REG, or FIRST-LAST (default all)\n"
         "  --verify            then read back every register written and compare,\n"
         "                      as verify --image does\n"
         "  --timeout DURATION  how long the polls after one write may go on, e.g.\n"
         "                      20ms or 1s (default 100ms; 0ms: one poll)\n"
         "  -f                  write (and poll) registers the map of their target\n"
         "                      marks read-only (write-only) too\n"
         "\n"
         "example: dravo program --image eeprom.txt --verify\n",
         parseProgram,
         kNeedsBoard},
    };
}

}  // namespace dravo
