// The folder and INF paths each installation hands to SetupCopyOEMInfA, and
// the call's eight arguments. baseDir is used as given: no separator added
// or removed, a relative path kept relative.
#include <string>
#include <tuple>

#include "install_exports.h"
#include "sim_test.h"

namespace {

// Checks how baseDir becomes the two paths given to the copy call, pairing each installing export
// with absolute, relative, empty and backslash-terminated folders. Expected paths are built from
// the literal folder in the case table, and the INF is placed exactly there, so a differently
// built path also makes the installation fail. A last test spells out both INF paths in full,
// independent of the export table.
struct BaseDirCase {
    const char* name;
    const char* baseDir;
    const char* folder;  // the Driver folder path, the source-media location
};

void PrintTo(const BaseDirCase& c, std::ostream* os) { *os << c.name; }

// The suffix \Driver is appended blindly: a trailing backslash ends up doubled, and an empty
// baseDir gives \Driver, which Windows resolves from the root of the current drive.
const BaseDirCase kBaseDirs[] = {
    {"Absolute", "C:\\Eval", "C:\\Eval\\Driver"},
    {"TrailingBackslash", "C:\\Eval\\", "C:\\Eval\\\\Driver"},
    {"Empty", "", "\\Driver"},
    {"Relative", "boards\\eval", "boards\\eval\\Driver"},
    {"RelativeToParent", "..\\kit", "..\\kit\\Driver"},
};

class InstallPaths : public SimTest,
                     public ::testing::WithParamInterface<std::tuple<InstallExport, BaseDirCase>> {
};

TEST_P(InstallPaths, AreHandedToThePlatformAsBuilt) {
    const InstallExport& e = std::get<0>(GetParam());
    const BaseDirCase& dir = std::get<1>(GetParam());
    sim::clearInterfaces();
    const std::string inf = std::string(dir.folder) + "\\" + e.infName;
    sim::placeInf(inf);

    EXPECT_EQ(e.install(dir.baseDir), 0);
    ASSERT_EQ(sim::copyOemInfCalls().size(), 1u);
    const sim::CopyOemInfRecord& call = sim::copyOemInfCalls()[0];
    EXPECT_TRUE(call.sourceInfPassed);
    EXPECT_EQ(call.sourceInf, inf);
    EXPECT_TRUE(call.mediaLocationPassed);
    EXPECT_EQ(call.mediaLocation, dir.folder);
    EXPECT_EQ(call.mediaType, 1u);  // SPOST_PATH
    EXPECT_EQ(call.copyStyle, 0u);
    // The destination buffer, required size and component pointer are optional outputs; all are
    // passed as null, so the name the copied INF receives is not asked for.
    EXPECT_FALSE(call.destinationPassed);
    EXPECT_EQ(call.destinationSize, 0u);
    EXPECT_FALSE(call.requiredSizePassed);
    EXPECT_FALSE(call.componentPassed);
}

INSTANTIATE_TEST_SUITE_P(
    EveryExport, InstallPaths,
    ::testing::Combine(::testing::ValuesIn(kInstallExports), ::testing::ValuesIn(kBaseDirs)),
    [](const ::testing::TestParamInfo<std::tuple<InstallExport, BaseDirCase>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

using InstallPathsLiterally = SimTest;

// No INF is placed, so both installations fail; the simulator records the arguments all the same,
// and only those are checked.
TEST_F(InstallPathsLiterally, EvalFolderGivesTheTwoInfPaths) {
    Dravo_ForceInstall("C:\\Eval");
    Dravo_Install_brel_driver("C:\\Eval");
    ASSERT_EQ(sim::copyOemInfCalls().size(), 2u);
    EXPECT_EQ(sim::copyOemInfCalls()[0].sourceInf, "C:\\Eval\\Driver\\BrelDravo.inf");
    EXPECT_EQ(sim::copyOemInfCalls()[1].sourceInf, "C:\\Eval\\Driver\\Tarnel.inf");
    EXPECT_EQ(sim::copyOemInfCalls()[1].mediaLocation, "C:\\Eval\\Driver");
}

}  // namespace
