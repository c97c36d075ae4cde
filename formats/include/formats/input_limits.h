// The limits of every text the project reads from a file or a stream (dravo's
// scripts, its standard input and register maps, register images), checked
// as the bytes arrive so that no input is ever held whole, and the words
// that refuse an input past one. Each refusal is said of the line where it
// happens, whatever names the line:
//   dravo run: demo.dravo line 3 holds a NUL byte: not a script
//   stdin:1: the line holds a NUL byte
//   BRELDRAVO_SIM_IMAGE=dump.txt, line 3: the line holds a NUL byte
#pragma once

#include <cstddef>

namespace formats {

// 1 MiB a line, its '\n' not counted (a '\r' before it is): a `set` of
// 65536 values fits.
constexpr std::size_t kMaxLineBytes = 1024 * 1024;
// 16 MiB a file; a stream with no end of its own (standard input) has none.
constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;

constexpr char kLineTooLong[] = "is longer than 1 MiB (1048576 bytes), the most a line may hold";
constexpr char kFileTooLarge[] =
    "takes the file past 16 MiB (16777216 bytes), the most a file may hold";
constexpr char kNulByte[] = "holds a NUL byte";
// ASCII text saved as UTF-16 (little-endian) has a NUL after each letter.
constexpr char kUtf16Text[] = "holds a NUL byte: the file is UTF-16 text; save it as UTF-8";
constexpr char kUtf16ByteOrderMark[] =
    "starts with a UTF-16 byte order mark: save the file as UTF-8";

}  // namespace formats
