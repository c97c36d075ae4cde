// A host built with a default calling convention other than __cdecl
// (clang-cl /Gz __stdcall, /Gr __fastcall, /Gv __vectorcall), linked as the
// Microsoft-ABI host is. The header names every function's convention, so
// each import keeps the DLL's name and call whatever the host's default is.
// Needs no board. Prints one line per check ("ok NAME" or "FAILED NAME");
// the exit code is the number of failed checks.
#include "BrelDravo.h"

extern "C" {
__declspec(dllimport) void* __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void* file, const void* data, unsigned long size,
                                              unsigned long* written, void* overlapped);
__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);
}

namespace {

const unsigned long kStdOutput = static_cast<unsigned long>(-11);
unsigned int failures = 0;

void write(const char* text) {
    unsigned long length = 0;
    while (text[length] != 0) ++length;
    unsigned long written = 0;
    WriteFile(GetStdHandle(kStdOutput), text, length, &written, nullptr);
}

void check(const char* name, bool passed) {
    write(passed ? "ok " : "FAILED ");
    write(name);
    write(" (" BRELDRAVO_HOST_CONVENTION " host)\n");
    if (!passed) ++failures;
}

}  // namespace

extern "C" void __cdecl hostMain() {
    check("fnBrelDravo returns 42", fnBrelDravo() == 42);
    // Called often: a caller and a callee that disagree on who pops the
    // arguments move the stack a little every time.
    bool alwaysZero = true;
    for (int i = 0; i < 1000; ++i)
        alwaysZero = alwaysZero && Dravo_SetI2CDeviceAddress(0x1A0, 3) == 0;
    check("Dravo_SetI2CDeviceAddress returns 0", alwaysZero);
    check("Dravo_ReadPort without a board returns -1", Dravo_ReadPort(5) == -1);
    check("Dravo_CloseUsbDevice without a board returns 1", Dravo_CloseUsbDevice() == 1);
    CBrelDravo left;
    CBrelDravo right;
    check("copy assignment returns the left-hand object", &(left = right) == &left);
    nBrelDravo = 77;
    check("nBrelDravo keeps what the host writes", nBrelDravo == 77);
    ExitProcess(failures);
}
