// No window system natively: boxes are printed instead.
#include "shown_message_box.h"

namespace sim {

bool showMessageBox(HWND, LPCSTR, LPCSTR, UINT, int*) { return false; }

}  // namespace sim
