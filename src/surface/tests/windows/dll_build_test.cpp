// What sets the shipped DLL apart from the native library, on the simulated
// board: the C++ exports under the platform compiler's names and
// conventions, and a load handler that does nothing.
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "export_table.h"
#include "sim_test.h"
#include "simulator_imports.h"

namespace {

// The platform compiler's member calls: `this` in ECX on 32-bit x86; x64 has
// a single convention.
#if defined(__i386__)
#define MEMBER_CALL __thiscall
#else
#define MEMBER_CALL
#endif
using Assign = void*(MEMBER_CALL*)(void* self, const void* source);
using Function = int(__cdecl*)();
using OpenUsbDevice = int(__cdecl*)();

HMODULE shippedDll() { return GetModuleHandleA("BrelDravo.dll"); }

template <typename T>
T exported(HMODULE dll, const char* name) {
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

#if defined(__i386__)
// Calls the function at `entry` with three zero words and returns how many
// bytes of them it took off the stack itself: 0 under the C convention, in
// which the caller removes them; 4 per parameter under the system's.
unsigned calleePoppedBytes(FARPROC entry) {
    unsigned popped;
    asm volatile(
        "movl %%esp, %%esi\n\t"
        "pushl $0\n\tpushl $0\n\tpushl $0\n\t"
        "call *%1\n\t"
        "movl %%esp, %0\n\t"
        "subl %%esi, %0\n\t"
        "addl $12, %0\n\t"
        "movl %%esi, %%esp"
        : "=&r"(popped)
        : "r"(entry)
        : "eax", "ecx", "edx", "esi", "memory", "cc");
    return popped;
}
#endif

using ShippedDll = SimTest;

// The linker would also give a __stdcall function a plain name in the
// table, so the names alone do not show the convention.
TEST_F(ShippedDll, DravoExportsUseTheCCallingConvention) {
#if defined(__i386__)
    HMODULE dll = shippedDll();
    std::vector<std::pair<std::string, FARPROC>> functions;
    for (const std::string& name : kExportTable) {
        if (name.rfind("Dravo_", 0) != 0) continue;
        functions.emplace_back(name, GetProcAddress(dll, name.c_str()));
        ASSERT_NE(functions.back().second, nullptr) << name;
    }
    ASSERT_EQ(functions.size(), 19u);

    std::vector<unsigned> popped;
    {
        StdoutCapture capture;  // the open's lines
        for (const auto& function : functions) popped.push_back(calleePoppedBytes(function.second));
    }
    for (size_t i = 0; i < functions.size(); ++i) EXPECT_EQ(popped[i], 0u) << functions[i].first;
#else
    GTEST_SKIP() << "x64 has a single calling convention";
#endif
}

TEST_F(ShippedDll, CxxExportsWorkUnderTheirDecoratedNames) {
    HMODULE dll = shippedDll();
    ASSERT_NE(exported<void*>(dll, kConstructorExport.c_str()), nullptr);

    // Called the way the platform compiler calls the member: the result is
    // the object in ECX, not the argument on the stack.
    const auto assign = exported<Assign>(dll, kAssignExport.c_str());
    ASSERT_NE(assign, nullptr);
    char left = 0, right = 0;
    EXPECT_EQ(assign(&left, &right), &left);

    const auto function = exported<Function>(dll, kFunctionExport.c_str());
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function(), 42);

    auto* variable = exported<int*>(dll, kVariableExport.c_str());
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(*variable, 0);
}

// A mingw-w64 host builds with BrelDravo.h and the MinGW import library and
// reaches the same exports.
TEST_F(ShippedDll, TheImportLibraryLeadsTheHeaderToTheDecoratedExports) {
    HMODULE dll = shippedDll();
    CBrelDravo left, right;
    EXPECT_EQ(&(left = right), &left);
    EXPECT_EQ(fnBrelDravo(), 42);
    EXPECT_EQ(reinterpret_cast<void*>(&fnBrelDravo), exported<void*>(dll, kFunctionExport.c_str()));
    EXPECT_EQ(&nBrelDravo, exported<int*>(dll, kVariableExport.c_str()));

    nBrelDravo = 7;
    EXPECT_EQ(*exported<int*>(dll, kVariableExport.c_str()), 7);
    nBrelDravo = 0;
}

// Thread notifications reach the load handler, which calls nothing.
TEST_F(ShippedDll, ThreadsStartingAndEndingCallNothing) {
    std::thread([] {}).join();
    EXPECT_TRUE(sim::callLog().empty());
}

// Loading and unloading a second copy of the same file while its board is
// open: the handler neither prints nor closes anything.
TEST_F(ShippedDll, UnloadingLeavesTheBoardOpen) {
    char shipped[MAX_PATH], tempDir[MAX_PATH];
    ASSERT_NE(GetModuleFileNameA(shippedDll(), shipped, sizeof shipped), 0u);
    ASSERT_NE(GetTempPathA(sizeof tempDir, tempDir), 0u);
    const std::string copy = std::string(tempDir) + "BrelDravoUnloadTest.dll";
    ASSERT_TRUE(CopyFileA(shipped, copy.c_str(), FALSE));

    StdoutCapture loading;
    HMODULE dll = LoadLibraryA(copy.c_str());
    EXPECT_EQ(loading.text(), "");
    ASSERT_NE(dll, nullptr);
    ASSERT_TRUE(redirectImports(dll, simulatorImports()).empty());

    {
        StdoutCapture opening;
        ASSERT_EQ(exported<OpenUsbDevice>(dll, "Dravo_OpenUsbDevice")(), 0);
    }
    const size_t callsBeforeUnload = sim::callLog().size();
    StdoutCapture unloading;
    EXPECT_TRUE(FreeLibrary(dll));
    EXPECT_EQ(unloading.text(), "");
    EXPECT_EQ(sim::callLog().size(), callsBeforeUnload);
    EXPECT_EQ(sim::openHandleCount(), 1u);

    DeleteFileA(copy.c_str());
    sim::reset();  // the copy's handle stays open for good
}

}  // namespace
