// What sets the shipped DLL apart from the native library, on the simulated
// board: the class of its build, the C++ exports under the platform
// compiler's names and conventions, and a load handler that does nothing.
#include <thread>

#include "board_class.h"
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

constexpr bool k64Bit = sizeof(void*) == 8;
const char* const kConstructor = k64Bit ? "??0CBrelDravo@@QEAA@XZ" : "??0CBrelDravo@@QAE@XZ";
const char* const kAssign =
    k64Bit ? "??4CBrelDravo@@QEAAAEAV0@AEBV0@@Z" : "??4CBrelDravo@@QAEAAV0@ABV0@@Z";

HMODULE shippedDll() { return GetModuleHandleA("BrelDravo.dll"); }

template <typename T>
T exported(HMODULE dll, const char* name) {
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

using ShippedDll = SimTest;

TEST_F(ShippedDll, ScansForTheBoardClassOfItsBuild) {
    const GUID& expected = buildBoardClass();
    openBoard();
    ASSERT_EQ(Dravo_Install("C:\\BrelDravo"), 0);

    ASSERT_EQ(sim::classDevsCalls().size(), 2u);  // the open's scan and the install's
    for (const sim::ClassDevsRecord& call : sim::classDevsCalls())
        EXPECT_TRUE(sim::sameGuid(call.classGuid, expected)) << sim::guidText(call.classGuid);
}

TEST_F(ShippedDll, CxxExportsWorkUnderTheirDecoratedNames) {
    HMODULE dll = shippedDll();
    ASSERT_NE(exported<void*>(dll, kConstructor), nullptr);

    // Called the way the platform compiler calls the member: the result is
    // the object in ECX, not the argument on the stack.
    const auto assign = exported<Assign>(dll, kAssign);
    ASSERT_NE(assign, nullptr);
    char left = 0, right = 0;
    EXPECT_EQ(assign(&left, &right), &left);

    const auto function = exported<Function>(dll, "?fnBrelDravo@@YAHXZ");
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function(), 42);

    auto* variable = exported<int*>(dll, "?nBrelDravo@@3HA");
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
    EXPECT_EQ(reinterpret_cast<void*>(&fnBrelDravo), exported<void*>(dll, "?fnBrelDravo@@YAHXZ"));
    EXPECT_EQ(&nBrelDravo, exported<int*>(dll, "?nBrelDravo@@3HA"));

    nBrelDravo = 7;
    EXPECT_EQ(*exported<int*>(dll, "?nBrelDravo@@3HA"), 7);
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
