// The simulator's state and the control API that sets and reads it.
#include "state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "environment.h"
#include "last_error_kept.h"
#include "sim/hook.h"
#include "trace.h"

namespace sim {

// Builds the one State on first use, gives it a default board and applies the environment's
// settings; the control functions then change or read that same object. reset() brings back the
// defaults without applying the settings again, while refreshSettings() rebuilds the state only
// when the environment differs from the settings last read. Code that changes an interface list
// also clears presentByPathValid, so that the lookup by path is rebuilt. The C function at the end
// attaches a host's hook to a target that already exists.
const GUID kDebugBoardClass = BRELDRAVO_DEBUG_BOARD_CLASS(BRELDRAVO_GUID_INIT);
const GUID kReleaseBoardClass = BRELDRAVO_RELEASE_BOARD_CLASS(BRELDRAVO_GUID_INIT);

bool sameGuid(const GUID& a, const GUID& b) {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

std::string guidText(const GUID& g) {
    // The text takes 38 characters, braces and dashes included, and its terminator, so 40 is
    // enough.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                  g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

std::string boardDevicePath(const GUID& interfaceClass, unsigned instance) {
    std::string guid = guidText(interfaceClass);
    // Only A to F need lowering, since %X yields no other letters.
    for (char& c : guid)
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    char prefix[64];
    // Instance 0 is written as "&1#". Even a ten-digit number leaves the prefix below 64
    // characters.
    std::snprintf(prefix, sizeof prefix, "\\\\?\\usb#vid_0b1a&pid_d7a0#breldravo-simulator&%u#",
                  instance + 1);
    return prefix + guid;
}

namespace {

// Appends to the class list, so it expects a newly made State; on a used one the two board classes
// would be listed twice.
void setDefaults(State& s) {
    for (const GUID* guid : {&kDebugBoardClass, &kReleaseBoardClass}) {
        InterfaceSpec board;
        board.devicePath = boardDevicePath(*guid);
        s.classes.push_back({*guid, {board}, 0});
    }
    s.board.targets[kDefaultTarget] = std::make_unique<I2cTarget>();
}

// Creates the target when the address is new, so even a read such as i2cByte() adds one, and
// hasI2cTarget() is true from then on.
I2cTarget& target(uint16_t addressWord) {
    auto& slot = state().board.targets[addressWord];
    if (!slot) slot = std::make_unique<I2cTarget>();
    return *slot;
}

// The settings last read from the environment (never destroyed, as the
// state).
Settings& lastSettings() {
    static Settings* settings = new Settings;
    return *settings;
}

// Applies settings to a state in its default state, each problem reported
// where the user sees it.
void apply(State& s, const Settings& settings) {
    for (const std::string& problem : applySettings(s, settings))
        reportProblem(problem + "; the board is absent");
}

}  // namespace

// The initialiser must not reach state() again, as re-entering a static's initialisation is
// undefined; that is why setDefaults() and apply() are handed the State.
State& state() {
    static State* s = [] {
        auto* fresh = new State;  // never destroyed: calls may come during exit
        setDefaults(*fresh);
        lastSettings() = readSettings(environmentVariable);
        apply(*fresh, lastSettings());
        return fresh;
    }();
    return *s;
}

namespace {
// The environment is read when the simulator is loaded, before any call.
[[maybe_unused]] const bool startedAtLoad = (state(), true);
}  // namespace

// lastSettings() is left alone, so a later refreshSettings() in an unchanged environment does not
// apply the settings again.
void reset() {
    State& s = state();
    auto fresh = std::make_unique<State>();  // too large for a small stack
    setDefaults(*fresh);
    fresh->recording = s.recording;
    // Assigns into the existing object, so a State& held by a caller stays valid, though its
    // contents are replaced.
    s = std::move(*fresh);
}

void refreshSettings() {
    const LastErrorKept kept;  // files and the environment are read here
    State& s = state();
    const Settings now = readSettings(environmentVariable);
    Settings& last = lastSettings();
    // What the control API has set survives as long as the environment stays the same.
    if (now == last) return;
    // Must be worked out before the assignment below, because last refers to the stored settings
    // and would then equal now.
    const bool sameTrace = now[kTraceSetting] == last[kTraceSetting];
    last = now;
    // Handles and sets a host still holds stay valid, so that closing them
    // later is no misuse; everything else is as after reset().
    auto handles = std::move(s.boardHandles);
    auto sets = std::move(s.sets);
    const uintptr_t nextHandle = s.nextHandle, nextSet = s.nextSet;
    reset();
    s.boardHandles = std::move(handles);
    s.sets = std::move(sets);
    // The counters go on from where they were: restarted at 0x100 and 0x5000, they could give out
    // a value that a host still holds.
    s.nextHandle = nextHandle;
    s.nextSet = nextSet;
    // Written before apply(), so that the note precedes any problem the new settings report.
    if (sameTrace)
        traceNote(
            "settings changed: the board is back in its default state, exchanges count from 1");
    apply(s, now);
}

// An unknown class is added with no interfaces. The reference points into a vector, so adding
// another class may invalidate it.
ClassEntry& classEntry(const GUID& guid) {
    State& s = state();
    for (ClassEntry& entry : s.classes)
        if (sameGuid(entry.guid, guid)) return entry;
    s.classes.push_back({guid, {}, 0});
    s.presentByPathValid = false;
    return s.classes.back();
}

void logCall(State& s, const char* name) {
    if (s.recording) s.callLog.push_back(name);
}

void setRecording(bool on) { state().recording = on; }

void setInterfaces(const GUID& interfaceClass, std::vector<InterfaceSpec> interfaces) {
    classEntry(interfaceClass).interfaces = std::move(interfaces);
    state().presentByPathValid = false;
}
void clearInterfaces() {
    // The class entries stay, and so does each one's endlessEnumError.
    for (ClassEntry& entry : state().classes) entry.interfaces.clear();
    state().presentByPathValid = false;
}
void setEndlessEnumError(const GUID& interfaceClass, DWORD code) {
    classEntry(interfaceClass).endlessEnumError = code;
}
void failGetClassDevs(DWORD code) { state().getClassDevsError = code; }

void placeInf(const std::string& infPath) { state().placedInfs.insert(infPath); }
void failCopyOemInf(DWORD code) { state().copyOemInfError = code; }

// Shares its entry with shortenExchange(), so one exchange can carry both marks. Numbers count
// from 1 since the last reset.
void failExchange(unsigned nth, DWORD error) {
    ExchangeFault& fault = state().exchangeFaults[nth];
    fault.fail = true;
    fault.error = error;
}
void shortenExchange(unsigned nth, DWORD delivered) {
    ExchangeFault& fault = state().exchangeFaults[nth];
    fault.shorten = true;
    fault.delivered = delivered;
}

// A target that exists already keeps its registers and its chip.
void addI2cTarget(uint16_t addressWord) { target(addressWord); }
void removeI2cTargets() { state().board.targets.clear(); }
// Uses count() because target() would create the entry it is asked about.
bool hasI2cTarget(uint16_t addressWord) { return state().board.targets.count(addressWord) != 0; }
uint8_t i2cByte(uint16_t addressWord, uint16_t reg) { return target(addressWord).bytes[reg]; }
void setI2cByte(uint16_t addressWord, uint16_t reg, uint8_t value) {
    target(addressWord).bytes[reg] = value;
}
uint16_t i2cWord(uint16_t addressWord, uint16_t reg) { return target(addressWord).words[reg]; }
void setI2cWord(uint16_t addressWord, uint16_t reg, uint16_t value) {
    target(addressWord).words[reg] = value;
}
uint16_t lastHwAddress() { return state().board.hwAddress; }
uint8_t port(uint16_t number) { return state().board.ports[number]; }
void setPort(uint16_t number, uint8_t value) { state().board.ports[number] = value; }
uint16_t bufferWord(uint16_t position) { return state().board.buffer[position]; }
void setBufferWord(uint16_t position, uint16_t value) { state().board.buffer[position] = value; }
// The mask keeps the index within the 4096 registers: 0x1001 reads register 1.
uint32_t spiRegister(uint16_t number) { return state().board.spi[number & 0xFFF]; }
void setSpiRegister(uint16_t number, uint32_t value) { state().board.spi[number & 0xFFF] = value; }
// Time becomes the exchange number times the step: with 1000000, exchange 5 happens at 5 ms.
void setClockStep(uint64_t nanoseconds) { state().board.clock.stepBy(nanoseconds); }
// Time starts again from zero at this call.
void useMachineClock() { state().board.clock.followMachine(); }

// This and the similar getters below return the live list, which grows with later calls and is
// emptied by reset().
const std::vector<ExchangeRecord>& exchanges() { return state().exchanges; }
const std::vector<ClassDevsRecord>& classDevsCalls() { return state().classDevsCalls; }
const std::vector<CreateFileRecord>& createFileCalls() { return state().createFileCalls; }
const std::vector<MessageBoxRecord>& messageBoxes() { return state().messageBoxes; }
const std::vector<CopyOemInfRecord>& copyOemInfCalls() { return state().copyOemInfCalls; }
const std::vector<DWORD>& enumeratedIndexes() { return state().enumeratedIndexes; }
const std::vector<std::string>& callLog() { return state().callLog; }
const std::vector<std::string>& misuses() { return state().misuses; }
unsigned closeHandleCalls() { return state().closeHandleCalls; }
// A recorded message box counts twice, once in callLog and once in messageBoxes. Misuses and
// closeHandleCalls are not included.
size_t recordCount() {
    const State& s = state();
    return s.callLog.size() + s.exchanges.size() + s.classDevsCalls.size() +
           s.createFileCalls.size() + s.messageBoxes.size() + s.copyOemInfCalls.size() +
           s.enumeratedIndexes.size();
}

size_t openHandleCount() { return state().boardHandles.size(); }
size_t liveDeviceInfoSetCount() { return state().sets.size(); }

}  // namespace sim

extern "C" int BrelDravoSim_SetTargetHook(unsigned addressWord, BrelDravoSimHook hook,
                                          void* context) {
    // Checked before the cast, which would turn 0x1A003 into 0xA003 and hook the wrong target.
    if (addressWord > 0xFFFF) return 1;
    auto& targets = sim::state().board.targets;
    // find() adds nothing, so an unknown address is answered with 1 and creates no target.
    const auto found = targets.find(static_cast<uint16_t>(addressWord));
    if (found == targets.end()) return 1;
    sim::I2cTarget& target = *found->second;
    if (!target.chip) {
        // Without a chip there is no hook to remove, so a null hook succeeds at once.
        if (!hook) return 0;
        // A plain target has no chip to hold the hook, so it gets one whose description has just
        // the address.
        formats::ChipTarget none;
        none.addressWord = static_cast<uint16_t>(addressWord);
        target.chip = std::make_unique<sim::Chip>(std::move(none));
    }
    target.chip->setHook(hook, context);
    if (target.chip->empty()) target.chip.reset();  // back to the plain register file
    return 0;
}
