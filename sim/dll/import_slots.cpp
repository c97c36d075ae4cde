// The import slots of the simulated BrelDravo.dll. The library's objects call
// the platform through slots (__imp_ symbols) that the system's import
// libraries would fill. In the copy of those objects that goes into this DLL
// the slots of the calls the simulator stands in for are renamed
// (CMakeLists.txt) to the names defined here, each holding the simulator's
// entry point: the DLL imports none of them, and every other platform call
// (GetLastError, the C runtime) stays the system's.
#include <type_traits>

#include "sim/entry_points.h"

// The slot of a platform call: a pointer of the call's own type (checked
// against the system's declaration) to the simulator's entry point, under a
// name of its own on every architecture.
#define BRELDRAVO_SIMULATED_IMPORT(name)                                                 \
    static_assert(std::is_same<decltype(&::name), decltype(&sim##name)>::value,          \
                  "the simulator's " #name " has the platform's type");                  \
    extern "C" decltype(&::name) const slot##name __asm__("breldravo_simulated_" #name); \
    decltype(&::name) const slot##name = &sim##name

#define BRELDRAVO_SLOT(name, bytes, dll, result, parameters, arguments) \
    BRELDRAVO_SIMULATED_IMPORT(name);
BRELDRAVO_PLATFORM_CALLS(BRELDRAVO_SLOT, BRELDRAVO_SLOT)
#undef BRELDRAVO_SLOT
