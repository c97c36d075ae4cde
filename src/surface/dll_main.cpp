// Load and unload handler: answers TRUE to all four notifications and does
// nothing else. A connection still open at unload stays open; closing it is
// the host's call.
#include "platform.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
