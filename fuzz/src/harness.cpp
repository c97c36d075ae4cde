// The fuzz target: an input is a fault plan for the simulated platform and
// board, then a sequence of export calls with arbitrary arguments. After
// every call the checker holds the library to the request tables, the
// connection's state table, the connection lines, the boxes and the leak
// rules; a violation aborts.
#include <climits>
#include <cstdint>
#include <functional>
#include <string>

#include "BrelDravo.h"
#include "byte_reader.h"
#include "checker.h"
#include "fault_plan.h"
#include "guarded_array.h"
#include "model.h"
#include "predictions.h"
#include "prescriptions.h"
#include "sim/protocol.h"
#include "stdout_capture.h"

namespace {

#if BRELDRAVO_DEBUG_CLASS
const GUID& kBoardClass = sim::kDebugBoardClass;
#else
const GUID& kBoardClass = sim::kReleaseBoardClass;
#endif

constexpr unsigned kMaxSteps = 200;
// The most items a caller's array holds; larger counts get a failure planned
// within these items, so a correct library stops in time.
constexpr size_t kMaxItems = 4096;

// Built on first use and then shared by the checkers of all runs in the process.
StdoutCapture& tap() {
    static StdoutCapture theTap;
    return theTap;
}

template <typename T>
T readBack(const sim::ExchangeRecord& e);
template <>
uint8_t readBack<uint8_t>(const sim::ExchangeRecord& e) {
    return e.output[0];
}
// Low byte first: output bytes 0x34, 0x12 give 0x1234.
template <>
uint16_t readBack<uint16_t>(const sim::ExchangeRecord& e) {
    return static_cast<uint16_t>(e.output[0] | (e.output[1] << 8));
}

// One input's run. Bytes from r_ choose the steps. plan_ mirrors what the simulator was told to do
// and model_ what the library's module state should be, so a step has to change each of them
// together with its real counterpart.
class Run {
public:
    Run(const uint8_t* data, size_t size) : r_(data, size), check_(tap()) {}

    // The library's state outlives a Run, so it is reset before the plan is decoded. The closing
    // call is checked like any other step: without a connection it must return 1 and close
    // nothing.
    void go() {
        resetLibrary();
        // PlatformPlan gives boardClass no initial value, so it is set before anything works with
        // the plan.
        plan_.boardClass = kBoardClass;
        decodePlan(r_, plan_);
        while (!r_.empty() && step_ < kMaxSteps) {
            ++step_;
            step();
        }
        close();  // every input ends with the board closed
    }

private:
    ByteReader r_;
    Checker check_;
    ModuleModel model_;
    PlatformPlan plan_;
    unsigned step_ = 0;

    // Exchange numbers start at 1: with 10 recorded since the reset, the next one is 11.
    unsigned nextExchange() const { return static_cast<unsigned>(sim::exchanges().size()) + 1; }

