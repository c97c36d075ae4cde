// wait: polling a register until it holds a value, for bring-up scripts
// that would otherwise sleep and hope.
#include <chrono>
#include <thread>

#include "cli/command.h"
#include "base/duration.h"
#include "board/expectation.h"
#include "base/interrupt.h"
#include "board/register_io.h"
#include "map/map_guard.h"

namespace dravo {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Sleeps until the deadline in small steps; false if Ctrl-C came first.
bool pause(Clock::time_point until) {
    // Sleeping at most 20 ms at a time bounds how long Ctrl-C goes unnoticed, and taking the
    // smaller of that and the time left keeps the last step from running past the deadline.
    for (auto now = Clock::now(); now < until; now = Clock::now()) {
        if (interruptRequested()) return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(until - now, milliseconds(20)));
    }
    // Also the only check when the deadline has already passed and the loop body never ran.
    return !interruptRequested();
}

// Takes the flags and options out first, so that what is left can be counted as REG, VALUE and an
// optional MASK. Everything is checked here, before the action runs and the board is polled.
Action parseWait(Words& words) {
    WaitPlan plan{};
    Expectation& e = plan.target;
    e.wide = words.takeFlag("-w", "--word");
    const bool force = words.takeFlag("-f", "--force");
    const std::optional<std::string> timeout = words.takeOption("--timeout", "--timeout");
    const std::optional<std::string> interval = words.takeOption("--interval", "--interval");
    const std::optional<std::string> failures = words.takeOption("--failures", "--failures");
    words.rejectOtherFlags();
    words.expect({"REG", "VALUE"}, 3);
    e.reg = static_cast<std::uint16_t>(parseRegister(words.at(0)));
    // One register, guarded for reading, as waiting never writes. The guard needs the width, so -w
    // is taken before it.
    guardRegisters(words.map(), e.reg, 1, e.wide, Use::kRead, force);
    // The width sets the limit for both VALUE and MASK: 0x1234 is in range with -w and out of
    // range without it.
    const std::uint64_t max = e.wide ? 0xFFFF : 0xFF;
    e.value = static_cast<std::uint16_t>(parseNumber({"VALUE", 0, max, true}, words.at(1)));
    // A mask that was not given stays unset instead of becoming all ones, which keeps "under mask"
    // out of the messages.
    if (words.count() > 2)
        e.mask = static_cast<std::uint16_t>(parseNumber({"MASK", 0, max, true}, words.at(2)));
    setWaitDurations(plan, timeout, interval);
    setWaitFailures(plan, failures);
    // The plan is copied into the action because the local one is gone by the time it runs.
    return [plan](Context& ctx) { return runWait(ctx, plan); };
}

}  // namespace

// A timeout of zero is allowed and means a single read. An interval of zero is refused, since the
// polls would then follow each other without a pause and the schedule in runWait would never move
// on.
void setWaitDurations(WaitPlan& plan, const std::optional<std::string>& timeout,
                      const std::optional<std::string>& interval) {
    plan.timeout = timeout ? parseDuration(*timeout, "--timeout") : milliseconds(1000);
    plan.interval = interval ? parseDuration(*interval, "--interval") : milliseconds(10);
    // The default is 10 ms, so a zero can only come from a given --interval, and there is text to
    // quote.
    if (plan.interval.count() == 0)
        throw UsageError("--interval out of range: " + *interval + " (must be 1ms to 3600s)");
}

// Left unset, the number of failed reads has no limit; that differs from 0, where the first
// failure ends the wait.
void setWaitFailures(WaitPlan& plan, const std::optional<std::string>& failures) {
    if (failures) plan.failures = parseNumber({"--failures", 0, 0xFFFFFFFF, false}, *failures);
}

