// Settings a program's environment gives the simulator when it starts, so
// that a host that never calls the control API (a tool, a customer's
// program, the simulated DLL's host) can still be run on a chosen board (see
// simulator.h). A setting that cannot be honoured leaves no board present:
// nothing then runs against a board the user did not ask for.
#include <cstdlib>
#include <iterator>
#include <string>

#include "chip_description.h"
#include "formats/chip_description.h"
#include "register_image.h"
#include "sim/settings.h"
#include "state.h"
#include "trace.h"

namespace sim {

namespace {

// "3,7" -> exchanges 3 and 7 fail. False for anything but positive decimal
// numbers separated by single commas.
bool planFailures(State& s, const std::string& list) {
    std::vector<unsigned> planned;
    size_t pos = 0;
    while (true) {
        const size_t start = pos;
        unsigned long long nth = 0;
        while (pos < list.size() && list[pos] >= '0' && list[pos] <= '9') {
            nth = nth * 10 + static_cast<unsigned>(list[pos] - '0');
            if (nth > 0xFFFFFFFFull) return false;
            ++pos;
        }
        if (pos == start || nth == 0) return false;
        planned.push_back(static_cast<unsigned>(nth));
        if (pos == list.size()) break;
        if (list[pos] != ',') return false;
        ++pos;
    }
    for (unsigned nth : planned) {
        ExchangeFault& fault = s.exchangeFaults[nth];
        fault.fail = true;
        fault.error = ERROR_GEN_FAILURE;
    }
    return true;
}

// Paths separated by ';'; empty entries are skipped, as in PATH.
void placeInfs(State& s, const std::string& list) {
    size_t start = 0;
    while (start <= list.size()) {
        const size_t end = list.find(';', start);
        const std::string path = list.substr(start, end == std::string::npos ? end : end - start);
        if (!path.empty()) s.placedInfs.insert(path);
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

}  // namespace

Settings readSettings(EnvironmentLookup lookup) {
    Settings settings;
    for (const Setting& setting : kSettings) settings.values.push_back(lookup(setting.variable));
    return settings;
}

std::string Settings::operator[](const Setting& setting) const {
    for (size_t i = 0; i < std::size(kSettings) && i < values.size(); ++i)
        if (std::string(kSettings[i].variable) == setting.variable) return values[i];
    return "";
}

std::vector<std::string> applyStartEnvironment(State& s, EnvironmentLookup lookup) {
    return applySettings(s, readSettings(lookup));
}

std::vector<std::string> applySettings(State& s, const Settings& settings) {
    std::vector<std::string> problems;
    auto refuse = [&](const Setting& setting, const std::string& value, const std::string& why) {
        problems.push_back(std::string(setting.variable) + "=" + value + why);
    };

    setTraceFile(settings[kTraceSetting]);

    bool absent = false;
    const std::string board = settings[kBoardSetting];
    if (board == "absent")
        absent = true;
    else if (!board.empty() && board != "present")
        refuse(kBoardSetting, board, ": not \"absent\" or \"present\"");

    const std::string failures = settings[kFailExchangeSetting];
    if (!failures.empty() && !planFailures(s, failures))
        refuse(kFailExchangeSetting, failures,
               ": not a list of exchange numbers (1, 2, ...) separated by commas");

    placeInfs(s, settings[kPlacedInfSetting]);

    const std::string boxes = settings[kMessageBoxesSetting];
    if (boxes == "show")
        setMessageBoxDelivery(MessageBoxDelivery::Show);
    else if (boxes.empty() || boxes == "print")
        setMessageBoxDelivery(MessageBoxDelivery::Print);
    else
        refuse(kMessageBoxesSetting, boxes, ": not \"print\" or \"show\"");

    const std::string image = settings[kImageSetting];
    if (!image.empty()) {
        const ImageLoad load = loadRegisterImageInto(s, image);
        if (!load.error.empty()) refuse(kImageSetting, image, load.error);
    }

    const std::string chips = settings[kChipsSetting];
    if (!chips.empty()) {
        const std::string error = loadChipDescriptionInto(s, chips);
        if (!error.empty()) refuse(kChipsSetting, chips, error);
    }

    const std::string step = settings[kClockStepSetting];
    uint64_t nanoseconds = 0;
    if (!step.empty() && formats::parseSimDuration(step, &nanoseconds)) {
        s.board.clock.stepBy(nanoseconds);
    } else if (!step.empty()) {
        refuse(kClockStepSetting, step,
               ": not a duration (a whole number and ns, us, ms or s: 5ms, 250us; or 0)");
    }

    // BRELDRAVO_SIM_SESSION has no effect of its own: a new value is a
    // change of settings, and that gives the fresh board.

    if (absent || !problems.empty()) {
        for (ClassEntry& entry : s.classes) entry.interfaces.clear();
        s.presentByPathValid = false;
    }
    return problems;
}

}  // namespace sim
