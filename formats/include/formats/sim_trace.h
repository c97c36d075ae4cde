// A line of the simulator's trace (BRELDRAVO_SIM_TRACE): the simulator
// writes each line with formatTraceLine, and a reader (dravo gui's Trace
// view) takes it apart with parseTraceLine. A line has one of three shapes:
//   an event        CALL -> OUTCOME[ DETAIL]
//       exchange 3: VR_I2C_READ_BYTE value=0xa003 index=0x0010 read-back=1 -> ok [11]
//       exchange 4: VR_PORT_READ value=0x0000 index=0x0005 read-back=1 -> failed (error 31)
//       open \\?\usb#vid_0b1a&pid_d7a0#breldravo-simulator&1#{00873fe0-...} -> ok
//       scan {00873fe0-...} -> no board interface present (error 259)
//       close -> ok          close -> failed (not open)
//       install-inf C:\Kit\Driver\BrelDravo.inf -> failed (error 2)
//     An exchange's N counts exchanges since start, reset or a change of
//     settings; read-back is the output length asked for; [..] holds the
//     bytes delivered. OUTCOME is the last " -> " of the line's, so a path
//     may hold " -> " itself.
//   a note          # TEXT
//       # BrelDravo simulator trace
//   a message box   message-box "CAPTION": TEXT
// Line ends in any part are written as \n and \r, so that every line stays
// one line.
#pragma once

#include <optional>
#include <string>

namespace formats {

enum class TraceLineKind { Event, Note, MessageBox };

enum class TraceOutcome {
    Ok,                // "ok"
    Failed,            // "failed"
    NoBoardInterface,  // "no board interface present": a scan that found none
};

struct TraceLine {
    TraceLineKind kind = TraceLineKind::Event;
    // Event: what the program did ("open PATH", "close", "exchange 3: ...
    // read-back=1"); message box: the caption; note: empty.
    std::string call;
    TraceOutcome outcome = TraceOutcome::Ok;  // events only
    // Event: what follows the outcome, "" or e.g. "[11]", "(error 31)",
    // never holding " -> "; note, message box: the text.
    std::string detail;

    // False for an event whose outcome is not Ok; notes and message boxes are
    // ok.
    bool ok() const;
    bool operator==(const TraceLine& other) const;
};

TraceLine eventLine(std::string call, TraceOutcome outcome, std::string detail = "");
TraceLine noteLine(std::string text);
TraceLine messageBoxLine(std::string caption, std::string text);
// "(error 31)": an event's detail for the error code it failed with.
std::string errorDetail(unsigned long error);

// The line, without its line end.
std::string formatTraceLine(const TraceLine& line);

// The TraceLine of a line (without its line end), nullopt for text that
// has none of the three shapes. For every line it takes, formatTraceLine
// gives that line back.
std::optional<TraceLine> parseTraceLine(const std::string& line);

}  // namespace formats
