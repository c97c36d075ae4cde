// The oracle's checks after each export call. Any violation prints what was
// expected and what happened, then aborts, so the fuzzer keeps the input.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>

#include "model.h"
#include "predictions.h"
#include "prescriptions.h"
#include "stdout_capture.h"

// Where the simulator's records stood before a call.
struct Marks {
    size_t exchanges, calls, boxes, copies, createFiles, classDevs, indexes;
    unsigned closes;
};
Marks mark();

struct TransferOutcome {
    size_t made;     // exchanges made
    size_t items;    // items whose exchange succeeded
    bool completed;  // every prescribed exchange made and succeeded
};

class Checker {
public:
    explicit Checker(StdoutCapture& tap) : tap_(tap) {}

    // Names the call the next checks are about, for the reports.
    void begin(const char* call, unsigned step) {
        call_ = call;
        step_ = step;
    }
    [[noreturn]] void fail(const std::string& what) const;
    // what: the text, or a callable that makes it, so that a passing check
    // costs no formatting.
    template <typename What>
    void require(bool ok, const What& what) const {
        if (ok) return;
        if constexpr (std::is_invocable_v<What>)
            fail(what());
        else
            fail(what);
    }

    // The exchanges since `before` against the prescription: each one exactly
    // as prescribed, only DeviceIoControl called, stopping at the first
    // failure, and every failure one the platform may answer.
    TransferOutcome checkExchanges(const Marks& before, const Prescription& p,
                                   const ModuleModel& model, const PlatformPlan& plan) const;

    // The platform calls, scan, opens, installs and boxes since `before`.
    void checkPrediction(const Marks& before, const Prediction& p, const PlatformPlan& plan) const;

    // After every call: stdout exactly `output`, no box unless predicted, no
    // platform misuse, no handle or set left but the connection's.
    void finish(const Marks& before, const ModuleModel& model, const std::string& output,
                size_t boxesExpected = 0) const;

private:
    StdoutCapture& tap_;
    const char* call_ = "";
    unsigned step_ = 0;
};
