/*
 * Compares what the simulated platform recorded during one call with what was predicted for that
 * call, and aborts on the first mismatch. mark() notes how long each record list is beforehand;
 * checkExchanges and checkPrediction then look only at entries past those lengths, and finish
 * compares the printed text, box count, misuses and leftover handles. The record lists are global
 * simulator state, so take the marks before the call and check before another call adds entries.
 */
#include "checker.h"

#include <cstdio>
#include <cstdlib>

#include "sim/protocol.h"

namespace {

using namespace protocol;

std::string hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// Worded like the overload for records below, so that the sent and the prescribed request can be
// compared part by part in a report.
std::string describe(const Request& r) {
    return "request " + hex(r.code) + " value " + hex(r.value) + " index " + hex(r.index) +
           " read-back " + std::to_string(r.readBack);
}

// The input buffer holds the code in byte 0, then value and index as 16-bit numbers, low byte
// first: bytes 2 and 3 of 0x34 and 0x12 read as value 0x1234.
std::string describe(const sim::ExchangeRecord& e) {
    return "request " + hex(e.input[0]) + " value " + hex(e.input[2] | (e.input[3] << 8)) +
           " index " + hex(e.input[4] | (e.input[5] << 8)) + " read-back " +
           std::to_string(e.outputLength) + (e.succeeded ? " (succeeded)" : " (failed)");
}

// Requests whose I2C target the board looks up from `value`; without that
// target the board refuses them.
bool namesTargetInValue(uint8_t code) {
    return code == VR_I2C_READ_BYTE || code == VR_I2C_READ_WORD || code == VR_I2C_WORD_SETUP ||
           code == VR_I2C_READ_TO_BUFFER || code == VR_I2C_WRITE_FROM_BUFFER;
}
// Requests whose target the board takes from what earlier requests latched.
bool namesLatchedTarget(uint8_t code) {
    // The latched target is not tracked here, so checkExchanges accepts a failure of either
    // request without looking further.
    return code == VR_I2C_WRITE_BYTE || code == VR_I2C_WRITE_WORD;
}

// With position 0, rfind can match only at the start, so a log entry with more text after the name
// still counts.
bool isDetailQuery(const std::string& call) {
    return call.rfind("SetupDiGetDeviceInterfaceDetailA", 0) == 0;
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
    return "[" + out + "]";
}

// Escapes bytes outside printable ASCII so that a report stays on one line. Iterating as unsigned
// char matters: a signed byte of 0x80 or more would be widened to a long FFFFFF.. number by hex().
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c < 0x20 || c >= 0x7F)
            out += "\\x" + hex(c).substr(2);
        else
            out += static_cast<char>(c);
    }
    // The limit applies to the escaped text, which can be up to four times as long as the input.
    if (out.size() > 700) out = out.substr(0, 700) + "...";
    return out + "\"";
}

}  // namespace

Marks mark() {
    // The values fill Marks by position. Nearly all are sizes, so swapping two would still compile
    // and make the checks start at wrong places; keep the order of the struct's fields.
    return {sim::exchanges().size(),         sim::callLog().size(),
            sim::messageBoxes().size(),      sim::copyOemInfCalls().size(),
            sim::createFileCalls().size(),   sim::classDevsCalls().size(),
            sim::enumeratedIndexes().size(), sim::closeHandleCalls()};
}

void Checker::fail(const std::string& what) const {
    std::fprintf(stderr, "\n*** oracle violation in %s (step %u): %s\n", call_, step_,
                 what.c_str());
    // abort() need not flush streams, so the report is pushed out first.
    std::fflush(stderr);
    std::abort();
}

