// Dravo_Install's scan of every registered interface of the board's class:
// it installs only when the end-of-list answer comes at index 0, and always
// ends, with the class list released whenever it was made.
#include <string>
#include <vector>

#include "board_class.h"
#include "connection/board_interface.h"
#include "install_exports.h"
#include "sim_test.h"

namespace {

// Has to match the path the library builds from kBaseDir, "\Driver\" and the INF's name; otherwise
// the placed INF is not the one asked for and the installation fails with 2.
constexpr const char kBoardInf[] = "C:\\Eval\\Driver\\BrelDravo.inf";

class InstallScan : public SimTest {
protected:
    // A nonzero enumError makes the enumeration answer that index with the error instead of an
    // interface.
    static sim::InterfaceSpec member(bool present, DWORD enumError = 0) {
        sim::InterfaceSpec member = boardInterface(boardPath());
        member.present = present;
        member.enumError = enumError;
        return member;
    }
    // The indexes 0 to n - 1, as a scan should ask for them. The query that gets the end-of-list
    // answer counts too, so a list of three members needs n = 4.
    static std::vector<DWORD> indexes(DWORD n) {
        std::vector<DWORD> v;
        for (DWORD i = 0; i < n; ++i) v.push_back(i);
        return v;
    }
};

TEST_F(InstallScan, AsksForEveryRegisteredInterfaceOfTheBuildsClass) {
    sim::setInterfaces(buildBoardClass(), {member(true), member(false), member(false)});
    EXPECT_EQ(Dravo_Install(kBaseDir), 0);
    ASSERT_EQ(sim::classDevsCalls().size(), 1u);
    const sim::ClassDevsRecord& call = sim::classDevsCalls()[0];
    EXPECT_EQ(sim::guidText(call.classGuid), kBuildBoardClassText);
    EXPECT_FALSE(call.enumeratorPassed);
    EXPECT_FALSE(call.parentPassed);
    EXPECT_EQ(call.flags, 0x10u);  // DIGCF_DEVICEINTERFACE alone: absent devices too
    // Not stopping at the first interface found; none is opened.
    EXPECT_EQ(sim::enumeratedIndexes(), indexes(4));
    EXPECT_TRUE(sim::createFileCalls().empty());
    EXPECT_TRUE(sim::copyOemInfCalls().empty());
    EXPECT_TRUE(sim::messageBoxes().empty());
    EXPECT_EQ(callCount("SetupDiDestroyDeviceInfoList"), 1u);
}

// The list is asked for without DIGCF_PRESENT, so the absent board still takes index 0 and the end
// comes at index 1, which rules out an installation.
TEST_F(InstallScan, InterfaceOfABoardNotConnectedCountsAsKnown) {
    sim::setInterfaces(buildBoardClass(), {member(false)});
    EXPECT_EQ(Dravo_Install(kBaseDir), 0);
    EXPECT_TRUE(sim::copyOemInfCalls().empty());
    EXPECT_TRUE(sim::messageBoxes().empty());
}

TEST_F(InstallScan, NoInterfaceInstallsTheBoardDriver) {
    sim::setInterfaces(buildBoardClass(), {});
    sim::placeInf(kBoardInf);
    EXPECT_EQ(Dravo_Install(kBaseDir), 0);
    // The first query already gets the end-of-list answer, so endIndex is 0, the one value that
    // leads to an installation.
    EXPECT_EQ(sim::enumeratedIndexes(), indexes(1));
    ASSERT_EQ(sim::copyOemInfCalls().size(), 1u);
    EXPECT_EQ(sim::copyOemInfCalls()[0].sourceInf, kBoardInf);
    EXPECT_TRUE(sim::messageBoxes().empty());
    EXPECT_EQ(callCount("SetupDiDestroyDeviceInfoList"), 1u);
}

TEST_F(InstallScan, FailedInstallationShowsItsBoxAndStillReturnsZero) {
    sim::setInterfaces(buildBoardClass(), {});
    // No INF was placed, so the copy fails with 2. Dravo_Install drops the result of installInf
    // and returns 0 because the scan reached the end of the list.
    EXPECT_EQ(Dravo_Install(kBaseDir), 0);
    ASSERT_EQ(sim::messageBoxes().size(), 1u);
    EXPECT_EQ(sim::messageBoxes()[0].text, "Error installing Driver!\nError 2");
    EXPECT_EQ(sim::messageBoxes()[0].caption, "Driver Install Error!");
    EXPECT_EQ(sim::messageBoxes()[0].flags, 0u);
}

// No interface was found, yet the end comes at index 1. A rule that counted successful answers
// would install here; the rule on endIndex does not.
TEST_F(InstallScan, ErrorAtIndexZeroThenEndAtOneInstallsNothing) {
    sim::setInterfaces(buildBoardClass(), {member(true, 31)});
    sim::placeInf(kBoardInf);
    EXPECT_EQ(Dravo_Install(kBaseDir), 0);
    EXPECT_EQ(sim::enumeratedIndexes(), indexes(2));
    EXPECT_TRUE(sim::copyOemInfCalls().empty());
    EXPECT_TRUE(sim::messageBoxes().empty());
}

TEST_F(InstallScan, InterfacesOfTheOtherBuildsClassDoNotCount) {
    sim::setInterfaces(buildBoardClass(), {});
    sim::setInterfaces(otherBuildBoardClass(), {member(true)});
    sim::placeInf(kBoardInf);
    EXPECT_EQ(Dravo_Install(kBaseDir), 0);
    EXPECT_EQ(sim::copyOemInfCalls().size(), 1u);
}

TEST_F(InstallScan, ClassListThatCannotBeMadeReturnsOneAndInstallsNothing) {
    sim::setInterfaces(buildBoardClass(), {});
    sim::failGetClassDevs(13);
    EXPECT_EQ(Dravo_Install(kBaseDir), 1);
    // The log holds this one call because the function returns before scanning, and without a list
    // there is nothing to enumerate or destroy.
    EXPECT_EQ(sim::callLog(), std::vector<std::string>{"SetupDiGetClassDevsA"});
    EXPECT_TRUE(sim::messageBoxes().empty());
}

// A scan that gives up has not learned whether an interface exists, so it returns 1 and installs
// nothing, though none was found. The list was made, so it is still released once.
TEST_F(InstallScan, EndlessEnumerationErrorsGiveUpAfterTheBound) {
    sim::setInterfaces(buildBoardClass(), {});
    sim::setEndlessEnumError(buildBoardClass(), 31);
    EXPECT_EQ(Dravo_Install(kBaseDir), 1);
    EXPECT_EQ(sim::enumeratedIndexes(), indexes(kMaxFailingMemberIndexes));
    EXPECT_TRUE(sim::copyOemInfCalls().empty());
    EXPECT_TRUE(sim::messageBoxes().empty());
    EXPECT_EQ(callCount("SetupDiDestroyDeviceInfoList"), 1u);
}

TEST_F(InstallScan, BoundCountsFailingIndexesInARow) {
    sim::setInterfaces(buildBoardClass(), {member(true, 31), member(true)});
    sim::setEndlessEnumError(buildBoardClass(), 31);
    EXPECT_EQ(Dravo_Install(kBaseDir), 1);
    // Index 0 fails, index 1 succeeds and restarts the count, and the full bound of failures
    // follows from index 2. Had the first error still counted, the total would be one lower.
    EXPECT_EQ(sim::enumeratedIndexes().size(), size_t{2 + kMaxFailingMemberIndexes});
}

// Unlike Dravo_Install, this export hands the INF over even though an interface is registered, and
// it does not ask for a class list at all.
TEST_F(InstallScan, ForceInstallDoesNotScan) {
    sim::placeInf(kBoardInf);
    EXPECT_EQ(Dravo_ForceInstall(kBaseDir), 0);  // the default board's interface exists
    EXPECT_TRUE(sim::classDevsCalls().empty());
    EXPECT_EQ(sim::copyOemInfCalls().size(), 1u);
}

}  // namespace
