// The settings re-read where a scan or an install begins: a host that
// changes a BRELDRAVO_SIM_* variable between two opens gets the board the new
// settings describe, with exchanges counted from 1 again; a host that changes
// none keeps what it set through the control API.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../src/state.h"
#include "sim_fixture.h"
#include "sim_test.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace {

// Sets (or, with "", removes) a variable of the process environment as a
// host would: on Windows through the system, so the C runtime's copy of the
// environment does not see it.
void setVariable(const char* name, const std::string& value) {
#ifdef _WIN32
    SetEnvironmentVariableA(name, value.empty() ? nullptr : value.c_str());
#else
    if (value.empty())
        unsetenv(name);
    else
        setenv(name, value.c_str(), 1);
#endif
}

std::vector<std::string> traceLines(const std::string& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class SettingsReread : public SimTest {
protected:
    void TearDown() override {
        for (const sim::Setting& setting : sim::kSettings) setVariable(setting.variable, "");
        // Read at once, so that the next case's own board is not reset
        // under it at its first open.
        sim::refreshSettings();
        SimTest::TearDown();
        sim::reset();
    }

    // Opens, swallowing the library's lines; the open's result.
    static int open() {
        StdoutCapture capture;
        return Dravo_OpenUsbDevice();
    }

    // The byte register 0x10 of the default target, or -1 when the read failed.
    static int readRegister10() {
        unsigned char value = 0;
        return Dravo_ReadI2C(0x10, 1, &value) == 0 ? value : -1;
    }
};

TEST_F(SettingsReread, EachChangeBetweenOpensGivesTheBoardItDescribes) {
    const ImageFile image("reread-image.txt", "0010: 5a\n");
    const ImageFile chips("reread-chips.txt", "target 0xa003\nfifo 0x10 1 2 3\n");
    const ImageFile badChips("reread-bad-chips.txt", "target 0xa003\nfifo 0x10\n");
    struct Step {
        const char* variable;
        std::string value;
        int opened;              // the open's result
        std::vector<int> reads;  // register 0x10, read after the open, -1 failed
    };
    const Step steps[] = {
        {"BRELDRAVO_SIM_IMAGE", image.path(), 0, {0x5a, 0x5a}},
        {"BRELDRAVO_SIM_IMAGE", "", 0, {0x00}},  // the default board again
        {"BRELDRAVO_SIM_BOARD", "absent", 1, {}},
        {"BRELDRAVO_SIM_BOARD", "", 0, {0x00}},
        {"BRELDRAVO_SIM_FAIL_EXCHANGE", "2", 0, {0x00, -1, 0x00}},
        {"BRELDRAVO_SIM_FAIL_EXCHANGE", "x", 1, {}},  // malformed: no board
        {"BRELDRAVO_SIM_FAIL_EXCHANGE", "1", 0, {-1, 0x00}},
        {"BRELDRAVO_SIM_FAIL_EXCHANGE", "", 0, {0x00}},
        {"BRELDRAVO_SIM_CHIPS", chips.path(), 0, {1, 2}},
        // A new session: a fresh board with the same chips, its fifo full again.
        {"BRELDRAVO_SIM_SESSION", "case 2", 0, {1, 2}},
        {"BRELDRAVO_SIM_SESSION", "case 3", 0, {1}},
        {"BRELDRAVO_SIM_CLOCK_STEP", "soon", 1, {}},
        {"BRELDRAVO_SIM_CLOCK_STEP", "1ms", 0, {1}},
        {"BRELDRAVO_SIM_CHIPS", badChips.path(), 1, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.variable) + "=" + step.value);
        setVariable(step.variable, step.value);
        ::testing::internal::CaptureStderr();  // a malformed setting is reported there
        EXPECT_EQ(open(), step.opened);
        ::testing::internal::GetCapturedStderr();
        for (size_t i = 0; i < step.reads.size(); ++i)
            EXPECT_EQ(readRegister10(), step.reads[i]) << "read " << i + 1;
        Dravo_CloseUsbDevice();
    }
}

TEST_F(SettingsReread, AMalformedChipDescriptionIsNamedWithItsLineAndLeavesNoBoard) {
    const ImageFile chips("reread-chips.txt",
                          "target 0xa003\nsettle 0x11 to 1 after 3 exchanges\n");
    setVariable("BRELDRAVO_SIM_CHIPS", chips.path());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(open(), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "BrelDravo simulator: BRELDRAVO_SIM_CHIPS=" + chips.path() +
                  ", line 2: expected 'when' at the end of the line; the board is absent\n");
}

TEST_F(SettingsReread, ExchangeNumbersRestartAtOneInTheSameTrace) {
    const ImageFile trace("reread-trace.txt", "");
    setVariable("BRELDRAVO_SIM_TRACE", trace.path());
    ASSERT_EQ(open(), 0);
    readRegister10();
    readRegister10();
    Dravo_CloseUsbDevice();
    setVariable("BRELDRAVO_SIM_FAIL_EXCHANGE", "1");
    ASSERT_EQ(open(), 0);
    EXPECT_EQ(readRegister10(), -1);  // the first exchange since the change
    Dravo_CloseUsbDevice();

    std::vector<std::string> numbers;
    for (const std::string& line : traceLines(trace.path()))
        if (line.compare(0, 9, "exchange ") == 0)
            numbers.push_back(line.substr(0, line.find(':')));
        else if (line[0] == '#')
            numbers.push_back(line);
    EXPECT_EQ(numbers, (std::vector<std::string>{
                           "# BrelDravo simulator trace", "exchange 1", "exchange 2",
                           "# settings changed: the board is back in its default state, "
                           "exchanges count from 1",
                           "exchange 1"}));
}

TEST_F(SettingsReread, UnchangedSettingsKeepWhatTheControlApiSet) {
    const ImageFile image("reread-image.txt", "0010: 5a\n");
    setVariable("BRELDRAVO_SIM_IMAGE", image.path());
    ASSERT_EQ(open(), 0);  // the image is loaded here
    EXPECT_EQ(readRegister10(), 0x5a);
    sim::setI2cByte(0xA003, 0x10, 0x77);
    sim::failExchange(3);
    ASSERT_EQ(open(), 0);
    EXPECT_EQ(readRegister10(), 0x77);  // exchange 2
    EXPECT_EQ(readRegister10(), -1);    // exchange 3: the numbers went on
    EXPECT_EQ(sim::exchanges().size(), 3u);
}

TEST_F(SettingsReread, AnInstallReadsThemToo) {
    setVariable("BRELDRAVO_SIM_PLACED_INF", "C:\\Kit\\Driver\\BrelDravo.inf");
    ::testing::internal::CaptureStderr();  // the next-steps box is printed there
    EXPECT_EQ(Dravo_ForceInstall("C:\\Kit"), 0);
    setVariable("BRELDRAVO_SIM_PLACED_INF", "C:\\Other\\Driver\\BrelDravo.inf");
    EXPECT_NE(Dravo_ForceInstall("C:\\Kit"), 0);
    ::testing::internal::GetCapturedStderr();
}

TEST_F(SettingsReread, HandlesHeldAcrossAChangeStayClosable) {
    ASSERT_EQ(open(), 0);
    setVariable("BRELDRAVO_SIM_PLACED_INF", "C:\\Kit\\Driver\\BrelDravo.inf");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Dravo_ForceInstall("C:\\Kit"), 0);  // the change is read here
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(readRegister10(), 0x00);
    EXPECT_EQ(Dravo_CloseUsbDevice(), 0);  // and no misuse (TearDown)
}

}  // namespace
