// The class, function and variable exported beside the Dravo_ functions.
#include "sim_test.h"

namespace {

using Stubs = SimTest;

TEST_F(Stubs, FunctionReturns42EveryTime) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(fnBrelDravo(), 42);
}

TEST_F(Stubs, VariableKeepsWhatTheHostWrote) {
    const int saved = nBrelDravo;
    nBrelDravo = -7;
    openBoard();
    const unsigned char byte = 1;
    Dravo_WriteI2C(0, 1, &byte);
    Dravo_CloseUsbDevice();
    Dravo_ForceInstall("C:\\Eval");
    EXPECT_EQ(nBrelDravo, -7);
    EXPECT_EQ(fnBrelDravo(), 42);
    // The variable is shared by the whole process, so the saved value is put back for tests that
    // run later.
    nBrelDravo = saved;
}

TEST_F(Stubs, CopyAssignmentReturnsTheObjectAssignedTo) {
    CBrelDravo a;
    const CBrelDravo b;
    CBrelDravo& assigned = (a = b);
    // Comparing addresses shows that the result refers to the left operand itself; a returned copy
    // or the source would have another address.
    EXPECT_EQ(&assigned, &a);
    EXPECT_TRUE(sim::callLog().empty()) << "the class touches nothing";
}

}  // namespace
