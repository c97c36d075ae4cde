// A host object as Microsoft's compiler makes one (clang-cl), for the link
// checks: one call of each kind of export, and no library named by the host.
// Linked, never run.
#include "BrelDravo.h"

extern "C" int __cdecl hostMain() {
    CBrelDravo left;
    CBrelDravo right;
    left = right;
    return fnBrelDravo() + Dravo_CloseUsbDevice() + nBrelDravo;
}
