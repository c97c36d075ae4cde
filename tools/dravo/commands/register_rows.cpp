#include "commands/register_rows.h"

#include "base/interrupt.h"
#include "board/register_io.h"

namespace dravo {

RowsRead readRows(Context& ctx, unsigned first, unsigned last, bool wide,
                  const std::vector<std::uint16_t>& unread, const RowWriter& writeRow) {
    RowsRead rows;
    const unsigned perRow = registersPerRow(wide);
    std::size_t unreadAt = 0;
    for (unsigned row = first - first % perRow; row <= last && !rows.interrupted; row += perRow) {
        const unsigned from = row < first ? first : row;
        std::vector<TableCell> cells;
        for (unsigned reg = from; reg < row + perRow && reg <= last; ++reg) {
            if (interruptRequested()) {
                rows.interrupted = true;
                break;
            }
            while (unreadAt < unread.size() && unread[unreadAt] < reg) ++unreadAt;
            if (unreadAt < unread.size() && unread[unreadAt] == reg) {
                cells.push_back({TableCell::kNotRead, 0});
                ++rows.notRead;
                continue;
            }
            const auto value = readRegister(ctx.board(), static_cast<std::uint16_t>(reg), wide);
            cells.push_back({value ? TableCell::kValue : TableCell::kFailed, value.value_or(0)});
            if (!value) rows.failed.push_back(static_cast<std::uint16_t>(reg));
        }
        if (cells.empty()) break;
        rows.done += cells.size();
        if (!writeRow(row, from, cells)) {
            rows.writeFailed = true;
            break;
        }
    }
    return rows;
}

void writeRowResult(Context& ctx, unsigned cellsFirst, const std::vector<TableCell>& cells,
                    bool wide, const std::string& line) {
    Report report(ctx.command());
    report.set("address_word", ctx.addressWord())
        .set("register", cellsFirst)
        .set("width", wide ? 16 : 8)
        .set("last", cellsFirst + cells.size() - 1);
    Json values = Json::array();
    std::vector<unsigned> unread;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        values.push_back(cells[i].state == TableCell::kValue ? Json(cells[i].value)
                                                             : Json(nullptr));
        if (cells[i].state == TableCell::kNotRead) unread.push_back(cellsFirst + i);
    }
    report.set("values", values);
    if (!unread.empty()) report.set("not_read", unread);
    report.line(line);
    ctx.out.result(report);
}

ExitCode finishRows(Context& ctx, Report report, const RowsRead& rows, unsigned first,
                    unsigned last, bool wide, const std::string& failedNote) {
    const std::size_t count = last - first + 1;
    const std::string where =
        " after " + std::to_string(rows.done) + " of " + std::to_string(count) + " registers";
    report.set("register", first).set("last", last).set("read", rows.done);
    std::string message;
    if (!rows.failed.empty()) {
        report.set("failed", rows.failed);
        message = std::string(readCall(wide)) + " failed reading " +
                  std::to_string(rows.failed.size()) + " of " +
                  std::to_string(rows.done - rows.notRead) + " " + registerKind(wide) + "s" +
                  ofTarget(ctx) + ": " + registerRanges(rows.failed) + failedNote;
    }
    if (rows.interrupted)
        return ctx.failWith(
            report, interruptedExit(),
            message.empty() ? "interrupted" + where : message + "; then interrupted" + where);
    if (!rows.failed.empty()) return ctx.failWith(report, kBoardFailure, message, ctx.targetHint());
    return kSuccess;
}

}  // namespace dravo
