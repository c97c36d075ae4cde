// A detail record whose allocation fails: that interface is skipped without
// a line and the next one is tried.
//
// The size query reports 4 GiB - 1 bytes, and this process (a test program
// of its own) makes sure the heap cannot give that much:
//   - natively without sanitizers, through the address-space limit;
//   - under AddressSanitizer, which reserves vast address space up front,
//     through its allocation cap and its "return null" mode, set below as
//     this program's default sanitizer options;
//   - in a 32-bit Windows process the request cannot be met anyway.
// Were the allocation to succeed, the first interface would open and the
// test would fail, so it cannot pass without the failure it is about.
#include "board_class.h"
#include "sim_test.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=1024";
}
#elif !defined(_WIN32)
#include <sys/resource.h>
#define LIMIT_ADDRESS_SPACE 1
#endif

namespace {

class DetailAllocation : public SimTest {
protected:
#if defined(LIMIT_ADDRESS_SPACE)
    void SetUp() override {
        SimTest::SetUp();
        ASSERT_EQ(getrlimit(RLIMIT_AS, &saved_), 0);
        rlimit limited = saved_;
        limited.rlim_cur = rlim_t{1} << 30;  // 1 GiB
        ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
    }
    void TearDown() override {
        setrlimit(RLIMIT_AS, &saved_);
        SimTest::TearDown();
    }
    rlimit saved_{};
#endif
};

TEST_F(DetailAllocation, FailedAllocationSkipsTheInterfaceWithoutALine) {
#if defined(_WIN64)
    GTEST_SKIP() << "a 64-bit Windows process may well get 4 GiB";
#endif
    sim::InterfaceSpec huge = boardInterface(boardPath(0));
    huge.reportedDetailSize = 0xFFFFFFFFu;
    sim::setInterfaces(buildBoardClass(), {huge, boardInterface(boardPath(1))});

    StdoutCapture capture;
    const int result = Dravo_OpenUsbDevice();
    EXPECT_EQ(capture.text(),
              "Attempting to open " + boardPath(1) + "\nDeviceName = (" + boardPath(1) + ")\n");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(
        sim::callLog(),
        (std::vector<std::string>{
            "SetupDiGetClassDevsA", "SetupDiEnumDeviceInterfaces",
            "SetupDiGetDeviceInterfaceDetailA(size)", "SetupDiEnumDeviceInterfaces",
            "SetupDiGetDeviceInterfaceDetailA(size)", "SetupDiGetDeviceInterfaceDetailA(fill)",
            "CreateFileA", "SetupDiDestroyDeviceInfoList"}));
}

}  // namespace