// Polls until the masked value matches, the timeout passes, too many reads fail or Ctrl-C comes.
// Every one of these ends calls finish before the report is handed on, because finish adds the
// result fields to it.
ExitCode runWait(Context& ctx, const WaitPlan& plan) {
    const Expectation& e = plan.target;
    const std::uint16_t mask = e.mask.value_or(e.wide ? 0xFFFF : 0xFF);
    // A field is its own mask; a register's MASK is named.
    const std::string underMask =
        e.mask && !e.field ? " under mask " + valueHex(*e.mask, e.wide) : "";
    const std::string name = subjectOf(e);
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + plan.timeout;
    // Holds the outcome of the latest poll only: a failed read clears a value read earlier. The
    // messages at the end rely on this to tell a wrong value from a failed read.
    std::optional<std::uint16_t> last;
    unsigned reads = 0;
    unsigned failed = 0;
    Report report(ctx.command());
    // The settings go in before the first poll, so the report carries them however the wait ends.
    report.set("address_word", ctx.addressWord())
        .set("register", e.reg)
        .set("width", e.wide ? 16 : 8)
        .set("expected", e.value)
        .set("mask", mask)
        .set("timeout_milliseconds", plan.timeout.count())
        .set("interval_milliseconds", plan.interval.count())
        .set("failures_allowed", plan.failures ? Json(*plan.failures) : Json(nullptr));
    // "12 ms (3 reads, 1 failed)"
    const auto finish = [&](bool matches) {
        // The counts and the last value are captured by reference, so they are those at the time
        // of the call. The elapsed time is taken once, which keeps the report and the returned
        // text in agreement.
        const auto waited = std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
        report.set("value", last ? Json(*last) : Json(nullptr))
            .set("matches", matches)
            .set("reads", reads)
            .set("failed_reads", failed)
            .set("milliseconds", waited);
        if (last) reportField(report, e, *last);
        return std::to_string(waited) + " ms (" + counted(reads, "read") +
               (failed > 0 ? ", " + std::to_string(failed) + " failed" : "") + ")";
    };
    const std::string waitingFor = "waiting for " + shownValue(e, e.value) + underMask;
    // A failed read is a poll that did not match: a target that is still
    // starting may refuse requests. It is counted, and --failures bounds it.
    // Each poll is one read.
    for (Clock::time_point next = start;; next += plan.interval) {
        // Polls are scheduled from the start time, not from the end of the previous read. With a
        // 10 ms interval and reads of 4 ms they begin at about 0, 10 and 20 ms, not 0, 14 and 28.
        // When a read overruns its interval, the next one follows at once. The first poll has no
        // delay.
        if (!pause(next)) {
            const std::string after = finish(false);
            return ctx.failWith(report, interruptedExit(),
                                "interrupted after " + after + "; last read " +
                                    (last ? shownValue(e, *last) : "failed"));
        }
        last = readRegister(ctx.board(), e.reg, e.wide);
        ++reads;
        if (!last) ++failed;
        // Both sides are masked, so bits of VALUE outside the mask do not matter: with mask 0x01,
        // a read of 0x81 matches an expected 0x13.
        if (last && (*last & mask) == (e.value & mask)) {
            report.line(name + ": read " + shownValue(e, *last) + " as expected" + underMask +
                        " after " + finish(true));
            ctx.out.result(report);
            return kSuccess;
        }
        // The limit is the number allowed, so with --failures 2 the third failed read ends the
        // wait. The failures are counted over the whole wait and need not be consecutive.
        if (!last && plan.failures && failed > *plan.failures) {
            const std::string after = finish(false);
            return ctx.failWith(
                report, kBoardFailure,
                name + ": gave up after " + after + " " + waitingFor +
                    ": more failed reads than --failures " + std::to_string(*plan.failures) +
                    " allows; the last read failed: " + readFailed(ctx, e.reg, e.wide),
                ctx.targetHint());
        }
        // Stops as soon as the next poll would fall after the deadline, without sleeping out the
        // rest: with 25 ms and an interval of 10 ms the last poll is the one at 20 ms. With a
        // timeout of 0 this ends the loop after one read. The clock is checked as well because
        // slow reads can put the schedule behind the real time.
        if (next + plan.interval > deadline || Clock::now() >= deadline) break;
    }
    const std::string after = finish(false);
    // A failed last read gets its own message and the target hint; otherwise the last value is
    // named.
    if (!last)
        return ctx.failWith(report, kBoardFailure,
                            name + ": timed out after " + after + " " + waitingFor +
                                "; the last read failed: " + readFailed(ctx, e.reg, e.wide),
                            ctx.targetHint());
    return ctx.failWith(report, kBoardFailure,
                        name + ": timed out after " + after + " " + waitingFor + "; last read " +
                            shownValue(e, *last));
}

// The defaults the help gives, 1s and 10ms, are set in setWaitDurations, so the two have to be
// changed together.
std::vector<CommandSpec> waitCommands() {
    return {
        {"wait",
         "wait [-wf] REG VALUE [MASK] [--timeout DURATION] [--interval DURATION]",
         {kWordOption, kForceOption, valueOption(nullptr, "--timeout", "DURATION"),
          valueOption(nullptr, "--interval", "DURATION"), valueOption(nullptr, "--failures", "N")},
         {{"REG", Holds::kRegister}, {"VALUE"}, {"MASK"}},
         "poll a register until it holds VALUE",
         "Reads register REG of the I2C target every --interval until it holds VALUE\n"
         "(in the bits set in MASK if given), at most for --timeout. Each poll is one\n"
         "read; a read that fails counts as a poll that did not match, since a target\n"
         "that is still starting (an EEPROM in its write cycle) may refuse requests,\n"
         "and the result counts the failed reads: \"(3 reads, 2 failed)\". A timeout\n"
         "is exit 1 naming the last value read (or that the last read failed), as is\n"
         "a failed read beyond --failures; Ctrl-C stops it (exit 130).\n"
         "\n"
         "  -w                   a 16-bit word register\n"
         "  REG                  0 to 0xffff, or a NAME or NAME.FIELD of the register\n"
         "                       map (--map); a field is waited for, and named, by its\n"
         "                       own value, as expect does\n"
         "  VALUE                0 to 0xff (0xffff with -w); for a field, its value\n"
         "  MASK                 the bits compared (default all)\n"
         "  --timeout DURATION   how long to poll, e.g. 500ms or 2s (default 1s; 0s:\n"
         "                       one read)\n"
         "  --interval DURATION  from one read to the next (default 10ms)\n"
         "  --failures N         the failed reads allowed: one more ends it, exit 1 (0:\n"
         "                       the first does; default: any number until --timeout)\n"
         "  -f                   read a register the map marks write-only too\n"
         "\n"
         "example: dravo wait 0x10 0x01 0x01 --timeout 2s\n",
         parseWait,
         kNeedsBoard,
         FieldUse::kWait},
    };
}

}  // namespace dravo
