// A null baseDir, or one whose Driver folder or INF path would not fit the
// 511 characters of the path buffers, is refused before any platform call
// and reported like a failed installation of that export: the error box
// with 87 (invalid parameter) or 206 (name too long).
#include <string>
#include <tuple>

#include "install_exports.h"
#include "sim_test.h"

namespace {

// The INF path is baseDir + "\Driver\" + the INF's name.
size_t longestAccepted(const InstallExport& e) {
    return 511 - std::string("\\Driver\\").size() - std::string(e.infName).size();
}

struct RefusalCase {
    const char* name;
    bool nullBaseDir;
    size_t overLongest;  // characters beyond the longest accepted baseDir
    const char* errorCode;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

const RefusalCase kRefusals[] = {
    {"Null", true, 0, "87"},
    {"InfPathOneTooLong", false, 1, "206"},
    {"FolderPathTooLong", false, 30, "206"},
    {"FarTooLong", false, 10000, "206"},
};

class RefusedBaseDir
    : public SimTest,
      public ::testing::WithParamInterface<std::tuple<InstallExport, RefusalCase>> {};

TEST_P(RefusedBaseDir, IsReportedAsAFailedInstallationWithoutAPlatformCall) {
    const InstallExport& e = std::get<0>(GetParam());
    const RefusalCase& c = std::get<1>(GetParam());
    sim::clearInterfaces();  // so that Dravo_Install means to install
    const std::string longDir(longestAccepted(e) + c.overLongest, 'd');

    EXPECT_EQ(e.install(c.nullBaseDir ? nullptr : longDir.c_str()), e.failedResult);
    EXPECT_TRUE(sim::copyOemInfCalls().empty());
    ASSERT_EQ(sim::messageBoxes().size(), 1u);
    EXPECT_EQ(sim::messageBoxes()[0].owner, nullptr);
    EXPECT_EQ(sim::messageBoxes()[0].text, errorText(c.errorCode));
    EXPECT_EQ(sim::messageBoxes()[0].caption, kErrorCaption);
    EXPECT_EQ(sim::messageBoxes()[0].flags, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    EveryExport, RefusedBaseDir,
    ::testing::Combine(::testing::ValuesIn(kInstallExports), ::testing::ValuesIn(kRefusals)),
    [](const ::testing::TestParamInfo<std::tuple<InstallExport, RefusalCase>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

class LongestBaseDir : public SimTest, public ::testing::WithParamInterface<InstallExport> {};

TEST_P(LongestBaseDir, IsHandedOnWhole) {
    const InstallExport& e = GetParam();
    sim::clearInterfaces();
    const std::string baseDir(longestAccepted(e), 'd');
    const std::string inf = baseDir + "\\Driver\\" + e.infName;
    ASSERT_EQ(inf.size(), 511u);
    sim::placeInf(inf);
    EXPECT_EQ(e.install(baseDir.c_str()), 0);
    ASSERT_EQ(sim::copyOemInfCalls().size(), 1u);
    EXPECT_EQ(sim::copyOemInfCalls()[0].sourceInf, inf);
    EXPECT_EQ(sim::copyOemInfCalls()[0].mediaLocation, baseDir + "\\Driver");
}

INSTANTIATE_TEST_SUITE_P(EveryExport, LongestBaseDir, ::testing::ValuesIn(kInstallExports),
                         [](const ::testing::TestParamInfo<InstallExport>& info) {
                             return std::string(info.param.name);
                         });

using NullBaseDir = SimTest;

// Dravo_Install uses baseDir only when it installs.
TEST_F(NullBaseDir, IsNotLookedAtWhenDravoInstallHasNothingToInstall) {
    EXPECT_EQ(Dravo_Install(nullptr), 0);  // the default board's interface is registered
    EXPECT_TRUE(sim::messageBoxes().empty());
}

}  // namespace
