// The simulator's trace lines: the lines its writers produce read back into
// their parts and written again byte for byte; text that is no trace line is
// refused.
#include "formats/sim_trace.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace formats {

// GoogleTest's messages show a line's parts.
void PrintTo(const TraceLine& line, std::ostream* out) {
    // Indexed by the number of the line's kind, so the words must stay in the order of that enum,
    // and a new kind needs a word here or the index runs past the end.
    const char* kinds[] = {"event", "note", "message box"};
    *out << kinds[static_cast<int>(line.kind)] << " {call \"" << line.call << "\", outcome "
         << static_cast<int>(line.outcome) << ", detail \"" << line.detail << "\"}";
}

namespace {

using Outcome = TraceOutcome;

// One line as a writer produces it, with the parts it must read into. The parts are built with the
// same functions that writers can use, so the table checks those functions as well.
struct ReadCase {
    // Becomes the last part of the test's name, so it must be unique in its table and hold only
    // characters GoogleTest accepts there.
    const char* name;
    std::string line;
    TraceLine parts;
    // What ok() must say of the parts: true for notes and message boxes whatever their text, and
    // for events only when the outcome is Ok.
    bool ok;
};
// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// ReadCase. Without it a case would be printed as raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// In an event line the last arrow divides the call from the outcome, because a path may hold
// arrows of its own: "open /tmp/x -> failed -> ok" is a success of the call "open /tmp/x ->
// failed". What follows the outcome is the detail, brackets included, such as "[42]" or "(error
// 31)". Notes and message boxes have no outcome, so arrows there are plain text. A caption ends at
// a quote followed by a colon and a blank, which lets it hold quotes itself.
const ReadCase kReadCases[] = {
    {"Header", "# BrelDravo simulator trace", noteLine("BrelDravo simulator trace"), true},
    {"SettingsChanged",
     "# settings changed: the board is back in its default state, exchanges count from 1",
     noteLine("settings changed: the board is back in its default state, exchanges count from 1"),
     true},
    {"RecordsKept", "# records kept: 0", noteLine("records kept: 0"), true},
    {"EmptyNote", "# ", noteLine(""), true},
    // A note is ok whatever its text says.
    {"NoteNamingAFailure",
     "# BRELDRAVO_SIM_IMAGE=/tmp/a -> failed, line 2: a cell is not a hex number; the board is "
     "absent",
     noteLine("BRELDRAVO_SIM_IMAGE=/tmp/a -> failed, line 2: a cell is not a hex number; the "
              "board is absent"),
     true},
    {"Open",
     "open \\\\?\\usb#vid_0b1a&pid_d7a0#breldravo-simulator&1#{00873fe0-61a9-11d2-ab5f-"
     "01c250b27370} -> ok",
     eventLine("open \\\\?\\usb#vid_0b1a&pid_d7a0#breldravo-simulator&1#{00873fe0-61a9-11d2-ab5f-"
               "01c250b27370}",
               Outcome::Ok),
     true},
    {"OpenFailed", "open (null) -> failed (error 2)",
     eventLine("open (null)", Outcome::Failed, "(error 2)"), false},
    {"PathWithArrow", "open /tmp/a -> b -> ok", eventLine("open /tmp/a -> b", Outcome::Ok), true},
    {"PathNamingAFailure", "open /tmp/x -> failed -> ok",
     eventLine("open /tmp/x -> failed", Outcome::Ok), true},
    {"FailedPathNamingSuccess", "open /tmp/x -> ok -> failed (error 3)",
     eventLine("open /tmp/x -> ok", Outcome::Failed, "(error 3)"), false},
    {"EmptyScan",
     "scan {00873fe0-61a9-11d2-ab5f-01c250b27370} -> no board interface present (error 259)",
     eventLine("scan {00873fe0-61a9-11d2-ab5f-01c250b27370}", Outcome::NoBoardInterface,
               "(error 259)"),
     false},
    {"Close", "close -> ok", eventLine("close", Outcome::Ok), true},
    {"CloseNotOpen", "close -> failed (not open)",
     eventLine("close", Outcome::Failed, "(not open)"), false},
    {"ByteRead", "exchange 16: VR_I2C_READ_BYTE value=0xa003 index=0x0010 read-back=1 -> ok [42]",
     eventLine("exchange 16: VR_I2C_READ_BYTE value=0xa003 index=0x0010 read-back=1", Outcome::Ok,
               "[42]"),
     true},
    {"NothingReadBack",
     "exchange 1: VR_I2C_WORD_SETUP value=0xa003 index=0x0000 read-back=0 -> ok []",
     eventLine("exchange 1: VR_I2C_WORD_SETUP value=0xa003 index=0x0000 read-back=0", Outcome::Ok,
               "[]"),
     true},
    {"SpiRead",
     "exchange 1: VR_SPI_READ_DWORD value=0x005e index=0x0000 read-back=4 -> ok [01 00 00 80]",
     eventLine("exchange 1: VR_SPI_READ_DWORD value=0x005e index=0x0000 read-back=4", Outcome::Ok,
               "[01 00 00 80]"),
     true},
    {"ExchangeFailed",
     "exchange 12: VR_PORT_READ value=0x0000 index=0x0005 read-back=1 -> failed (error 31)",
     eventLine("exchange 12: VR_PORT_READ value=0x0000 index=0x0005 read-back=1", Outcome::Failed,
               "(error 31)"),
     false},
    {"OtherControlCode", "exchange 2: control code 0x00220010 read-back=4 -> failed (error 1)",
     eventLine("exchange 2: control code 0x00220010 read-back=4", Outcome::Failed, "(error 1)"),
     false},
    {"ShortRequest", "exchange 3: request of 3 bytes read-back=1 -> failed (error 87)",
     eventLine("exchange 3: request of 3 bytes read-back=1", Outcome::Failed, "(error 87)"), false},
    {"UnknownRequestCode",
     "exchange 4: request 0x7f value=0x0000 index=0x0000 read-back=1 -> failed (error 1)",
     eventLine("exchange 4: request 0x7f value=0x0000 index=0x0000 read-back=1", Outcome::Failed,
               "(error 1)"),
     false},
    {"InfInstalled", "install-inf C:\\Kit\\Driver\\BrelDravo.inf -> ok",
     eventLine("install-inf C:\\Kit\\Driver\\BrelDravo.inf", Outcome::Ok), true},
    {"InfRefused", "install-inf C:\\Kit -> old\\Driver\\BrelDravo.inf -> failed (error 2)",
     eventLine("install-inf C:\\Kit -> old\\Driver\\BrelDravo.inf", Outcome::Failed, "(error 2)"),
     false},
    {"MessageBox", "message-box \"Driver Install Error!\": Error installing Driver!\\nError 2",
     messageBoxLine("Driver Install Error!", "Error installing Driver!\\nError 2"), true},
    {"MessageBoxWithArrows",
     "message-box \"Driver Install\": go to the menu option Tool->Download Firmware To EVM -> "
     "failed",
     messageBoxLine("Driver Install",
                    "go to the menu option Tool->Download Firmware To EVM -> failed"),
     true},
    {"MessageBoxCaptionWithQuote", "message-box \"a \"b\"\": c", messageBoxLine("a \"b\"", "c"),
     true},
};

class TraceLineRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TraceLineRead, GivesItsPartsAndIsWrittenAgainAsItWas) {
    const ReadCase& c = GetParam();
    const std::optional<TraceLine> parts = parseTraceLine(c.line);
    // Has to be an assert: the lines below dereference parts, which is undefined when the optional
    // is empty.
    ASSERT_TRUE(parts.has_value());
    EXPECT_EQ(*parts, c.parts);
    EXPECT_EQ(parts->ok(), c.ok);
    // Writes the parts that were read, and then those of the table. If only the first differs,
    // reading lost something; if both differ, the writer or the table is at odds with the line.
    EXPECT_EQ(formatTraceLine(*parts), c.line);
    EXPECT_EQ(formatTraceLine(c.parts), c.line);
}

