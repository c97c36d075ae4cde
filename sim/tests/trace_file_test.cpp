// The trace file as a host meets it: an absent board's failed open is in it,
// and it never takes the place of standard input, output or error.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "../src/state.h"
#include "board_class.h"
#include "sim_fixture.h"
#include "sim_test.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#endif

namespace {

// A null value removes the variable on both platforms.
void setVariable(const char* name, const char* value) {
#ifdef _WIN32
    SetEnvironmentVariableA(name, value);
#else
    if (value == nullptr)
        unsetenv(name);
    else
        setenv(name, value, 1);
#endif
}

// A file that can't be opened gives an empty list.
std::vector<std::string> lines(const std::string& path) {
    std::ifstream file(path);
    std::vector<std::string> all;
    for (std::string line; std::getline(file, line);) {
        // Text written with CRLF line ends compares equal to plain LF text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        all.push_back(line);
    }
    return all;
}

class TraceFile : public SimTest {
protected:
    void TearDown() override {
        for (const sim::Setting& setting : sim::kSettings) setVariable(setting.variable, nullptr);
        sim::refreshSettings();  // the next case starts on the default board
        SimTest::TearDown();
    }
};

TEST_F(TraceFile, AnAbsentBoardsFailedOpenIsTraced) {
    const ImageFile trace("absent-trace.txt", "");
    setVariable("BRELDRAVO_SIM_TRACE", trace.path().c_str());
    setVariable("BRELDRAVO_SIM_BOARD", "absent");
    {
        StdoutCapture capture;
        EXPECT_EQ(Dravo_OpenUsbDevice(), 1);
    }
    std::string boardClass = kBuildBoardClassText;  // as device paths have it
    for (char& c : boardClass) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(lines(trace.path()),
              (std::vector<std::string>{
                  "# BrelDravo simulator trace",
                  "scan " + boardClass + " -> no board interface present (error 259)"}));
}

TEST_F(TraceFile, ReadingSettingsAndOpeningItLeaveTheLastErrorCode) {
    // A file that exists: opening it to append leaves a code on Windows.
    const ImageFile trace("existing-trace.txt", "# an earlier run\n");
    const ImageFile image("last-error-image.txt", "0000: 01\n");
    setVariable("BRELDRAVO_SIM_TRACE", trace.path().c_str());
    setVariable("BRELDRAVO_SIM_IMAGE", image.path().c_str());
    SetLastError(1234);
    const HDEVINFO set = simSetupDiGetClassDevsA(&buildBoardClass(), nullptr, nullptr,
                                                 DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    EXPECT_EQ(GetLastError(), 1234u) << "a successful call leaves the code as it was";
    EXPECT_EQ(lines(trace.path()).size(), 3u) << "header and image note written";
    simSetupDiDestroyDeviceInfoList(set);
}

#ifndef _WIN32
TEST_F(TraceFile, NeverTakesTheStandardDescriptors) {
    const ImageFile trace("closed-stdout-trace.txt", "");
    std::fflush(stdout);
    std::fflush(stderr);
    int saved[3];
    for (int fd = 0; fd < 3; ++fd) {
        saved[fd] = fcntl(fd, F_DUPFD_CLOEXEC, 3);
        close(fd);
    }
    setVariable("BRELDRAVO_SIM_TRACE", trace.path().c_str());
    const int opened = Dravo_OpenUsbDevice();  // the trace is opened here
    std::printf("a result\n");
    std::fflush(stdout);
    bool standardOpen[3];
    for (int fd = 0; fd < 3; ++fd) standardOpen[fd] = fcntl(fd, F_GETFD) != -1;
    for (int fd = 0; fd < 3; ++fd) {
        dup2(saved[fd], fd);
        close(saved[fd]);
    }
    clearerr(stdout);

    EXPECT_EQ(opened, 0);
    for (int fd = 0; fd < 3; ++fd) EXPECT_FALSE(standardOpen[fd]) << "descriptor " << fd;
    const std::vector<std::string> traced = lines(trace.path());
    ASSERT_EQ(traced.size(), 2u);
    EXPECT_EQ(traced[1].compare(0, 5, "open "), 0) << traced[1];
}
#endif

}  // namespace