    void step() {
        // Values 0 to 18 and 22 call the library. 19 to 21 and 23 only decode new faults,
        // interfaces or board targets for the calls that follow. A byte of 43 gives 19, an
        // exchange fault.
        switch (r_.u8() % 24) {
        case 0: open(); break;
        case 1: close(); break;
        case 2: setDeviceAddress(); break;
        case 3:
            single("Dravo_SetI2CHWAddress", prescribeSetI2CHWAddress(model_),
                   [] { return Dravo_SetI2CHWAddress(); });
            break;
        case 4: writeI2C(); break;
        case 5: readI2C(); break;
        case 6: writeI2CWord(); break;
        case 7: readI2CWord(); break;
        case 8: {
            // Cut to the parameter widths here, so the prescription and the call get the same port
            // and value.
            const uint16_t port = static_cast<uint16_t>(r_.u32());
            const uint8_t value = static_cast<uint8_t>(r_.u16());
            single("Dravo_WritePort", prescribeWritePort(port, value),
                   [=] { return Dravo_WritePort(port, value); });
            break;
        }
        case 9: {
            const uint16_t port = r_.u16();
            // A byte read lies in 0 to 255, so the failure result -1 cannot be mistaken for one.
            single(
                "Dravo_ReadPort", prescribeReadPort(port), [=] { return Dravo_ReadPort(port); },
                [](const sim::ExchangeRecord& e) { return static_cast<int>(e.output[0]); }, -1);
            break;
        }
        case 10: {
            const uint16_t bufIndex = r_.u16(), word = r_.u16();
            single("Dravo_Write_Word_ToBuffer", prescribeWriteWordToBuffer(bufIndex, word),
                   [=] { return Dravo_Write_Word_ToBuffer(bufIndex, word); });
            break;
        }
        case 11: readWordFromBuffer(); break;
        case 12:
        case 13: {
            const int indexHigh = static_cast<int>(r_.u32());
            const uint8_t indexLow = r_.u8();
            // The low bit of one more byte picks the direction, so cases 12 and 13 decode alike
            // and either can move data both ways.
            const bool toI2c = r_.u8() & 1;
            single(toI2c ? "Dravo_Write_I2C_FromBuffer" : "Dravo_Read_I2C_ToBuffer",
                   prescribeBufferMove(
                       toI2c ? protocol::VR_I2C_WRITE_FROM_BUFFER : protocol::VR_I2C_READ_TO_BUFFER,
                       model_, indexHigh, indexLow),
                   [=] {
                       return toI2c ? Dravo_Write_I2C_FromBuffer(indexHigh, indexLow)
                                    : Dravo_Read_I2C_ToBuffer(indexHigh, indexLow);
                   });
            break;
        }
        case 14: {
            const uint32_t dword = r_.u32();
            single("Dravo_Write_SPI_DWORD", prescribeWriteSpi(dword),
                   [=] { return Dravo_Write_SPI_DWORD(dword); });
            break;
        }
        case 15: {
            const int regNumber = static_cast<int>(r_.u32());
            // Failure returns 1, which a register may also hold. The result alone does not tell
            // the two apart; single() takes the expected one from the outcome of the exchange.
            single(
                "Dravo_Read_SPI_DWORD", prescribeReadSpi(regNumber),
                [=] { return Dravo_Read_SPI_DWORD(regNumber); },
                [](const sim::ExchangeRecord& e) {
                    // Low byte first: 0x78, 0x56, 0x34, 0x12 give 0x12345678. The top byte is
                    // widened to unsigned before its shift, as a byte of 0x80 or more would
                    // otherwise be shifted into the sign bit of an int.
                    return static_cast<int>(e.output[0] | (e.output[1] << 8) | (e.output[2] << 16) |
                                            (static_cast<uint32_t>(e.output[3]) << 24));
                },
                1);
            break;
        }
        case 16: install(0); break;
        case 17: install(1); break;
        case 18: install(2); break;
        case 19:
        // Passes the number of the next exchange, since those already made can no longer fail.
        case 20: decodeExchangeFault(r_, plan_, nextExchange()); break;
        case 21: decodeInterfaces(r_, plan_); break;
        case 22: stubs(); break;
        default: decodeBoardTargets(r_); break;
        }
    }

    // Brings the library back to its load values, whatever an earlier input
    // left: an open of a blank path empties completeDeviceName, the setter
    // restores the I2C addresses.
    void resetLibrary() {
        check_.begin("reset", 0);
        sim::reset();
        sim::setRecording(true);  // the checks read the records
        check_.require(tap().take().empty(), "output between inputs");
        // One interface with an empty path that refuses to open. The scan prints its two lines
        // with an empty name, then index 1 ends the set with ERROR_NO_MORE_ITEMS, which is the 259
        // in the last line.
        sim::InterfaceSpec blank;
        blank.devicePath = "";
        blank.opens = false;
        sim::setInterfaces(kBoardClass, {blank});
        const Marks before = mark();
        check_.require(Dravo_OpenUsbDevice() == 1, "the blank path opened");
        check_.finish(before, model_,
                      "Attempting to open \nFAILED to open \nFailed to open () = 259");
        // 0 and 3 are the values a new ModuleModel starts with, so library and model agree before
        // the first step.
        check_.require(Dravo_SetI2CDeviceAddress(0, 3) == 0, "setter result");
        // stubs() of an earlier input may have left another number in this global, and the model
        // of a new run expects 0.
        nBrelDravo = 0;
        // The simulator is not reset again (its reset is costly): the blank
        // open made no exchange, so exchange numbers still count from 1, and
        // the plan replaces the interfaces.
    }

    // Mixes small counts, edge values and arbitrary ones. Case 4 reaches kMaxItems itself, the
    // largest count that runs without a planned failure; the last case sets the top bit, so its
    // count is negative.
    int decodeCount() {
        switch (r_.u8() % 8) {
        case 0: return 1 + r_.u8() % 8;
        case 1: return 0;
        case 2: return -1;
        case 3: return r_.u8();
        case 4: return r_.u16() % (kMaxItems + 1);
        case 5: return static_cast<int>(r_.u32());
        case 6: return INT_MIN;
        default: return static_cast<int>(r_.u32() | 0x80000000u);
        }
    }

