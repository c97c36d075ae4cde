// The system's own MessageBoxA, looked up when first needed: the library's
// import of MessageBoxA is the simulator's, so this one cannot be an import.
#include "shown_message_box.h"

namespace sim {

bool showMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags, int* answer) {
    using MessageBoxFunction = int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT);
    static const MessageBoxFunction system = [] {
        HMODULE user32 = LoadLibraryA("user32.dll");
        return user32 ? reinterpret_cast<MessageBoxFunction>(
                            reinterpret_cast<void*>(GetProcAddress(user32, "MessageBoxA")))
                      : nullptr;
    }();
    if (system == nullptr) return false;
    *answer = system(owner, text, caption, flags);
    return true;
}

}  // namespace sim
