// The two readers of a register image agree: the simulator, loading a file
// as its board (BRELDRAVO_SIM_IMAGE), and `dravo verify --image`, comparing
// that board with the same file, accept and refuse the same files of the
// shared table, with the same words, and what the simulator loads is what
// verify finds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "register_image_cases.h"
#include "tool_process.h"

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

std::string counted(unsigned count, const std::string& what) {
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

class BothReaders : public ::testing::TestWithParam<ImageCase> {};

TEST_P(BothReaders, AcceptAndRefuseTheSameImage) {
    const ImageCase& c = GetParam();
    ScratchDir dir;
    const std::string image = dir.write(c.name + ".txt", c.contents());
    const ToolRun run =
        runTool({{"-q", "verify", "--image", image}, {{"BRELDRAVO_SIM_IMAGE", image}}, ""});
    if (!c.error.empty()) {
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_THAT(run.err, StartsWith("BrelDravo simulator: BRELDRAVO_SIM_IMAGE=" + image +
                                        c.error + "; the board is absent\n"));
        EXPECT_THAT(run.err, HasSubstr("\ndravo verify: register image " + image + c.error + "\n"));
        EXPECT_TRUE(run.sentNothing());
        return;
    }
    ASSERT_FALSE(run.trace.empty()) << run.err;
    EXPECT_EQ(run.trace.front(),
              "# register image " + image + ": " + std::to_string(c.cells) + " registers loaded");
    if (c.i2cRegisters == 0) {
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_THAT(run.err, StartsWith("dravo verify: no I2C register of the image " + image +
                                        " is in RANGE 0-0xffff\n"));
        return;
    }
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.out, counted(c.i2cRegisters, "register") + " match the image " + image + "\n");
    EXPECT_GE(run.exchanges.size(), c.i2cRegisters);
    if (c.spiRegisters > 0)
        EXPECT_EQ(run.err, "dravo verify: note: " + counted(c.spiRegisters, "SPI register") +
                               " of the image not compared (verify compares I2C registers)\n");
    else
        EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(Table, BothReaders, ::testing::ValuesIn(registerImageCases()),
                         [](const ::testing::TestParamInfo<ImageCase>& info) {
                             return info.param.name;
                         });

}  // namespace