// Walks the new exchange records beside the prescription, then derives the outcome from how many
// were made. With setup 1 and count 4, a failure at the third exchange gives made 3, items 1 and
// completed false.
TransferOutcome Checker::checkExchanges(const Marks& before, const Prescription& p,
                                        const ModuleModel& model, const PlatformPlan& plan) const {
    // -1 means no record seen yet, which no byte can equal. The static outlives the call, so the
    // first value seen binds every later check in the process.
    static int reservedValue = -1;  // any fixed value, the same in every record
    const auto& all = sim::exchanges();
    const size_t made = all.size() - before.exchanges;
    // Checked before the loop so that p.at(j) is never asked for an entry beyond the prescription.
    require(made <= p.count, [&] {
        return std::to_string(made) + " exchanges made, the table prescribes " +
               std::to_string(p.count);
    });

    for (size_t j = 0; j < made; ++j) {
        const sim::ExchangeRecord& e = all[before.exchanges + j];
        const Request want = p.at(j);
        const auto where = [&] { return "exchange " + std::to_string(j) + ": "; };
        require(e.handle == model.handle, [&] { return where() + "sent on the wrong handle"; });
        require(e.code == IOCTL_VENDOR_REQUEST,
                [&] { return where() + "control code " + hex(e.code); });
        // Bytes 0 to 5 are interpreted below, so any other length is rejected first.
        require(e.inputLength == 6,
                [&] { return where() + "input length " + std::to_string(e.inputLength); });
        require(e.outputBufferPassed, [&] { return where() + "no read-back buffer passed"; });
        require(e.bytesReturnedPassed, [&] { return where() + "no byte count passed"; });
        require(!e.overlappedPassed, [&] { return where() + "an overlapped structure passed"; });
        const uint16_t value = static_cast<uint16_t>(e.input[2] | (e.input[3] << 8));
        const uint16_t index = static_cast<uint16_t>(e.input[4] | (e.input[5] << 8));
        require(e.input[0] == want.code && value == want.value && index == want.index &&
                    e.outputLength == want.readBack,
                [&] { return where() + "sent " + describe(e) + ", prescribed " + describe(want); });
        if (reservedValue < 0) reservedValue = e.input[1];
        require(e.input[1] == reservedValue, [&] { return where() + "reserved byte changed"; });

        if (!e.succeeded) {
            // A failed exchange has to be the last one made; this is also why at most one failure
            // needs subtracting later.
            require(j + 1 == made, [&] { return where() + "failed, yet the call went on"; });
            // Faults are planned by 1-based number over the whole run, not per call: with 5
            // exchanges before this call, j = 0 is number 6.
            const unsigned number = static_cast<unsigned>(before.exchanges + j + 1);
            // A shortened exchange is not entered in failingExchanges, so if it is recorded as
            // failed, one of the other reasons must hold.
            const bool explained =
                !model.connected || plan.failingExchanges.count(number) ||
                namesLatchedTarget(want.code) ||
                (namesTargetInValue(want.code) && !sim::hasI2cTarget(want.value));
            require(explained, [&] {
                return where() + "failed although the platform had no reason to fail it";
            });
        }
    }

    // Without the test of made, a call with no exchanges would read the last record of an earlier
    // call, or back() of an empty list.
    const bool lastFailed = made > 0 && !all.back().succeeded;
    require(made == p.count || lastFailed, [&] {
        return "stopped after " + std::to_string(made) + " of " + std::to_string(p.count) +
               " exchanges without a failure";
    });

    for (size_t k = before.calls; k < sim::callLog().size(); ++k)
        require(sim::callLog()[k] == "DeviceIoControl",
                [&] { return "platform call " + sim::callLog()[k]; });
    // Together with the loop above, this pairs every log entry since the mark with one exchange
    // record.
    require(sim::callLog().size() - before.calls == made, "platform calls besides the exchanges");

    TransferOutcome outcome;
    outcome.made = made;
    outcome.completed = !lastFailed && made == p.count;
    const size_t succeeded = lastFailed ? made - 1 : made;
    // Setup exchanges carry no items. The comparison avoids unsigned wrap-around when the failure
    // comes during setup: 1 succeeded with setup 2 gives 0.
    outcome.items = succeeded > p.setup ? succeeded - p.setup : 0;
    return outcome;
}

