// What each installation tells the caller and the user: its result and its
// message boxes, texts, captions and flags byte for byte, no owner window.
#include <string>
#include <tuple>
#include <vector>

#include "install_exports.h"
#include "sim_test.h"

namespace {

// errorCode decides which half of the test a row takes: null expects result 0 and no error box,
// anything else expects the export's failedResult and that code in the box.
struct OutcomeCase {
    const char* name;
    bool infPlaced;
    DWORD copyError;        // nonzero: SetupCopyOEMInfA fails with it
    const char* errorCode;  // as the box shows it; null when the installation succeeds
};

void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

// InfMissing forces no error, so its 2 is what the platform call reports for an INF that was not
// placed. In the last row 0xE000020B is 3758096907 unsigned; less 4294967296 that gives
// -536870389.
const OutcomeCase kOutcomes[] = {
    {"Installed", true, 0, nullptr},
    {"InfMissing", false, 0, "2"},
    {"AccessDenied", true, 5, "5"},
    // Formatted as a signed number: a code with its top bit set is negative.
    {"CodeWithTopBitSet", true, 0xE000020Bu, "-536870389"},
};

class InstallOutcome
    : public SimTest,
      public ::testing::WithParamInterface<std::tuple<InstallExport, OutcomeCase>> {};

TEST_P(InstallOutcome, ResultAndBoxes) {
    const InstallExport& e = std::get<0>(GetParam());
    const OutcomeCase& c = std::get<1>(GetParam());
    // Dravo_Install hands over its INF only when the class list ends at index 0, so a registered
    // interface would leave it with no copy call to check.
    sim::clearInterfaces();
    if (c.infPlaced) sim::placeInf(std::string(kBaseDir) + "\\Driver\\" + e.infName);
    if (c.copyError) sim::failCopyOemInf(c.copyError);

    const bool installed = c.errorCode == nullptr;
    // failedResult is 0 for Dravo_Install, so for that export only the error box tells a failure
    // from a success.
    EXPECT_EQ(e.install(kBaseDir), installed ? 0 : e.failedResult);
    // One call is expected on failure too: a missing INF is found out by the platform call itself,
    // and a failed call is not repeated.
    EXPECT_EQ(sim::copyOemInfCalls().size(), 1u);

    std::vector<sim::MessageBoxRecord> expected;
    if (!installed) expected.push_back({nullptr, errorText(c.errorCode), kErrorCaption, 0x00});
    if (installed && e.nextStepsBox)
        expected.push_back({nullptr, kNextStepsText, kNextStepsCaption, 0x40});
    const std::vector<sim::MessageBoxRecord>& shown = sim::messageBoxes();
    // Must stop the test on a mismatch, because the loop indexes expected by the size of shown.
    ASSERT_EQ(shown.size(), expected.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].owner, nullptr);
        EXPECT_EQ(shown[i].text, expected[i].text);
        EXPECT_EQ(shown[i].caption, expected[i].caption);
        EXPECT_EQ(shown[i].flags, expected[i].flags);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryExport, InstallOutcome,
    ::testing::Combine(::testing::ValuesIn(kInstallExports), ::testing::ValuesIn(kOutcomes)),
    [](const ::testing::TestParamInfo<std::tuple<InstallExport, OutcomeCase>>& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

using InstallCalls = SimTest;

TEST_F(InstallCalls, NextStepsTextIsThe212CharactersInThreeLines) {
    sim::placeInf("C:\\Eval\\Driver\\Tarnel.inf");
    ASSERT_EQ(Dravo_Install_brel_driver(kBaseDir), 0);
    ASSERT_EQ(sim::messageBoxes().size(), 1u);
    const std::string& text = sim::messageBoxes()[0].text;
    EXPECT_EQ(text.size(), 212u);
    // The first line has 74 characters, so the blank line starts at index 74; 74 + 2 + 83 + 1 + 52
    // gives the 212. The fixed numbers also catch an edit made alike to the library's text and the
    // copy in install_exports.h.
    EXPECT_EQ(text.find("\n\n"), 74u);
    EXPECT_EQ(text, kNextStepsText);
}

TEST_F(InstallCalls, RepeatedInstallationIsHandedOnAgain) {
    sim::placeInf("C:\\Eval\\Driver\\BrelDravo.inf");
    EXPECT_EQ(Dravo_ForceInstall(kBaseDir), 0);
    EXPECT_EQ(Dravo_ForceInstall(kBaseDir), 0);
    EXPECT_EQ(sim::copyOemInfCalls().size(), 2u);
    EXPECT_TRUE(sim::messageBoxes().empty());
}

TEST_F(InstallCalls, LeaveTheConnectionAlone) {
    openBoard();
    // Counted after the open, so that only exchanges made by the installs could change it.
    const size_t exchangesBefore = sim::exchanges().size();
    sim::placeInf("C:\\Eval\\Driver\\BrelDravo.inf");
    Dravo_ForceInstall(kBaseDir);
    // The board's interface is still registered here, so this call scans and installs nothing.
    Dravo_Install(kBaseDir);
    Dravo_Install_brel_driver(kBaseDir);
    EXPECT_EQ(sim::exchanges().size(), exchangesBefore);
    EXPECT_EQ(sim::closeHandleCalls(), 0u);
    EXPECT_EQ(Dravo_SetI2CHWAddress(), 0) << "still connected";
    EXPECT_EQ(sim::lastHwAddress(), 0xA0);
}

}  // namespace