    // Cases 1 and 3 both start at a position whose low 16 bits are 0xFFFC to 0xFFFF, the first as
    // a positive int, the other as -4 to -1. Three items from 0xFFFE must go to 0xFFFE, 0xFFFF and
    // 0x0000.
    int decodeAddress() {
        switch (r_.u8() % 4) {
        case 0: return r_.u8();
        case 1: return 0xFFFF - r_.u8() % 4;  // wraps within a few items
        case 2: return static_cast<int>(r_.u32());
        default: return static_cast<int>(0xFFFFFFFFu - r_.u8() % 4);
        }
    }

    // Room for the call's items. A count beyond kMaxItems gets a failure
    // planned at the exchange of one of the first kMaxItems items (a write
    // reads the item of the failing exchange too), so a correct library
    // stops in time.
    size_t capacityFor(int count, uint64_t setup) {
        // Has to run before the call sends anything, because the failure is placed relative to
        // nextExchange(). With 10 exchanges made, setup 1 and a draw of 5 the failure falls on
        // exchange 17: 11 is the setup, 12 is item 0 and 17 is item 5.
        const uint64_t items = itemsOf(count);
        if (items <= kMaxItems) return static_cast<size_t>(items);
        planExchangeFailure(plan_,
                            nextExchange() + static_cast<unsigned>(setup) + r_.u16() % kMaxItems);
        return kMaxItems;
    }

    void expectResult(int result, int expected) const {
        check_.require(result == expected, [&] {
            return "result " + std::to_string(result) + ", expected " + std::to_string(expected);
        });
    }

    // A transfer of count items through the caller's array.
    template <typename T>
    void counted(const char* name, int count, uint64_t setup, bool reads,
                 const std::function<Prescription(const T*)>& prescribe,
                 const std::function<int(T*)>& call) {
        // Shared by the five array transfers. setup is the number of exchanges before the first
        // item and must equal the setup of the prescription, since the planned failure and the
        // lookup of read items both count from it.
        check_.begin(name, step_);
        const bool null = r_.oneIn(8);
        // A null array with a count of 0 or less is not refused. Such a call is held to its normal
        // prescription, which for the word transfers still holds the setup request.
        const bool refused = null && count > 0;  // refused: result 1, nothing sent
        GuardedArray<T> array(null ? 0 : capacityFor(count, setup), r_.u8());
        // Built from the copy of the first values, not from the array handed to the library, so a
        // call that changes the array cannot change what is expected of it.
        const Prescription p = refused ? prescribeNothing() : prescribe(array.original());
        // Marked after all preparation, so the checks below cover just what the call itself does.
        const Marks before = mark();
        const int result = call(null ? nullptr : array.data());
        const TransferOutcome outcome = check_.checkExchanges(before, p, model_, plan_);
        // The condition groups as (refused || !completed): either one expects 1, and a completed
        // transfer expects 0.
        expectResult(result, refused || !outcome.completed ? 1 : 0);
        for (size_t i = 0; i < array.items(); ++i) {
            // A read that stops early must have stored the items before the stop and left the
            // later entries with their fill. A write must leave every entry as it was.
            const bool stored = reads && i < outcome.items;
            // Item i has its own exchange record. With 10 records before the call and setup 1, the
            // setup is at index 10 and item 2 at index 13.
            const T want = stored ? readBack<T>(sim::exchanges()[before.exchanges + setup + i])
                                  : array.originalItem(i);
            check_.require(array.item(i) == want, [&] {
                return "entry " + std::to_string(i) + (stored ? " not the word read" : " written");
            });
        }
        check_.require(array.guardsIntact(), "written outside the caller's array");
        check_.finish(before, model_, "");
    }

