// The read loop of the register tables (dump, i2cdump): registers read one
// exchange each, row by row, every row handed on as soon as it is complete so
// that it can be written and flushed; a signal stops the loop between two
// exchanges, so whatever ends the process loses at most the row in progress.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "formats/register_table.h"

namespace dravo {

// The tables are the register image format's (formats/register_table.h).
using formats::registersPerRow;
using formats::TableCell;
using formats::tableColumns;
using formats::tableHeading;
using formats::tableRow;

struct RowsRead {
    std::size_t done = 0;               // registers read (or left unread) so far
    std::size_t notRead = 0;            // of them, those left unread
    std::vector<std::uint16_t> failed;  // the registers whose read failed
    bool interrupted = false;           // a signal stopped the loop
    bool writeFailed = false;           // the row writer gave up
};

// Gets each complete row: rowStart (a multiple of registersPerRow), the
// register of cells[0], and the cells. False stops the loop.
using RowWriter =
    std::function<bool(unsigned rowStart, unsigned cellsFirst, const std::vector<TableCell>&)>;

// Reads first to last (16-bit registers if wide); the registers in unread
// (sorted) are not read and show as kNotRead.
RowsRead readRows(Context& ctx, unsigned first, unsigned last, bool wide,
                  const std::vector<std::uint16_t>& unread, const RowWriter& writeRow);

// A row as one result, written and flushed at once: address_word, register,
// width, last, values (null where a read failed), not_read, and its line.
void writeRowResult(Context& ctx, unsigned cellsFirst, const std::vector<TableCell>& cells,
                    bool wide, const std::string& line);

// The end of a table: exit 0, or 1 naming the failed registers (with
// failedNote after them), or 128+signal saying where it stopped. The report
// gets register, last, read and failed.
ExitCode finishRows(Context& ctx, Report report, const RowsRead& rows, unsigned first,
                    unsigned last, bool wide, const std::string& failedNote);

}  // namespace dravo
