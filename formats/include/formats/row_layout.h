// The rows of a register table, as `dravo dump` writes them and a register
// image holds them: a label "RRRR:" (or i2cdump's "RR:"), the hex register
// of the first cell, then cells of a blank and hex digits at fixed places.
#pragma once

#include <cstdint>

namespace formats {

enum class RowKind { kBytes, kWords, kSpi };

struct RowLayout {
    unsigned cellDigits;    // hex digits a cell
    unsigned cellsPerRow;   // registers a row
    unsigned lastRegister;  // the highest register of the kind
};

// Bytes: 16 cells "hh" a row, then the ASCII column; words: 8 "hhhh"; SPI
// registers: 8 of 32 bits, "hhhhhhhh", numbered in 12 bits as the board's
// SPI requests carry them (bits 4-15 of the request's word).
constexpr RowLayout rowLayout(RowKind kind) {
    switch (kind) {
    case RowKind::kWords: return {4, 8, 0xFFFF};
    case RowKind::kSpi: return {8, 8, 0xFFF};
    case RowKind::kBytes: break;
    }
    return {2, 16, 0xFFFF};
}

}  // namespace formats
