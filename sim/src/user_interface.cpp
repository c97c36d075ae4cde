// Message boxes: recorded and traced; by default printed to stderr and
// answered at once with OK, so that an unattended host never waits for a
// click; shown for real when the start-up settings ask for it.
#include <cstdio>
#include <string>

#include "shown_message_box.h"
#include "sim/entry_points.h"
#include "sim/settings.h"
#include "state.h"
#include "trace.h"

namespace sim {

namespace {
MessageBoxDelivery delivery = MessageBoxDelivery::Print;
}

void setMessageBoxDelivery(MessageBoxDelivery how) { delivery = how; }

}  // namespace sim

extern "C" int WINAPI simMessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    sim::State& s = sim::state();
    sim::logCall(s, "MessageBoxA");
    if (s.recording)
        s.messageBoxes.push_back({hWnd, lpText ? lpText : "", lpCaption ? lpCaption : "", uType});
    sim::traceMessageBox(lpCaption, lpText);
    if (sim::delivery == sim::MessageBoxDelivery::Show) {
        int answer = 0;
        if (sim::showMessageBox(hWnd, lpText, lpCaption, uType, &answer)) return answer;
        static bool told = false;
        if (!told)
            std::fprintf(stderr,
                         "BrelDravo simulator: %s=show: no message boxes on this platform, "
                         "printed instead\n",
                         sim::kMessageBoxesSetting.variable);
        told = true;
    }
    std::fprintf(stderr, "BrelDravo simulator: %s\n",
                 sim::messageBoxLine(lpCaption, lpText).c_str());
    std::fflush(stderr);
    return 1;  // IDOK
}
