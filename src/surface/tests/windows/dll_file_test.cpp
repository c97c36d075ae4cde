// The shipped BrelDravo.dll as a file: its export table and the DLLs it
// imports, read from its bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export_table.h"
#include "pe_file.h"

namespace {

class DllFile : public ::testing::Test {
protected:
    // The DLL beside this test, the one its other tests load.
    static void SetUpTestSuite() { dll_ = readPeFile(besideThisTest("BrelDravo.dll")); }
    static PeFile dll_;
};
PeFile DllFile::dll_;

TEST_F(DllFile, IsADllForThisArchitecture) {
    EXPECT_EQ(dll_.machine, k64Bit ? IMAGE_FILE_MACHINE_AMD64 : IMAGE_FILE_MACHINE_I386);
    EXPECT_TRUE(dll_.characteristics & IMAGE_FILE_DLL);
    EXPECT_EQ(dll_.exportedDllName, "BrelDravo.dll");
}

TEST_F(DllFile, ExportsExactlyTheTableInOrderWithOrdinalsFromOne) {
    std::vector<std::string> names;
    for (const PeExport& entry : dll_.exports) names.push_back(entry.name);
    EXPECT_EQ(names, kExportTable);

    EXPECT_EQ(dll_.ordinalBase, 1u);
    EXPECT_EQ(dll_.addressCount, kExportTable.size()) << "exports by ordinal alone";
    for (size_t i = 0; i < dll_.exports.size(); ++i) {
        const PeExport& entry = dll_.exports[i];
        EXPECT_EQ(entry.ordinal, i + 1) << entry.name;
        EXPECT_FALSE(entry.forwarded) << entry.name;
    }
}

// The C++ entries under the platform compiler's names (read from the .def
// file, the table would take a misspelt one for the truth), then only Dravo_
// functions.
TEST_F(DllFile, ExportsTheCppEntriesUnderThePlatformCompilersNamesThenTheFunctions) {
    std::vector<std::string> names;
    for (const PeExport& entry : dll_.exports) names.push_back(entry.name);
    ASSERT_GT(names.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
              (std::vector<std::string>{kConstructorExport, kAssignExport, kFunctionExport,
                                        kVariableExport}));
    for (size_t i = 4; i < names.size(); ++i)
        EXPECT_EQ(names[i].rfind("Dravo_", 0), 0u) << names[i];
}

TEST_F(DllFile, TheVariableIsDataAndEveryOtherExportCode) {
    ASSERT_FALSE(dll_.exports.empty());
    for (const PeExport& entry : dll_.exports) {
        if (entry.name == kVariableExport) {
            EXPECT_TRUE(entry.inWritableData) << entry.name;
        } else {
            EXPECT_TRUE(entry.inCode) << entry.name;
        }
    }
}

// Loads on a clean Windows: no DLL of the compiler's runtime.
TEST_F(DllFile, ImportsOnlyTheSystemDllsItCalls) {
    EXPECT_EQ(importedDllNames(dll_), (std::vector<std::string>{"KERNEL32.DLL", "MSVCRT.DLL",
                                                                "SETUPAPI.DLL", "USER32.DLL"}));
    EXPECT_FALSE(dll_.hasDelayImports);
}

}  // namespace
