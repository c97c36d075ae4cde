// The import slots of the simulated BrelDravo.dll. The library's objects call
// the platform through slots (__imp_ symbols) that the system's import
// libraries would fill; this object defines the slots of the calls the
// simulator stands in for, each holding the simulator's entry point, so the
// linker takes these and the DLL imports none of them. Every other platform
// call (GetLastError, the C runtime) stays the system's.
#include <type_traits>

#include "sim/entry_points.h"

// A slot's symbol: __imp_Name, and on 32-bit x86, where the platform's calls
// are __stdcall, with the leading underscore and the argument bytes of that
// convention (__imp__Name@Bytes).
#if defined(__i386__)
#define BRELDRAVO_SLOT(name, bytes) "__imp__" #name "@" #bytes
#else
#define BRELDRAVO_SLOT(name, bytes) "__imp_" #name
#endif

// The slot of a platform call: a pointer of the call's own type (checked
// against the system's declaration) to the simulator's entry point.
#define BRELDRAVO_SIMULATED_IMPORT(name, bytes)                                              \
    static_assert(std::is_same<decltype(&::name), decltype(&sim##name)>::value,              \
                  "the simulator's " #name " has the platform's type");                       \
    extern "C" decltype(&::name) const slot##name __asm__(BRELDRAVO_SLOT(name, bytes));   \
    decltype(&::name) const slot##name = &sim##name

BRELDRAVO_SIMULATED_IMPORT(SetupDiGetClassDevsA, 16);
BRELDRAVO_SIMULATED_IMPORT(SetupDiEnumDeviceInterfaces, 20);
BRELDRAVO_SIMULATED_IMPORT(SetupDiGetDeviceInterfaceDetailA, 24);
BRELDRAVO_SIMULATED_IMPORT(SetupDiDestroyDeviceInfoList, 4);
BRELDRAVO_SIMULATED_IMPORT(SetupCopyOEMInfA, 32);
BRELDRAVO_SIMULATED_IMPORT(CreateFileA, 28);
BRELDRAVO_SIMULATED_IMPORT(CloseHandle, 4);
BRELDRAVO_SIMULATED_IMPORT(DeviceIoControl, 32);
BRELDRAVO_SIMULATED_IMPORT(MessageBoxA, 16);
