// The simulator's state, shared by its parts.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "chip.h"
#include "sim/settings.h"
#include "sim/simulator.h"

namespace sim {

struct I2cTarget : I2cRegisters {
    std::unique_ptr<Chip> chip;  // none: registers that keep what is written
};

// The simulator's clock, in nanoseconds since the board was set up: the
// machine's, or one that advances by a fixed step per exchange
// (BRELDRAVO_SIM_CLOCK_STEP), so that time-based behaviours are the same on
// any machine.
struct SimClock {
    bool stepped = false;
    uint64_t step = 0;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

    void stepBy(uint64_t nanoseconds) {
        stepped = true;
        step = nanoseconds;
    }
    void followMachine() {
        stepped = false;
        started = std::chrono::steady_clock::now();
    }
    uint64_t now(unsigned exchange) const {
        if (stepped) return exchange * step;
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                         std::chrono::steady_clock::now() - started)
                                         .count());
    }
};

struct Board {
    std::map<uint16_t, std::unique_ptr<I2cTarget>> targets;  // by I2C address word
    uint8_t latchedDeviceAddress = BRELDRAVO_DEFAULT_DEVICE_ADDRESS;
    uint16_t selectedTarget = kDefaultTarget;  // of the word requests
    uint16_t hwAddress = 0;
    std::array<uint8_t, 65536> ports{};
    std::array<uint16_t, 65536> buffer{};
    std::array<uint32_t, 4096> spi{};
    SimClock clock;
};

struct ClassEntry {
    GUID guid;
    std::vector<InterfaceSpec> interfaces;
    DWORD endlessEnumError = 0;
};

// A device-information set: a snapshot of one class's members.
struct InfoSet {
    GUID guid;
    std::vector<InterfaceSpec> members;
    DWORD endlessEnumError = 0;
};

struct ExchangeFault {
    bool fail = false;
    DWORD error = 0;
    bool shorten = false;
    DWORD delivered = 0;
};

struct State {
    bool recording = false;  // true: call log and records kept (setRecording)
    std::vector<ClassEntry> classes;
    DWORD getClassDevsError = 0;
    InfPaths placedInfs;
    DWORD copyOemInfError = 0;
    std::map<unsigned, ExchangeFault> exchangeFaults;  // by exchange number, 1-based

    std::map<uintptr_t, std::unique_ptr<InfoSet>> sets;  // by HDEVINFO value
    std::set<uintptr_t> boardHandles;
    uintptr_t nextSet = 0x5000;
    uintptr_t nextHandle = 0x100;

    // Present interfaces by device path, first match in class and member
    // order, so CreateFileA stays cheap among thousands of interfaces.
    // Rebuilt on first use after an interface list changed.
    std::unordered_map<std::string, std::pair<size_t, size_t>> presentByPath;
    bool presentByPathValid = false;
    unsigned exchangeCount = 0;  // since reset, recorded or not

    Board board;

    std::vector<ExchangeRecord> exchanges;
    std::vector<ClassDevsRecord> classDevsCalls;
    std::vector<CreateFileRecord> createFileCalls;
    std::vector<MessageBoxRecord> messageBoxes;
    std::vector<CopyOemInfRecord> copyOemInfCalls;
    std::vector<DWORD> enumeratedIndexes;
    std::vector<std::string> callLog;
    std::vector<std::string> misuses;
    unsigned closeHandleCalls = 0;
};

// The one simulator, set up in its default state on first use.
State& state();

ClassEntry& classEntry(const GUID& guid);

// Appends to the call log unless recording is off.
void logCall(State& s, const char* name);

// Runs one vendor request on the board: the reply bytes on success, or the
// error code the driver answers.
struct BoardReply {
    bool ok;
    DWORD error;
    uint8_t bytes[4];
    DWORD length;
};
// `exchange`: its number since the reset, the step clock's count.
BoardReply runVendorRequest(Board& board, const uint8_t request[6], unsigned exchange);

// The start-up settings: the value of each of kSettings (sim/settings.h),
// "" when unset (an empty variable counts as unset).
struct Settings {
    std::vector<std::string> values;  // in the order of kSettings
    std::string operator[](const Setting& setting) const;
    bool operator==(const Settings& other) const { return values == other.values; }
    bool operator!=(const Settings& other) const { return values != other.values; }
};

// Reads the settings through `lookup` (a variable's value, "" when unset).
using EnvironmentLookup = std::string (*)(const char* name);
Settings readSettings(EnvironmentLookup lookup);

// Applies settings to a state in its default state. Returns what was wrong,
// one message a setting, each naming the variable; when anything was, no
// board interface is present.
std::vector<std::string> applySettings(State& s, const Settings& settings);
std::vector<std::string> applyStartEnvironment(State& s, EnvironmentLookup lookup);

// The re-read rule (simulator.h): compares the environment's settings with
// the last ones read and, when any differs, returns the simulator to its
// default state and applies the new ones. Called where a scan or an install
// begins.
void refreshSettings();

// How message boxes reach the user; a start-up setting that reset() keeps.
enum class MessageBoxDelivery {
    Print,  // written to the trace and to stderr, answered at once with OK
    Show,   // shown as real boxes where the platform has them (and traced)
};
void setMessageBoxDelivery(MessageBoxDelivery delivery);

}  // namespace sim
