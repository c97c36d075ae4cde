// The connection's two states and every transition between them, with the
// I2C hardware address and the device name an open leaves behind. An open
// while connected closes the earlier handle first, so none leaks.
#include <ostream>
#include <string>
#include <vector>

#include "board_class.h"
#include "sim_test.h"

namespace {

enum class Call { Open, Close };

struct TransitionCase {
    const char* name;
    bool fromConnected;
    Call call;
    bool anInterfaceOpens;  // for an open
    int result;
    bool toConnected;
    unsigned closeHandleCalls;
};

void PrintTo(const TransitionCase& c, std::ostream* os) { *os << c.name; }

// The last number counts the CloseHandle calls of the tested call alone. ConnectedOpenFindsNone
// expects 1 because an open gives up the earlier handle before it scans, so a failed open still
// ends unconnected.
const TransitionCase kTransitions[] = {
    {"NotConnectedOpenSucceeds", false, Call::Open, true, 0, true, 0},
    {"NotConnectedOpenFindsNone", false, Call::Open, false, 1, false, 0},
    {"ConnectedOpenSucceeds", true, Call::Open, true, 0, true, 1},
    {"ConnectedOpenFindsNone", true, Call::Open, false, 1, false, 1},
    {"ConnectedClose", true, Call::Close, false, 0, false, 1},
    {"NotConnectedClose", false, Call::Close, false, 1, false, 0},
};

class Transition : public SimTest, public ::testing::WithParamInterface<TransitionCase> {
protected:
    // The handle vendor requests go to now, and whether they get through.
    static sim::ExchangeRecord probe() {
        // The result is ignored because the write is meant to fail when no board is connected; the
        // recorded exchange carries both the handle and the outcome.
        Dravo_WritePort(0, 0);
        if (sim::exchanges().empty()) {
            ADD_FAILURE() << "the probe sent nothing";
            return {};
        }
        return sim::exchanges().back();
    }
};

TEST_P(Transition, EndsInTheStateOfTheTable) {
    const TransitionCase& c = GetParam();
    // Stays invalid in the rows that start unconnected, so the later comparison with the new
    // handle also proves that one valid there.
    HANDLE before = INVALID_HANDLE_VALUE;
    if (c.fromConnected) {
        openBoard();
        before = probe().handle;
        ASSERT_NE(before, INVALID_HANDLE_VALUE);
    }
    // Both counts are taken after the setup's open and probe, so the differences below belong to
    // the tested call.
    const unsigned closesBefore = sim::closeHandleCalls();
    const size_t callsBefore = sim::callLog().size();
    // Cleared only now, since the setup's own open needs an interface to succeed.
    if (!c.anInterfaceOpens) sim::clearInterfaces();

    int result;
    {
        StdoutCapture capture;
        result = c.call == Call::Open ? Dravo_OpenUsbDevice() : Dravo_CloseUsbDevice();
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(sim::closeHandleCalls() - closesBefore, c.closeHandleCalls);
    // Must be checked before the second probe, which makes calls of its own.
    if (c.call == Call::Close && !c.fromConnected) {
        EXPECT_EQ(sim::callLog().size(), callsBefore) << "a close with no board calls nothing";
    }

    const sim::ExchangeRecord after = probe();
    EXPECT_EQ(after.succeeded, c.toConnected);
    EXPECT_EQ(sim::openHandleCount(), c.toConnected ? 1u : 0u);
    if (c.toConnected) {
        EXPECT_NE(after.handle, before) << "connected with the new handle";
    } else {
        EXPECT_EQ(after.handle, INVALID_HANDLE_VALUE);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRow, Transition, ::testing::ValuesIn(kTransitions),
                         [](const ::testing::TestParamInfo<TransitionCase>& info) {
                             return std::string(info.param.name);
                         });

using ConnectionState = SimTest;

TEST_F(ConnectionState, OpenWhileConnectedClosesTheEarlierHandleFirst) {
    openBoard();
    const size_t callsBefore = sim::callLog().size();
    openBoard();
    // Guards the two indexed reads below: at least two calls must have been added.
    ASSERT_GT(sim::callLog().size(), callsBefore + 1);
    EXPECT_EQ(sim::callLog()[callsBefore], "CloseHandle");
    EXPECT_EQ(sim::callLog()[callsBefore + 1], "SetupDiGetClassDevsA");
    EXPECT_EQ(sim::openHandleCount(), 1u);
}

TEST_F(ConnectionState, OpenCloseCloseClosesOnce) {
    openBoard();
    EXPECT_EQ(Dravo_CloseUsbDevice(), 0);
    EXPECT_EQ(Dravo_CloseUsbDevice(), 1);
    EXPECT_EQ(sim::closeHandleCalls(), 1u);
}

// Reads back the address the library holds by having it sent. Bytes 2 and 3 of the request carry
// it low byte first: 0xB0 and 0x01 give 0x01B0.
uint16_t hwAddressSent() {
    Dravo_SetI2CHWAddress();
    if (sim::exchanges().empty()) {
        ADD_FAILURE() << "the hardware address was not sent";
        return 0;
    }
    const uint8_t* input = sim::exchanges().back().input;
    return static_cast<uint16_t>(input[2] | (input[3] << 8));
}

TEST_F(ConnectionState, SuccessfulOpenSetsTheHardwareAddressAgain) {
    // A value other than the one expected after the open, so that an open which left the address
    // alone would fail the test.
    Dravo_SetI2CDeviceAddress(0x1B0, 3);
    openBoard();
    EXPECT_EQ(hwAddressSent(), 0x00A0);
}

TEST_F(ConnectionState, FailedOpenAfterSuccessKeepsAddressAndName) {
    openBoard();
    // Set after the open, because a successful open would put 0x00A0 back.
    Dravo_SetI2CDeviceAddress(0x1B0, 3);
    sim::clearInterfaces();
    StdoutCapture capture;
    EXPECT_EQ(Dravo_OpenUsbDevice(), 1);
    // The name comes from the first, successful open, as the failed one read no path. 259 is
    // ERROR_NO_MORE_ITEMS, left by the enumeration of the empty class.
    EXPECT_EQ(capture.text(), "Failed to open (" + boardPath() + ") = 259");
    EXPECT_EQ(hwAddressSent(), 0x01B0) << "a failed open leaves the hardware address";
    ASSERT_FALSE(sim::exchanges().empty());
    // The request is still recorded without a board, which is why the address could be read above.
    EXPECT_FALSE(sim::exchanges().back().succeeded) << "no board connected";
}

}  // namespace
