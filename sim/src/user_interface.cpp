// Message boxes: recorded, answered at once with OK.
#include "sim/entry_points.h"
#include "state.h"
#include "trace.h"

extern "C" int WINAPI simMessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    sim::State& s = sim::state();
    sim::logCall(s, "MessageBoxA");
    if (s.recording)
        s.messageBoxes.push_back({hWnd, lpText ? lpText : "", lpCaption ? lpCaption : "", uType});
    sim::traceMessageBox(lpCaption, lpText);
    return 1;  // IDOK
}
