#include "simulator_imports.h"

#include "sim/entry_points.h"

namespace {

template <typename Function>
const void* entry(Function* function) {
    return reinterpret_cast<const void*>(function);
}

}  // namespace

const std::vector<ImportRedirect>& simulatorImports() {
    static const std::vector<ImportRedirect> imports = {
        {"SETUPAPI.dll", "SetupDiGetClassDevsA", entry(&simSetupDiGetClassDevsA)},
        {"SETUPAPI.dll", "SetupDiEnumDeviceInterfaces", entry(&simSetupDiEnumDeviceInterfaces)},
        {"SETUPAPI.dll", "SetupDiGetDeviceInterfaceDetailA",
         entry(&simSetupDiGetDeviceInterfaceDetailA)},
        {"SETUPAPI.dll", "SetupDiDestroyDeviceInfoList", entry(&simSetupDiDestroyDeviceInfoList)},
        {"SETUPAPI.dll", "SetupCopyOEMInfA", entry(&simSetupCopyOEMInfA)},
        {"KERNEL32.dll", "CreateFileA", entry(&simCreateFileA)},
        {"KERNEL32.dll", "CloseHandle", entry(&simCloseHandle)},
        {"KERNEL32.dll", "DeviceIoControl", entry(&simDeviceIoControl)},
        {"USER32.dll", "MessageBoxA", entry(&simMessageBoxA)},
    };
    return imports;
}
