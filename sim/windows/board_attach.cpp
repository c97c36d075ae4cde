// BrelDravoSimAttach.dll: puts the simulated board behind a BrelDravo.dll
// that a host program has already loaded, for hosts that cannot link the
// simulator themselves (built by another compiler, without a C++ runtime).
// The host loads this DLL and calls BrelDravoSim_attach() before its first
// call into the library; the simulator then starts as it does natively,
// steered by its environment variables.
#include <windows.h>

#include <cstdio>

#include "simulator_imports.h"

// Points the platform imports of the loaded BrelDravo.dll at the simulator.
// 0 when every import was redirected; otherwise the number that could not
// be (each named on stderr), or -1 when no BrelDravo.dll is loaded.
extern "C" __declspec(dllexport) int __cdecl BrelDravoSim_attach(void) {
    HMODULE dll = GetModuleHandleA("BrelDravo.dll");
    if (dll == nullptr) {
        std::fprintf(stderr, "BrelDravoSim_attach: no BrelDravo.dll loaded\n");
        return -1;
    }
    const std::vector<std::string> missing = redirectImports(dll, simulatorImports());
    for (const std::string& import : missing)
        std::fprintf(stderr, "BrelDravoSim_attach: cannot point the import %s at the simulator\n",
                     import.c_str());
    return static_cast<int>(missing.size());
}
