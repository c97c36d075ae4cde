// The simulated platform and board behind the library.
//
// The simulator implements the Windows services the library calls (device
// setup, kernel, message boxes, driver store) and plays the board's driver
// and firmware behind DeviceIoControl. Tests and tools steer it through this
// control API; a host program that never calls it gets the default state.
//
// Default state (also after reset()):
//   * one present board interface under each of the two board classes
//     (kDebugBoardClass, kReleaseBoardClass) at member index 0, so either
//     build of the library finds it; its path names the simulator and the
//     class: \\?\usb#vid_0b1a&pid_d7a0#breldravo-simulator&1#{00873fe0-...};
//   * one I2C target at address word 0xA003 (hardware address 0xA0 and
//     device address 3, what an open sets up by default), all registers 0;
//   * ports, buffer and SPI registers 0; no faults planned; no INF placed;
//   * nothing recorded (setRecording), so memory stays flat in long runs.
//
// The board (what the firmware does with each request code; the library
// relies only on the replies):
//   VR_SET_I2C_HW_ADDRESS  value = hw address, stored; reply 1 byte 0.
//   VR_I2C_READ_BYTE       value = I2C address word (selects the target and
//                          latches its device address), index = register;
//                          reply the byte register.
//   VR_I2C_WRITE_BYTE      value = hw address byte << 8 | data; the target is
//                          that hw byte with the latched device address
//                          (3 until a request carried another); reply 1 byte 0.
//   VR_I2C_WORD_SETUP      value = I2C address word: selects the target of the
//                          following word requests and latches its device
//                          address; reply 1 byte 0 when asked.
//   VR_I2C_WRITE_WORD      value = word, index = register of the selected
//                          target's 16-bit register space; no reply.
//   VR_I2C_READ_WORD       value = I2C address word, index = 16-bit register;
//                          reply 2 bytes, little-endian.
//   VR_PORT_WRITE/READ     index = port (65536 byte ports), value = byte.
//   VR_BUFFER_WRITE_WORD   index = position in the 65536-word buffer, value = word.
//   VR_BUFFER_READ_WORD    index = position; reply 2 bytes, little-endian.
//   VR_I2C_WRITE_FROM_BUFFER  value = I2C address word; index high byte =
//                          first byte register, low byte = count (0 means 256):
//                          registers first.. get the low bytes of buffer words 0..
//   VR_I2C_READ_TO_BUFFER  the same move the other way: buffer words 0.. get
//                          registers first.. (zero-extended).
//   VR_SPI_WRITE_DWORD     the 32-bit word: bits 4-15 register (12 bits), bits
//                          0-3 ignored, bits 16-31 data; the register becomes the
//                          data. The 4096 SPI registers hold 32 bits each: a write
//                          sets the low 16, an image or setSpiRegister() all 32.
//   VR_SPI_READ_DWORD      value = register << 4 | 0xE; reply the register's
//                          32-bit value, little-endian.
// A request naming an I2C target that does not exist is not acknowledged:
// the exchange fails with ERROR_GEN_FAILURE. An unknown request code fails
// with ERROR_INVALID_FUNCTION. Registers wrap at 0xFFFF / 0xFF / 0xFFF.
//
// Platform checks, as Windows makes them: cbSize of the interface record and
// of the detail record (ERROR_INVALID_USER_BUFFER otherwise), handles and
// sets (ERROR_INVALID_HANDLE), the control code (ERROR_INVALID_FUNCTION),
// the input length 6 (ERROR_INVALID_PARAMETER). Successful calls leave the
// last-error code as it was.
//
// Settings. A program that never calls this API (a tool, a customer's host,
// a host of the simulated BrelDravo.dll) steers the simulator through its
// environment: natively getenv, on Windows GetEnvironmentVariableA (so a
// host's SetEnvironmentVariableA counts). They are read when the simulator
// is loaded, and again at each SetupDiGetClassDevsA and SetupCopyOEMInfA
// (where a scan or an install begins): when any value differs from the last
// one read, the simulator returns to its default state (as reset(): records
// cleared, exchanges counted from 1 again; the recording switch and the
// handles and sets a host still holds are kept) and applies the new values.
// While the values stay the same, what the control API set stays. So a host
// switches board setups in one process by changing a variable before an
// open; a per-test trace file makes every test's settings differ. reset()
// alone does not read them. The settings, each with what it does:
// sim/settings.h; the trace's lines: formats/sim_trace.h.
// An empty variable counts as unset. A setting that cannot be honoured (a
// malformed value, an image that cannot be read or holds no register) is
// reported on stderr and in the trace, naming the variable, the file and the
// line, e.g.
//   BrelDravo simulator: BRELDRAVO_SIM_IMAGE=dump.txt, line 4: a cell is not
//       a hex number; the board is absent
//   BrelDravo simulator: BRELDRAVO_SIM_FAIL_EXCHANGE=3,x: not a list of
//       exchange numbers (1, 2, ...) separated by commas; the board is absent
// and leaves no board interface present: the library's open fails with its
// usual line ("Failed to open () = 259"), so nothing runs against a board
// the user did not ask for. A trace file that cannot be written is reported
// ("BRELDRAVO_SIM_TRACE=FILE: cannot write it: ...") and changes nothing else.
//
// Register image: a register table as `dravo dump` or i2cdump prints it, so
// `dravo dump` run on a real board gives an image of it (the format and its
// limits: formats/include/formats/register_image.h). Rows before any "I2C
// target" line fill the default target 0xa003; a target the image names is
// created if missing. A register the image leaves out or shows as not read
// (XX, --) keeps its value. An image that is refused loads nothing.
//
// Chip description (BRELDRAVO_SIM_CHIPS, loadChipDescription): how targets
// behave on top of their registers: read-only and write-only registers,
// bits cleared by a write of 1, by a read or at once, fields that settle
// after a write, values that move, FIFOs, EEPROMs busy after each write.
// The format and each behaviour's exchanges: sim/README.md.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "BrelDravo.h"
#include "platform.h"

