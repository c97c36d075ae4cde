// Regression cases from fuzzing: each names the situation a fuzz input
// reached and holds the library to what the tables prescribe there.
#include <climits>
#include <string>
#include <vector>

#include "sim/protocol.h"
#include "sim_test.h"

namespace {

using FuzzFinds = SimTest;

using namespace protocol;

uint16_t valueOf(const sim::ExchangeRecord& e) {
    return static_cast<uint16_t>(e.input[2] | (e.input[3] << 8));
}
uint16_t indexOf(const sim::ExchangeRecord& e) {
    return static_cast<uint16_t>(e.input[4] | (e.input[5] << 8));
}

// Found as a checker fault first (a failure planned past the caller's
// array): a count far beyond the array is safe as long as an exchange within
// it fails, and the call must then neither send nor read past that item.
TEST_F(FuzzFinds, HugeCountWriteStopsAtTheFailingItemWithinTheArray) {
    openBoard();
    std::vector<unsigned char> data(4096);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 7);
    sim::failExchange(4096);  // the last item the array holds

    EXPECT_EQ(Dravo_WriteI2C(0xFFF0, INT_MAX, data.data()), 1);

    const auto& sent = sim::exchanges();
    ASSERT_EQ(sent.size(), 4096u);
    for (size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i].code, IOCTL_VENDOR_REQUEST);
        EXPECT_EQ(sent[i].input[0], VR_I2C_WRITE_BYTE);
        EXPECT_EQ(valueOf(sent[i]), 0xA000 | data[i]);
        EXPECT_EQ(indexOf(sent[i]), static_cast<uint16_t>(0xFFF0 + i));  // wraps at 0xFFFF
        EXPECT_EQ(sent[i].succeeded, i + 1 < sent.size());
    }
}

TEST_F(FuzzFinds, HugeCountReadStoresOnlyTheItemsBeforeTheFailure) {
    openBoard();
    for (uint16_t reg = 0; reg < 4096; ++reg)
        sim::setI2cWord(0xA003, reg, static_cast<uint16_t>(reg * 3 + 1));
    std::vector<unsigned short> words(4096, 0xBEEF);
    sim::failExchange(4096);  // setup, then 4094 words; the 4095th word fails

    EXPECT_EQ(Dravo_ReadI2CWord(0, INT_MAX, words.data()), 1);

    ASSERT_EQ(sim::exchanges().size(), 4096u);
    EXPECT_EQ(sim::exchanges()[0].input[0], VR_I2C_WORD_SETUP);
    for (size_t i = 0; i < 4094; ++i) ASSERT_EQ(words[i], i * 3 + 1) << i;
    EXPECT_EQ(words[4094], 0xBEEF);
    EXPECT_EQ(words[4095], 0xBEEF);
}

// Found as a timeout of the checker: hundreds of interfaces with long paths
// full of format directives ahead of the board. Each is tried, printed with
// its path cut to 279 characters and opened by its full path; the board after
// them opens.
TEST_F(FuzzFinds, ScanOfHundredsOfLongPathsWithFormatDirectives) {
    std::vector<sim::InterfaceSpec> interfaces(400);
    std::string expected;
    for (size_t k = 0; k < interfaces.size(); ++k) {
        std::string path = "\\\\?\\fuzz#" + std::to_string(k) + "#%s%n%d%";
        path.append(282 + (k * 37) % 1800 - path.size(), static_cast<char>(0xFF));
        interfaces[k].devicePath = path;
        interfaces[k].opens = k + 1 == interfaces.size();
        const std::string shown = path.substr(0, 279);
        expected += "Attempting to open " + shown + "\n";
        expected += k + 1 == interfaces.size() ? "DeviceName = (" + shown + ")\n"
                                               : "FAILED to open " + shown + "\n";
    }
    sim::setInterfaces(sim::kDebugBoardClass, interfaces);
    sim::setInterfaces(sim::kReleaseBoardClass, interfaces);

    StdoutCapture capture;
    EXPECT_EQ(Dravo_OpenUsbDevice(), 0);
    EXPECT_EQ(capture.text(), expected);
    ASSERT_EQ(sim::createFileCalls().size(), interfaces.size());
    for (size_t k = 0; k < interfaces.size(); ++k)
        EXPECT_EQ(sim::createFileCalls()[k].path, interfaces[k].devicePath) << k;
    EXPECT_EQ(sim::openHandleCount(), 1u);
}

}  // namespace
