// What the simulator records of exchanges and opens, the recording switch,
// and the device-path lookup behind CreateFileA.
#include "sim/protocol.h"
#include "sim_fixture.h"

namespace {

using namespace protocol;
using SimRecording = SimulatorTest;

// Sends single requests to the simulated board and compares what the simulator recorded with what
// the caller received. send packs a code, a value and an index into a request record and returns
// the success of the call. Recording is a switch separate from the simulation: with it off,
// exchanges are still numbered, faults still strike and handles are still counted. The last test
// opens paths directly to show how the interface lists decide which device a path reaches.
BOOL send(HANDLE board, uint8_t code, uint16_t value, uint16_t index, uint8_t* out,
          DWORD outLength) {
    // Both 16-bit fields go low byte first, so the value 0x5E becomes the bytes 5E 00 in places 2
    // and 3.
    uint8_t record[kRecordLength] = {code,
                                     0,
                                     static_cast<uint8_t>(value),
                                     static_cast<uint8_t>(value >> 8),
                                     static_cast<uint8_t>(index),
                                     static_cast<uint8_t>(index >> 8)};
    DWORD returned = 0;
    return simDeviceIoControl(board, IOCTL_VENDOR_REQUEST, record, kRecordLength, out, outLength,
                              &returned, nullptr);
}

TEST_F(SimRecording, ExchangeKeepsTheBytesDelivered) {
    const HANDLE board = openDefaultBoard();
    sim::setSpiRegister(5, 0x12345678);
    // The plan names the second exchange, so the two identical reads below differ only in how much
    // is delivered.
    sim::shortenExchange(2, 1);
    uint8_t out[4];
    ASSERT_TRUE(send(board, VR_SPI_READ_DWORD, 0x5E, 0, out, 4));
    ASSERT_TRUE(send(board, VR_SPI_READ_DWORD, 0x5E, 0, out, 4));
    ASSERT_FALSE(send(board, VR_SPI_WRITE_DWORD, 0, 0, nullptr, 1));  // no buffer for the reply

    const auto& e = sim::exchanges();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].bytesReturned, 4u);
    EXPECT_EQ((std::vector<uint8_t>(e[0].output, e[0].output + 4)),
              (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(e[1].bytesReturned, 1u);  // shortened: zeros past what was delivered
    EXPECT_EQ((std::vector<uint8_t>(e[1].output, e[1].output + 4)),
              (std::vector<uint8_t>{0x78, 0, 0, 0}));
    // The failed exchange delivered nothing, so its recorded output is all zeros.
    EXPECT_EQ((std::vector<uint8_t>(e[2].output, e[2].output + 4)), (std::vector<uint8_t>(4, 0)));
    simCloseHandle(board);
}

TEST_F(SimRecording, CreateFileRecordsTheHandleGiven) {
    const HANDLE board = openDefaultBoard();
    const HANDLE none = simCreateFileA("\\\\?\\no-such-device", GENERIC_READ | GENERIC_WRITE, 3,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(board, INVALID_HANDLE_VALUE);
    ASSERT_EQ(sim::createFileCalls().size(), 2u);
    EXPECT_EQ(sim::createFileCalls()[0].result, board);
    EXPECT_EQ(none, INVALID_HANDLE_VALUE);
    // A failed open is recorded with the same INVALID_HANDLE_VALUE the caller got, so the records
    // tell failed opens from good ones.
    EXPECT_EQ(sim::createFileCalls()[1].result, INVALID_HANDLE_VALUE);
    simCloseHandle(board);
}

TEST_F(SimRecording, SwitchedOffNothingIsRecordedAndFaultsStillCount) {
    const HANDLE board = openDefaultBoard();
    // The open above was logged while recording was on. The length is kept to show that switching
    // off adds no entries and removes none.
    const size_t calls = sim::callLog().size();
    sim::setRecording(false);
    // Planned with recording already off, so the count that triggers it cannot depend on the
    // exchange list, which stays empty.
    sim::failExchange(2);
    uint8_t out[4];
    EXPECT_TRUE(send(board, VR_PORT_READ, 0, 1, out, 1));
    EXPECT_FALSE(send(board, VR_PORT_READ, 0, 1, out, 1));  // the second exchange, unrecorded
    EXPECT_TRUE(send(board, VR_PORT_READ, 0, 1, out, 1));
    simCloseHandle(board);
    EXPECT_TRUE(sim::exchanges().empty());
    EXPECT_EQ(sim::callLog().size(), calls);
    EXPECT_EQ(sim::openHandleCount(), 0u);  // handles are still tracked

    sim::reset();  // the switch is the caller's: still off
    simCloseHandle(openDefaultBoard());
    EXPECT_TRUE(sim::createFileCalls().empty());
    sim::setRecording(true);
    simCloseHandle(openDefaultBoard());
    EXPECT_EQ(sim::createFileCalls().size(), 1u);
    // Just the last open and its close, two calls; the pair made while the switch was off left
    // nothing.
    EXPECT_EQ(sim::callLog().size(), 2u);
}

TEST_F(SimRecording, PathLookupFollowsTheInterfaceLists) {
    sim::InterfaceSpec first, second;
    first.devicePath = second.devicePath = "\\\\?\\twin";
    // Both interfaces share one path. The search stops at the first, which refuses, and does not
    // fall through to the second, which would open.
    first.opens = false;  // the first present match decides
    sim::setInterfaces(sim::kDebugBoardClass, {first, second});
    EXPECT_EQ(simCreateFileA("\\\\?\\twin", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);

    first.opens = true;
    // The new list replaces the old one, so the same path now reaches an interface that opens.
    sim::setInterfaces(sim::kDebugBoardClass, {first});
    const HANDLE opened = simCreateFileA("\\\\?\\twin", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(opened, INVALID_HANDLE_VALUE);
    simCloseHandle(opened);

    // With no interfaces listed, a path that opened a moment ago leads nowhere.
    sim::clearInterfaces();
    EXPECT_EQ(simCreateFileA("\\\\?\\twin", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
}

}  // namespace
