// A transfer handed a null array with a positive count is refused with 1 and
// sends nothing, rather than crashing. With no items the array is never
// touched, so a null one is as good as any.
#include <climits>
#include <functional>

#include "exchange_expect.h"
#include "sim_test.h"

namespace {

struct NullArrayCase {
    const char* name;
    std::function<int(int count)> call;  // with a null array
    bool sendsWordSetup;                 // word transfers send their setup for no items
};

void PrintTo(const NullArrayCase& c, std::ostream* os) { *os << c.name; }

const NullArrayCase kNullArrayCases[] = {
    {"WriteI2C", [](int count) { return Dravo_WriteI2C(0x10, count, nullptr); }, false},
    {"ReadI2C", [](int count) { return Dravo_ReadI2C(0x10, count, nullptr); }, false},
    {"WriteI2CWord", [](int count) { return Dravo_WriteI2CWord(0x10, count, nullptr); }, true},
    {"ReadI2CWord", [](int count) { return Dravo_ReadI2CWord(0x10, count, nullptr); }, true},
    {"Read_Word_FromBuffer",
     [](int count) { return Dravo_Read_Word_FromBuffer(0, count, nullptr); }, false},
};

class NullArray : public SimTest, public ::testing::WithParamInterface<NullArrayCase> {
protected:
    void SetUp() override {
        SimTest::SetUp();
        openBoard();
    }
};

TEST_P(NullArray, WithPositiveCountIsRefusedAndSendsNothing) {
    for (int count : {1, 2, INT_MAX}) {
        SCOPED_TRACE("count " + std::to_string(count));
        EXPECT_EQ(GetParam().call(count), 1);
        EXPECT_TRUE(sim::exchanges().empty());
    }
}

TEST_P(NullArray, WithNoItemsIsNeverTouched) {
    for (int count : {0, -1, INT_MIN}) {
        SCOPED_TRACE("count " + std::to_string(count));
        const size_t before = sim::exchanges().size();
        EXPECT_EQ(GetParam().call(count), 0);
        EXPECT_EQ(sim::exchanges().size() - before, GetParam().sendsWordSetup ? 1u : 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryArrayTransfer, NullArray, ::testing::ValuesIn(kNullArrayCases),
                         [](const ::testing::TestParamInfo<NullArrayCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
