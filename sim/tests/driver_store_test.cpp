// The simulated driver store and message boxes.
#include <string>

#include "sim_fixture.h"

namespace {

using DriverStore = SimulatorTest;

// Copies INF files into the simulated driver store through copyInf, which fixes every argument but
// the path, and answers simulated message boxes. A copy succeeds for a path given to sim::placeInf
// beforehand, unless a planned failure overrides it. Calls and boxes are kept in lists that the
// tests read back.
BOOL copyInf(const char* inf) {
    return simSetupCopyOEMInfA(inf, "C:\\Eval\\Driver", SPOST_PATH, 0, nullptr, 0, nullptr,
                               nullptr);
}

TEST_F(DriverStore, InstallsOnlyPlacedInfsByDefault) {
    EXPECT_FALSE(copyInf("C:\\Eval\\Driver\\BrelDravo.inf"));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND});
    sim::placeInf("C:\\Eval\\Driver\\BrelDravo.inf");
    EXPECT_TRUE(copyInf("C:\\Eval\\Driver\\BrelDravo.inf"));
    // The refused copy is recorded as well as the successful one.
    ASSERT_EQ(sim::copyOemInfCalls().size(), 2u);
    EXPECT_EQ(sim::copyOemInfCalls()[0].mediaLocation, "C:\\Eval\\Driver");
    // The 1 is SPOST_PATH, as copyInf passed it.
    EXPECT_EQ(sim::copyOemInfCalls()[0].mediaType, 1u);
}

TEST_F(DriverStore, PlacedPathsMatchWithoutCaseAsOnWindows) {
    sim::placeInf("C:\\Host\\Driver\\BrelDravo.inf");
    struct Install {
        const char* inf;
        bool installs;
    };
    for (const Install& c : {Install{"c:\\host\\Driver\\BrelDravo.inf", true},
                             Install{"C:\\HOST\\DRIVER\\BRELDRAVO.INF", true},
                             Install{"C:\\Host\\Driver\\BrelDravo.inf.bak", false},
                             Install{"C:\\Hos\\Driver\\BrelDravo.inf", false},
                             Install{"D:\\Host\\Driver\\BrelDravo.inf", false}}) {
        // Success leaves the last-error code alone, so without this a row that installs could show
        // the code of an earlier failure.
        SetLastError(0);
        EXPECT_EQ(copyInf(c.inf) != FALSE, c.installs) << c.inf;
        EXPECT_EQ(GetLastError(), c.installs ? 0u : DWORD{ERROR_FILE_NOT_FOUND}) << c.inf;
    }
}

TEST_F(DriverStore, PlannedFailureOverridesPlacedInfs) {
    sim::placeInf("a.inf");
    // The path is placed, so error 5 can only come from the plan.
    sim::failCopyOemInf(5);
    EXPECT_FALSE(copyInf("a.inf"));
    EXPECT_EQ(GetLastError(), 5u);
}

TEST_F(DriverStore, MessageBoxIsRecordedAndAnsweredAtOnce) {
    EXPECT_EQ(simMessageBoxA(nullptr, "text\nline", "caption", 0x40), 1);  // IDOK
    ASSERT_EQ(sim::messageBoxes().size(), 1u);
    EXPECT_EQ(sim::messageBoxes()[0].owner, nullptr);
    EXPECT_EQ(sim::messageBoxes()[0].text, "text\nline");
    EXPECT_EQ(sim::messageBoxes()[0].caption, "caption");
    EXPECT_EQ(sim::messageBoxes()[0].flags, 0x40u);
}

}  // namespace
