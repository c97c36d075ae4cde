/*
 * Scans a range of I2C device addresses, keeps one outcome for each, and turns the outcomes into
 * table cells, result fields and a failure message. probeTargets points the context at each
 * address in turn, puts the chosen addresses back, and only then has checkBoard decide whether
 * silence at the end came from the board. An outcome's position stands for its address, so
 * outcomes are appended in order and without gaps.
 */
#include "board/target_probe.h"

#include <algorithm>
#include <cstdio>

#include "base/interrupt.h"
#include "board/register_io.h"

namespace dravo {

namespace {

bool answers(Context& ctx) { return readRegister(ctx.board(), 0, false).has_value(); }

Probed probeOne(Context& ctx) {
    if (answers(ctx)) return Probed::kAnswered;
    return answers(ctx) ? Probed::kAnsweredSecond : Probed::kNoAnswer;
}

// After a scan that ended in addresses without an answer: the board's own
// answer tells an empty end of the bus from a board that stopped answering.
void checkBoard(Context& ctx, TargetProbe& probe) {
    std::vector<Probed>& outcomes = probe.outcomes;
    // An answer at the last address already shows that the board was there at the end, so no
    // further exchange is needed.
    if (probe.interrupted || outcomes.empty() || outcomes.back() != Probed::kNoAnswer) return;
    if (ctx.board().sendHwAddress()) return;
    probe.boardLost = true;
    // Stops at the last answer: for answered, none, answered, none, none only the final two become
    // not probed, and the earlier one stays without an answer.
    for (auto it = outcomes.rbegin(); it != outcomes.rend() && *it == Probed::kNoAnswer; ++it)
        *it = Probed::kNotProbed;
}

}  // namespace

std::size_t TargetProbe::count(Probed outcome) const {
    return static_cast<std::size_t>(std::count(outcomes.begin(), outcomes.end(), outcome));
}

TargetProbe probeTargets(Context& ctx, unsigned first, unsigned last) {
    const Context::Addresses chosen = ctx.addresses();
    TargetProbe probe;
    probe.first = first;
    // The counter is wider than a byte, so a scan up to 0xff ends instead of wrapping to 0.
    for (unsigned device = first; device <= last; ++device) {
        if (interruptRequested()) {
            probe.interrupted = true;
            break;
        }
        ctx.chooseAddress(static_cast<std::uint8_t>(device), std::nullopt);
        probe.outcomes.push_back(probeOne(ctx));
    }
    ctx.restoreAddresses(chosen);
    checkBoard(ctx, probe);
    return probe;
}

std::string probeCell(Probed outcome, unsigned device) {
    if (outcome == Probed::kNoAnswer) return "--";
    if (outcome == Probed::kNotProbed) return "XX";
    char cell[8];
    std::snprintf(cell, sizeof cell, "%02x", device);
    return cell;
}

void reportProbe(Report& report, const TargetProbe& probe) {
    Json found = Json::array();
    for (std::size_t i = 0; i < probe.outcomes.size(); ++i)
        if (probe.outcomes[i] == Probed::kAnswered || probe.outcomes[i] == Probed::kAnsweredSecond)
            found.push_back(probe.first + i);
    report.set("found", found)
        .set("no_answer", probe.count(Probed::kNoAnswer))
        .set("second_try", probe.count(Probed::kAnsweredSecond))
        .set("not_probed", probe.count(Probed::kNotProbed));
}

std::string boardLostMessage(const TargetProbe& probe) {
    const std::size_t lost = probe.count(Probed::kNotProbed);
    // The lost addresses are the tail of the scan, so their count gives the range: first 0x08 with
    // 4 outcomes, 2 of them lost, gives to = 0x0b and from = 0x0a. This needs boardLost, which
    // guarantees at least one lost address.
    const unsigned to = probe.first + static_cast<unsigned>(probe.outcomes.size()) - 1;
    const unsigned from = to + 1 - static_cast<unsigned>(lost);
    const std::string addresses = lost == 1
                                      ? "device address " + hex(from, 2)
                                      : "device addresses " + hex(from, 2) + " to " + hex(to, 2);
    return "the board stopped answering: Dravo_SetI2CHWAddress failed after the scan, so " +
           addresses + " (XX) could not be probed";
}

}  // namespace dravo
