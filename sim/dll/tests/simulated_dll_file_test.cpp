// The simulated BrelDravo.dll as a file, beside the real one of the same
// build: the same export table, and none of the imports the simulator
// stands in for.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pe_file.h"

namespace {

class SimulatedDllFile : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        real_ = readPeFile(besideThisTest("BrelDravo.dll"));
        simulated_ = readPeFile(besideThisTest("simulated\\BrelDravo.dll"));
    }
    static PeFile real_;
    static PeFile simulated_;
};
PeFile SimulatedDllFile::real_;
PeFile SimulatedDllFile::simulated_;

TEST_F(SimulatedDllFile, IsTheSameKindOfDllUnderTheSameName) {
    EXPECT_EQ(simulated_.machine, real_.machine);
    EXPECT_TRUE(simulated_.characteristics & IMAGE_FILE_DLL);
    EXPECT_EQ(simulated_.exportedDllName, "BrelDravo.dll");
}

TEST_F(SimulatedDllFile, ExportsTheRealDllsTableEntryForEntry) {
    ASSERT_EQ(real_.exports.size(), 23u);
    EXPECT_EQ(simulated_.ordinalBase, real_.ordinalBase);
    EXPECT_EQ(simulated_.addressCount, real_.addressCount);
    ASSERT_EQ(simulated_.exports.size(), real_.exports.size());
    for (size_t i = 0; i < real_.exports.size(); ++i) {
        const PeExport& want = real_.exports[i];
        const PeExport& got = simulated_.exports[i];
        EXPECT_EQ(got.name, want.name) << "entry " << i;
        EXPECT_EQ(got.ordinal, want.ordinal) << want.name;
        EXPECT_EQ(got.inCode, want.inCode) << want.name;
        EXPECT_EQ(got.inWritableData, want.inWritableData) << want.name;
        EXPECT_EQ(got.forwarded, want.forwarded) << want.name;
    }
}

TEST_F(SimulatedDllFile, ImportsOnlyKernelAndCRuntime) {
    // No SETUPAPI.dll; no USER32.dll: a real box, when asked for, is looked up
    // at run time.
    EXPECT_EQ(importedDllNames(simulated_),
              (std::vector<std::string>{"KERNEL32.DLL", "MSVCRT.DLL"}));
    EXPECT_FALSE(simulated_.hasDelayImports);
}

TEST_F(SimulatedDllFile, ImportsNoneOfTheKernelCallsTheSimulatorAnswers) {
    const std::vector<std::string> kernel = importsFrom(simulated_, "KERNEL32.dll");
    ASSERT_FALSE(kernel.empty());
    for (const char* call : {"CreateFileA", "DeviceIoControl"})
        EXPECT_EQ(std::count(kernel.begin(), kernel.end(), call), 0) << call;
    // The real DLL imports them all, so the reader sees them where they are.
    const std::vector<std::string> realKernel = importsFrom(real_, "KERNEL32.dll");
    for (const char* call : {"CreateFileA", "DeviceIoControl", "CloseHandle"})
        EXPECT_EQ(std::count(realKernel.begin(), realKernel.end(), call), 1) << call;
    const std::vector<std::string> setup = importsFrom(real_, "SETUPAPI.dll");
    EXPECT_EQ(setup.size(), 5u);
}

}  // namespace