// Compares the sequence of calls first, then the arguments kind by kind, each from its own record
// list.
void Checker::checkPrediction(const Marks& before, const Prediction& p,
                              const PlatformPlan& plan) const {
    std::vector<std::string> calls;
    // Detail queries are dropped from the log, so their number is left open and p.calls must not
    // list them.
    for (size_t k = before.calls; k < sim::callLog().size(); ++k)
        if (!isDetailQuery(sim::callLog()[k])) calls.push_back(sim::callLog()[k]);
    require(calls == p.calls,
            [&] { return "platform calls " + joined(calls) + ", expected " + joined(p.calls); });

    const std::vector<DWORD> indexes(sim::enumeratedIndexes().begin() + before.indexes,
                                     sim::enumeratedIndexes().end());
    require(indexes == p.enumeratedIndexes, [&] {
        return "enumerated " + std::to_string(indexes.size()) + " member indexes, expected 0 to " +
               std::to_string(p.enumeratedIndexes.size()) + " - 1 in order";
    });

    // Only the arguments are compared in this loop; it makes no check of how many records there
    // are.
    for (size_t k = before.classDevs; k < sim::classDevsCalls().size(); ++k) {
        const sim::ClassDevsRecord& r = sim::classDevsCalls()[k];
        require(sim::sameGuid(r.classGuid, plan.boardClass),
                "SetupDiGetClassDevsA for another class");
        require(!r.enumeratorPassed && !r.parentPassed,
                "SetupDiGetClassDevsA with enumerator or parent");
        require(r.flags == p.classDevsFlags,
                [&] { return "SetupDiGetClassDevsA flags " + hex(r.flags); });
    }

    const size_t creates = sim::createFileCalls().size() - before.createFiles;
    // Equal counts are required before the loop, because k indexes both the records and the
    // predicted paths. The installs and boxes below follow the same pattern.
    require(creates == p.createFilePaths.size(), "CreateFileA calls differ in number");
    for (size_t k = 0; k < creates; ++k) {
        const sim::CreateFileRecord& r = sim::createFileCalls()[before.createFiles + k];
        require(r.path == p.createFilePaths[k], [&] {
            return "CreateFileA path " + quoted(r.path) + ", expected " +
                   quoted(p.createFilePaths[k]);
        });
        require(r.access == (GENERIC_READ | GENERIC_WRITE) && r.shareMode == 3 &&
                    !r.securityPassed && r.disposition == OPEN_EXISTING && r.flags == 0 &&
                    !r.templatePassed,
                "CreateFileA arguments");
    }

    const size_t installs = sim::copyOemInfCalls().size() - before.copies;
    require(installs == p.installs.size(), "SetupCopyOEMInfA calls differ in number");
    for (size_t k = 0; k < installs; ++k) {
        const sim::CopyOemInfRecord& r = sim::copyOemInfCalls()[before.copies + k];
        // The passed flag is tested apart from the text, so a missing path is not taken for a
        // predicted empty one.
        require(r.sourceInfPassed && r.sourceInf == p.installs[k].infFile, [&] {
            return "INF path " + quoted(r.sourceInf) + ", expected " +
                   quoted(p.installs[k].infFile);
        });
        require(r.mediaLocationPassed && r.mediaLocation == p.installs[k].folder, [&] {
            return "source media " + quoted(r.mediaLocation) + ", expected " +
                   quoted(p.installs[k].folder);
        });
        require(r.mediaType == SPOST_PATH && r.copyStyle == 0 && !r.destinationPassed &&
                    r.destinationSize == 0 && !r.requiredSizePassed && !r.componentPassed,
                "SetupCopyOEMInfA arguments");
    }

    const size_t boxes = sim::messageBoxes().size() - before.boxes;
    require(boxes == p.boxes.size(), [&] {
        return std::to_string(boxes) + " boxes shown, expected " + std::to_string(p.boxes.size());
    });
    for (size_t k = 0; k < boxes; ++k) {
        const sim::MessageBoxRecord& r = sim::messageBoxes()[before.boxes + k];
        require(r.owner == nullptr, "box with an owner window");
        require(r.text == p.boxes[k].text && r.caption == p.boxes[k].caption &&
                    r.flags == p.boxes[k].flags,
                [&] {
                    return "box " + quoted(r.caption) + " " + quoted(r.text) + " flags " +
                           hex(r.flags) + ", expected " + quoted(p.boxes[k].caption) + " " +
                           quoted(p.boxes[k].text) + " flags " + hex(p.boxes[k].flags);
                });
    }
}

// Needs the model as it stands after the call, since the handle count is compared with its
// connected state.
void Checker::finish(const Marks& before, const ModuleModel& model, const std::string& output,
                     size_t boxesExpected) const {
    // Taken once and kept, so the comparison and the report use the same text.
    const std::string printed = tap_.take();
    require(printed == output,
            [&] { return "printed " + quoted(printed) + ", expected " + quoted(output); });
    require(sim::messageBoxes().size() - before.boxes == boxesExpected, "an unexpected box");
    // No mark is applied here: any misuse still on the simulator's list fails the check, whichever
    // call caused it.
    require(sim::misuses().empty(), [&] {
        return "platform misuse: " + (sim::misuses().empty() ? "" : sim::misuses()[0]);
    });
    // This is the total open now, not a difference since the mark, so a handle opened by an
    // earlier call still counts as the connection's one.
    require(sim::openHandleCount() == (model.connected ? 1u : 0u), [&] {
        return std::to_string(sim::openHandleCount()) +
               " board handles open, the connection holds " + (model.connected ? "1" : "0");
    });
    require(sim::liveDeviceInfoSetCount() == 0, "a device-information set leaked");
}
