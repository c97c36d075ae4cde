// A real message box, where the platform has them (one source file per
// platform: shown_message_box_windows.cpp, shown_message_box_native.cpp).
#pragma once

#include "platform.h"

namespace sim {

// Shows the box and waits for the user; false, with nothing shown, where
// the platform has no message boxes.
bool showMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags, int* answer);

}  // namespace sim