namespace sim {

// The I2C address word of the default target: the addresses an open sets up.
constexpr uint16_t kDefaultTarget =
    (BRELDRAVO_DEFAULT_HW_ADDRESS << 8) | BRELDRAVO_DEFAULT_DEVICE_ADDRESS;

extern const GUID kDebugBoardClass;    // {00873FE0-61A9-11D2-AB5F-01C150B2738C}
extern const GUID kReleaseBoardClass;  // {00873FE0-61A9-11D2-AB5F-01C250B27370}

bool sameGuid(const GUID& a, const GUID& b);
std::string guidText(const GUID& guid);  // "{00873FE0-61A9-...}"

// ---- State ---------------------------------------------------------------

// Back to the default state: records, counters and faults cleared. Handles
// and sets still open are forgotten (and no longer count as leaks). The
// recording switch stays as it is.
void reset();

// Recording on: every platform call goes into the call log and the records
// below; tests that read them turn it on. Off (the default): nothing is
// recorded, so a platform call costs no allocation and memory stays flat
// over millions of exchanges. Planned faults count exchanges either way.
void setRecording(bool on);

// ---- Device setup ----------------------------------------------------------

struct InterfaceSpec {
    std::string devicePath;
    bool present = true;         // listed by a DIGCF_PRESENT scan
    bool detailReadable = true;  // false: the filling detail call fails
    DWORD detailError = ERROR_GEN_FAILURE;
    bool opens = true;  // false: CreateFileA fails
    DWORD openError = ERROR_ACCESS_DENIED;
    DWORD enumError = 0;  // nonzero: enumerating this member fails with it
    // Nonzero: the size query answers this instead of the record's true size.
    DWORD reportedDetailSize = 0;
};

// The member list of a class; replaces what the class had.
void setInterfaces(const GUID& interfaceClass, std::vector<InterfaceSpec> interfaces);
// No interface under any class.
void clearInterfaces();
// Nonzero: indexes past the class's list fail with this code instead of
// ERROR_NO_MORE_ITEMS, so a scan never meets the end of the list.
void setEndlessEnumError(const GUID& interfaceClass, DWORD code);
// Nonzero: SetupDiGetClassDevsA fails with this code.
void failGetClassDevs(DWORD code);

// A plausible device path for a board interface of the class.
std::string boardDevicePath(const GUID& interfaceClass, unsigned instance = 0);

// ---- Driver store ----------------------------------------------------------

// Paths ordered as Windows compares them: without case (ASCII letters).
struct PathLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
using InfPaths = std::set<std::string, PathLess>;

// SetupCopyOEMInfA succeeds for this INF path, compared without case as
// Windows compares paths ("C:\Host\Driver\BrelDravo.inf" is placed for an
// install from "c:\host").
void placeInf(const std::string& infPath);
// Nonzero: every SetupCopyOEMInfA fails with this code, placed INFs or not.
void failCopyOemInf(DWORD code);

// ---- Kernel faults ---------------------------------------------------------

// The nth exchange since reset (1-based) fails with the error.
void failExchange(unsigned nth, DWORD error = ERROR_GEN_FAILURE);
// The nth exchange since reset succeeds but delivers only `delivered` bytes.
void shortenExchange(unsigned nth, DWORD delivered);

// ---- Board contents --------------------------------------------------------

void addI2cTarget(uint16_t addressWord);
void removeI2cTargets();
bool hasI2cTarget(uint16_t addressWord);
uint8_t i2cByte(uint16_t addressWord, uint16_t reg);
void setI2cByte(uint16_t addressWord, uint16_t reg, uint8_t value);
uint16_t i2cWord(uint16_t addressWord, uint16_t reg);
void setI2cWord(uint16_t addressWord, uint16_t reg, uint16_t value);
uint16_t lastHwAddress();  // the value of the last VR_SET_I2C_HW_ADDRESS
uint8_t port(uint16_t number);
void setPort(uint16_t number, uint8_t value);
uint16_t bufferWord(uint16_t position);
void setBufferWord(uint16_t position, uint16_t value);
uint32_t spiRegister(uint16_t number);
void setSpiRegister(uint16_t number, uint32_t value);
// Loads a register image (format above); false, with the file and line on
// stderr and in the trace and nothing loaded, if it cannot be read, a row is
// malformed or it holds no register.
bool loadRegisterImage(const std::string& path);
// Loads a chip description (the format: sim/README.md): the targets it names
// behave as it says, on top of their registers. False, with the file and
// line on stderr and in the trace and nothing loaded, if it is refused.
bool loadChipDescription(const std::string& path);
// The clock the behaviours run on: one that advances by `nanoseconds` per
// exchange (exchange n is at n * nanoseconds), or the machine's (the
// default), counted from now.
void setClockStep(uint64_t nanoseconds);
void useMachineClock();
// A host test's own logic on a target: sim/hook.h.

// ---- Records ---------------------------------------------------------------

struct ExchangeRecord {
    HANDLE handle;
    DWORD code;
    uint8_t input[6];  // the first 6 bytes of the input (zeros past inputLength)
    DWORD inputLength;
    DWORD outputLength;
    bool outputBufferPassed;
    bool bytesReturnedPassed;
    bool overlappedPassed;
    bool succeeded;
    DWORD bytesReturned;
    uint8_t output[4];  // the bytes delivered into the output buffer; zeros past bytesReturned
};

struct ClassDevsRecord {
    GUID classGuid;
    bool enumeratorPassed;
    bool parentPassed;
    DWORD flags;
};

struct CreateFileRecord {
    std::string path;
    DWORD access;
    DWORD shareMode;
    bool securityPassed;
    DWORD disposition;
    DWORD flags;
    bool templatePassed;
    HANDLE result;  // the handle given, or INVALID_HANDLE_VALUE
};

struct MessageBoxRecord {
    HWND owner;
    std::string text;
    std::string caption;
    UINT flags;
};

struct CopyOemInfRecord {
    std::string sourceInf;  // "(null)" was never passed: null pointers are flagged below
    bool sourceInfPassed;
    std::string mediaLocation;
    bool mediaLocationPassed;
    DWORD mediaType;
    DWORD copyStyle;
    bool destinationPassed;
    DWORD destinationSize;
    bool requiredSizePassed;
    bool componentPassed;
};

const std::vector<ExchangeRecord>& exchanges();
const std::vector<ClassDevsRecord>& classDevsCalls();
const std::vector<CreateFileRecord>& createFileCalls();
const std::vector<MessageBoxRecord>& messageBoxes();
const std::vector<CopyOemInfRecord>& copyOemInfCalls();
// Member indexes asked of SetupDiEnumDeviceInterfaces, in order.
const std::vector<DWORD>& enumeratedIndexes();
// Every platform call by name, in order ("SetupDiEnumDeviceInterfaces", ...).
const std::vector<std::string>& callLog();
// Calls that broke the platform's contract (a wrong cbSize, an unknown
// handle, ...), described; empty when the library used the platform right.
const std::vector<std::string>& misuses();
unsigned closeHandleCalls();
// Entries in the call log and the records above together: 0 while
// recording is off.
size_t recordCount();

// ---- Leaks -----------------------------------------------------------------

size_t openHandleCount();         // board handles CreateFileA gave and nobody closed
size_t liveDeviceInfoSetCount();  // sets created and not destroyed

}  // namespace sim
