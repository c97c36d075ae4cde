// main of the Windows test executables that run the suites on the simulated
// board: takes the shipped BrelDravo.dll the exe was loaded with, points its
// platform imports at the simulator, then runs the tests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "simulator_imports.h"

int main(int argc, char** argv) {
    // The exe imports the DLL, so this is the copy the loader took from
    // beside the exe.
    HMODULE dll = LoadLibraryA("BrelDravo.dll");
    if (dll == nullptr) {
        std::fprintf(stderr, "cannot load BrelDravo.dll (error %lu)\n", GetLastError());
        return 2;
    }
    char path[MAX_PATH] = "?";
    GetModuleFileNameA(dll, path, sizeof path);
    std::printf("Testing %s on the simulated board\n", path);

    // A DLL without one of these imports would run the suites against the
    // real system: refuse.
    const std::vector<std::string> missing = redirectImports(dll, simulatorImports());
    for (const std::string& import : missing)
        std::fprintf(stderr, "cannot point the import %s at the simulator\n", import.c_str());
    if (!missing.empty()) return 2;

    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