    // Setup is 0 here, so the first exchange already carries item 0.
    void writeI2C() {
        const int reg = decodeAddress(), count = decodeCount();
        const ModuleModel m = model_;
        counted<uint8_t>(
            "Dravo_WriteI2C", count, 0, false,
            [&](const uint8_t* data) { return prescribeWriteI2C(m, reg, count, data); },
            [&](uint8_t* data) { return Dravo_WriteI2C(reg, count, data); });
    }
    void readI2C() {
        const int reg = decodeAddress(), count = decodeCount();
        const ModuleModel m = model_;
        counted<uint8_t>(
            "Dravo_ReadI2C", count, 0, true,
            [&](const uint8_t*) { return prescribeReadI2C(m, reg, count); },
            [&](uint8_t* data) { return Dravo_ReadI2C(reg, count, data); });
    }
    // Setup is 1: one request goes out ahead of the words, as prescribeWriteI2CWord lists it.
    void writeI2CWord() {
        const int reg = decodeAddress(), count = decodeCount();
        const ModuleModel m = model_;
        counted<uint16_t>(
            "Dravo_WriteI2CWord", count, 1, false,
            [&](const uint16_t* words) { return prescribeWriteI2CWord(m, reg, count, words); },
            [&](uint16_t* words) { return Dravo_WriteI2CWord(reg, count, words); });
    }
    void readI2CWord() {
        const int reg = decodeAddress(), count = decodeCount();
        const ModuleModel m = model_;
        counted<uint16_t>(
            "Dravo_ReadI2CWord", count, 1, true,
            [&](const uint16_t*) { return prescribeReadI2CWord(m, reg, count); },
            [&](uint16_t* words) { return Dravo_ReadI2CWord(reg, count, words); });
    }
    // The buffer requests carry no I2C address, so this prescription needs no module state.
    void readWordFromBuffer() {
        const int bufIndex = decodeAddress(), count = decodeCount();
        counted<uint16_t>(
            "Dravo_Read_Word_FromBuffer", count, 0, true,
            [&](const uint16_t*) { return prescribeReadWordFromBuffer(bufIndex, count); },
            [&](uint16_t* words) { return Dravo_Read_Word_FromBuffer(bufIndex, count, words); });
    }

    // A single-request export: success gives successResult of its exchange
    // (0 unless given), failure gives failureResult.
    void single(const char* name, const Prescription& p, const std::function<int()>& call,
                const std::function<int(const sim::ExchangeRecord&)>& successResult = nullptr,
                int failureResult = 1) {
        // The caller has already built p from the model as it stood before the call.
        check_.begin(name, step_);
        const Marks before = mark();
        const int result = call();
        const TransferOutcome outcome = check_.checkExchanges(before, p, model_, plan_);
        // A completed call has made its one exchange, so the last record is the one its result
        // must come from.
        if (!outcome.completed)
            expectResult(result, failureResult);
        else
            expectResult(result, successResult ? successResult(sim::exchanges().back()) : 0);
        check_.finish(before, model_, "");
    }

    void setDeviceAddress() {
        check_.begin("Dravo_SetI2CDeviceAddress", step_);
        const int hwAddress = static_cast<int>(r_.u32());
        const unsigned deviceAddress = r_.u16();  // cut to 8 bits by the parameter
        const Marks before = mark();
        // The model follows after the call. It keeps hwAddress in full 32 bits; the cuts to 16 or
        // 8 bits belong to the requests that use it. A device address of 0x1A0 arrives as 0xA0.
        expectResult(
            Dravo_SetI2CDeviceAddress(hwAddress, static_cast<unsigned char>(deviceAddress)), 0);
        model_.i2cHwAddress = static_cast<uint32_t>(hwAddress);
        model_.i2cDeviceAddress = static_cast<uint8_t>(deviceAddress);
        check_.require(sim::callLog().size() == before.calls, "the setter called the platform");
        check_.finish(before, model_, "");
    }

    void open() {
        check_.begin("Dravo_OpenUsbDevice", step_);
        // Predicted before the call and before the model moves, because an open while connected
        // must first close the earlier handle.
        const Prediction p = predictOpen(plan_, model_);
        const Marks before = mark();
        const int result = Dravo_OpenUsbDevice();
        // Runs before the model is updated: it confirms the CreateFileA calls, so that for an
        // opened board the last record below is the one that succeeded.
        check_.checkPrediction(before, p, plan_);
        expectResult(result, p.result);
        // Taken over for a failed open too, since the name of the last path tried stays in the
        // library.
        model_.completeDeviceName = p.completeDeviceName;
        model_.connected = p.opened;
        model_.handle = p.opened ? sim::createFileCalls().back().result : INVALID_HANDLE_VALUE;
        if (p.opened) model_.i2cHwAddress = 0xA0;  // a failed open leaves it
        check_.finish(before, model_, p.output);
    }

