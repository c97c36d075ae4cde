// Settings a program's environment gives the simulator when it first starts,
// so that a host that never calls the control API (a tool, a customer's
// program) can still be run on a chosen board (see simulator.h).
#include <cstdlib>
#include <string>

#include "state.h"

namespace sim {

namespace {

std::string environmentText(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// "3,7" -> exchanges 3 and 7 fail.
void planFailures(State& s, const std::string& list) {
    const char* p = list.c_str();
    while (*p) {
        char* end = nullptr;
        const unsigned long nth = std::strtoul(p, &end, 10);
        if (end == p) break;
        if (nth > 0) {
            ExchangeFault& fault = s.exchangeFaults[static_cast<unsigned>(nth)];
            fault.fail = true;
            fault.error = ERROR_GEN_FAILURE;
        }
        p = *end == ',' ? end + 1 : end;
    }
}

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

void applyStartEnvironment(State& s) {
    if (environmentText("BRELDRAVO_SIM_BOARD") == "absent")
        for (ClassEntry& entry : s.classes) entry.interfaces.clear();
    planFailures(s, environmentText("BRELDRAVO_SIM_FAIL_EXCHANGE"));
    placeInfs(s, environmentText("BRELDRAVO_SIM_PLACED_INF"));
    const std::string image = environmentText("BRELDRAVO_SIM_IMAGE");
    if (!image.empty()) loadRegisterImageInto(s, image);
}

}  // namespace sim
