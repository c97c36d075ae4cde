// The trace of what a program did with the simulated board: one line per
// exchange, open, close, INF installation and message box, appended to the
// file named by BRELDRAVO_SIM_TRACE (sim/settings.h), in the format of
// formats/sim_trace.h. Without that variable nothing is written.
#pragma once

#include <cstdint>
#include <string>

#include "platform.h"

namespace sim {

// Where the trace goes (BRELDRAVO_SIM_TRACE); empty: nowhere. Another path
// closes the file written so far; the new one is opened at its first line.
void setTraceFile(const std::string& path);
void traceOpen(const char* path, bool opened, DWORD error);
// A scan of the class that found no board interface: the failed open of an
// absent board.
void traceEmptyScan(const GUID& interfaceClass, DWORD error);
void traceClose(bool closed);
// A note the trace adds after each close line, when set (the simulated DLL
// reports there how many records it keeps).
void setAfterCloseNote(std::string (*note)());
void traceExchange(unsigned number, DWORD controlCode, const uint8_t* request, DWORD requestLength,
                   DWORD readBackLength, bool succeeded, DWORD error, const uint8_t* bytes,
                   DWORD bytesReturned);
void traceInstallInf(const char* infPath, bool installed, DWORD error);
void traceMessageBox(const char* caption, const char* text);
// The trace's line for a message box: message-box "CAPTION": TEXT, with the
// text's line ends written as \n.
std::string messageBoxLine(const char* caption, const char* text);
// A free-form note, e.g. about the register image loaded at start.
void traceNote(const char* text);
// What the user must be told (a setting or a file that cannot be honoured):
// "BrelDravo simulator: MESSAGE" on stderr, and MESSAGE in the trace.
void reportProblem(const std::string& message);

}  // namespace sim