    void close() {
        check_.begin("Dravo_CloseUsbDevice", step_);
        const Prediction p = predictClose(model_);
        const Marks before = mark();
        expectResult(Dravo_CloseUsbDevice(), p.result);
        check_.checkPrediction(before, p, plan_);
        // A predicted close lists nothing but CloseHandle, so the length of the list is the number
        // of handles to close: 1 when connected, 0 otherwise.
        check_.require(sim::closeHandleCalls() - before.closes == p.calls.size(),
                       "CloseHandle calls");
        model_.connected = false;
        model_.handle = INVALID_HANDLE_VALUE;
        check_.finish(before, model_, "");
    }

    // The pointer returned belongs to storage, which must stay alive and unchanged while it is
    // used. Null comes back with storage left empty.
    const char* decodeBaseDir(std::string& storage) {
        switch (r_.u8() % 8) {
        case 0: return nullptr;
        case 1: storage = ""; break;
        case 2: storage = "Eval\\Boards"; break;  // relative
        case 3: storage = "C:\\Eval\\"; break;    // trailing backslash
        case 4: storage = "C:\\Eval"; break;
        case 5: storage = "C:\\" + std::string(483 + r_.u8() % 16, 'a'); break;  // at the limits
        // Gives 486 to 501 characters. With "\Driver\BrelDravo.inf" added the path has 507 to 522,
        // so the draws fall closely around the limit on path length.
        case 6: storage = r_.text(255); break;
        default: storage = std::string(512 + r_.u16() % 1500, 'b'); break;
        }
        return storage.c_str();
    }

    // which: 0 Dravo_ForceInstall, 1 Dravo_Install, 2 Dravo_Install_brel_driver.
    void install(int which) {
        static const char* const names[] = {"Dravo_ForceInstall", "Dravo_Install",
                                            "Dravo_Install_brel_driver"};
        check_.begin(names[which], step_);
        std::string storage;
        const char* baseDir = decodeBaseDir(storage);
        const uint8_t mode = r_.u8();
        // Bits 0 and 1 of mode are independent: 3 places the files and still makes the copy fail.
        // A null baseDir has no path to place them under.
        if ((mode & 1) && baseDir) {
            // Both files are placed whichever export runs. The simulator and the plan must get the
            // same paths, or the prediction would miss a file the simulator finds.
            for (const char* inf : {"\\Driver\\BrelDravo.inf", "\\Driver\\Tarnel.inf"}) {
                sim::placeInf(storage + inf);
                plan_.placedInfs.insert(storage + inf);
            }
        }
        if (mode & 2) {
            plan_.copyOemInfError = decodeErrorCode(r_);
            sim::failCopyOemInf(plan_.copyOemInfError);
        }

        // The prediction reads the plan, so it comes after the files and the copy error are set.
        const Prediction p = which == 0   ? predictForceInstall(plan_, baseDir)
                             : which == 1 ? predictInstall(plan_, baseDir)
                                          : predictInstallLoader(plan_, baseDir);
        const Marks before = mark();
        const int result = which == 0   ? Dravo_ForceInstall(baseDir)
                           : which == 1 ? Dravo_Install(baseDir)
                                        : Dravo_Install_brel_driver(baseDir);
        check_.checkPrediction(before, p, plan_);
        expectResult(result, p.result);
        check_.finish(before, model_, "", p.boxes.size());

        // The copy error holds for this call alone, while placed files stay for later installs.
        if (mode & 2) {
            plan_.copyOemInfError = 0;
            sim::failCopyOemInf(0);
        }
    }

    void stubs() {
        check_.begin("stubs", step_);
        const Marks before = mark();
        check_.require(fnBrelDravo() == 42, "fnBrelDravo");
        CBrelDravo a, b;
        check_.require(&(a = b) == &a, "CBrelDravo::operator= returns another object");
        // Compares with the number the previous stubs step wrote, or 0 at first, so a change made
        // by any library call in between shows up here.
        check_.require(nBrelDravo == model_.nBrelDravo, "nBrelDravo changed by the library");
        // Global and model take the same new number, which the next stubs step checks.
        nBrelDravo = model_.nBrelDravo = static_cast<int>(r_.u32());
        check_.require(sim::callLog().size() == before.calls, "a stub called the platform");
        check_.finish(before, model_, "");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Nothing carries over in the Run object; what the library keeps between inputs is dealt with
    // by resetLibrary(). Returning 0 lets libFuzzer keep the input in its corpus.
    Run(data, size).go();
    return 0;
}