// ValuesIn() copies the array's cases. The name is turned into a std::string because the generator
// must return one and the field is a plain pointer.
INSTANTIATE_TEST_SUITE_P(WritersLines, TraceLineRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    std::string line;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// Each line misses one rule. An outcome must be a whole known word with nothing stray after it, so
// "okay" and a trailing blank are refused. The arrow needs its blanks and a call before it, and a
// note needs the blank after #. A carriage return or line end is refused too, so a caller has to
// cut lines apart, and strip any '\r', before parsing.
const RefusedCase kRefusedCases[] = {
    {"Empty", ""},
    {"Words", "hello world"},
    {"NoOutcome", "exchange 1: VR_I2C_READ_BYTE value=0xa003 index=0x0010 read-back=1"},
    {"UnknownOutcome", "close -> maybe"},
    {"OutcomeRunsOn", "open x -> okay"},
    {"SpaceAfterOutcome", "close -> ok "},
    {"NothingCalled", " -> ok"},
    {"ArrowWithoutSpaces", "close->ok"},
    {"CarriageReturn", "close -> ok\r"},
    {"LineEnd", "close -> ok\nclose -> ok"},
    {"NoteWithoutSpace", "#note"},
    {"CaptionNotClosed", "message-box \"Driver Install: text"},
    {"ArrowInOutcomeOnly", "-> failed (error 2)"},
};

class TraceLineRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(TraceLineRefused, IsNoTraceLine) {
    // Refusal is an empty optional, not a line with a failed outcome; "close -> failed (not open)"
    // is a valid line.
    EXPECT_EQ(parseTraceLine(GetParam().line), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Garbage, TraceLineRefused, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The other direction from ReadCase: the parts hold raw text, line ends included, and line is what
// must be written. '\r' and '\n' are each replaced on their own, so "Cap\r\ntion" gains two
// escapes. The ErrorDetail case takes the largest 32-bit number, 4294967295, which must not come
// out as -1.
struct WriteCase {
    const char* name;
    TraceLine parts;
    std::string line;
};
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

// Line ends in a host's text stay inside the line.
const WriteCase kWriteCases[] = {
    {"NoteLineEnds", noteLine("two\nlines\r"), "# two\\nlines\\r"},
    {"MessageBoxLineEnds", messageBoxLine("Cap\r\ntion", "Text\n\nmore"),
     "message-box \"Cap\\r\\ntion\": Text\\n\\nmore"},
    {"PathLineEnd", eventLine("open /tmp/a\nb", Outcome::Failed, errorDetail(2)),
     "open /tmp/a\\nb -> failed (error 2)"},
    {"ErrorDetail", eventLine("install-inf x.inf", Outcome::Failed, errorDetail(4294967295ul)),
     "install-inf x.inf -> failed (error 4294967295)"},
};

class TraceLineWritten : public ::testing::TestWithParam<WriteCase> {};

// Keeps the trace at one record a line: a raw line end in a path or message would split the
// record, and parseTraceLine() refuses text that holds one.
TEST_P(TraceLineWritten, StaysOneLine) {
    const WriteCase& c = GetParam();
    const std::string line = formatTraceLine(c.parts);
    EXPECT_EQ(line, c.line);
    // Checks only that the line reads, not that it gives the same parts: a line read back holds a
    // backslash and a letter where the host's text had a line end.
    EXPECT_TRUE(parseTraceLine(line).has_value());
}

INSTANTIATE_TEST_SUITE_P(HostText, TraceLineWritten, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace formats
