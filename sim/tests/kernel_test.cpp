// The simulated kernel: board handles and their count, and the device-control
// call: what it records, what it checks, and the faults a test plans by
// exchange number.
#include <cstring>

#include "sim/protocol.h"
#include "sim_fixture.h"

namespace {

using Kernel = SimulatorTest;

// Opens simulated board handles, sends device-control requests through them and checks the
// results, the records kept and the faults planned. readSpi sends one fixed SPI read and gathers
// the return value, last error, byte count and buffer in a Reply, so a test can vary just the
// handle, control code or input length. Exchanges are numbered from 1 in call order, refused ones
// included, and planned faults are matched to those numbers. A handle from openDefaultBoard counts
// as open until it is closed or the simulator is reset.
struct Reply {
    BOOL ok;
    DWORD error;
    DWORD returned;
    unsigned char out[4];
};

// An SPI register read (4 bytes back) into a buffer prefilled with 0xEE.
Reply readSpi(HANDLE handle, DWORD code = protocol::IOCTL_VENDOR_REQUEST, DWORD inputLength = 6) {
    // Bytes 2 and 3 hold the value, low byte first. The value 0x5E reads SPI register 5, the one
    // the tests below set.
    unsigned char request[6] = {protocol::VR_SPI_READ_DWORD, 0, 0x5E, 0, 0, 0};
    Reply reply{};
    std::memset(reply.out, 0xEE, sizeof reply.out);
    // A successful call does not touch the last-error code, so it is cleared here to keep an
    // earlier error out of the reply.
    SetLastError(0);
    reply.ok = simDeviceIoControl(handle, code, request, inputLength, reply.out, 4, &reply.returned,
                                  nullptr);
    reply.error = GetLastError();
    return reply;
}

TEST_F(Kernel, HandlesAreCountedUntilClosed) {
    HANDLE handle = openDefaultBoard();
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(sim::openHandleCount(), 1u);
    EXPECT_TRUE(simCloseHandle(handle));
    EXPECT_EQ(sim::openHandleCount(), 0u);
    EXPECT_FALSE(simCloseHandle(handle));
    EXPECT_EQ(sim::misuses().size(), 1u) << "closing a closed handle is a misuse";
    // The refused second close is counted too.
    EXPECT_EQ(sim::closeHandleCalls(), 2u);
}

// A listed interface that does not open fails with its own error, 32, while a path in no list
// gives ERROR_FILE_NOT_FOUND. Neither leaves a handle open, and both calls are recorded.
TEST_F(Kernel, CreateFileOpensOnlyPresentInterfacesThatOpen) {
    sim::InterfaceSpec refusing;
    refusing.devicePath = "refusing";
    refusing.opens = false;
    refusing.openError = 32;
    sim::setInterfaces(sim::kDebugBoardClass, {refusing});
    EXPECT_EQ(simCreateFileA("refusing", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), 32u);
    EXPECT_EQ(simCreateFileA("unknown", 0, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND});
    EXPECT_EQ(sim::openHandleCount(), 0u);
    ASSERT_EQ(sim::createFileCalls().size(), 2u);
    EXPECT_EQ(sim::createFileCalls()[0].path, "refusing");
}

TEST_F(Kernel, ExchangeIsRecordedAndRunOnTheBoard) {
    sim::setSpiRegister(5, 0x12345678u);
    HANDLE handle = openDefaultBoard();
    const Reply reply = readSpi(handle);
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.returned, 4u);
    // The register comes back low byte first: 0x12345678 is delivered as 78 56 34 12.
    EXPECT_EQ(reply.out[0], 0x78);
    EXPECT_EQ(reply.out[3], 0x12);
    EXPECT_EQ(reply.error, 0u) << "success leaves the last-error code";
    ASSERT_EQ(sim::exchanges().size(), 1u);
    const sim::ExchangeRecord& e = sim::exchanges()[0];
    EXPECT_EQ(e.handle, handle);
    EXPECT_EQ(e.code, protocol::IOCTL_VENDOR_REQUEST);
    EXPECT_EQ(e.input[0], protocol::VR_SPI_READ_DWORD);
    EXPECT_EQ(e.input[2], 0x5E);
    EXPECT_EQ(e.inputLength, 6u);
    EXPECT_EQ(e.outputLength, 4u);
    EXPECT_TRUE(e.outputBufferPassed);
    EXPECT_TRUE(e.bytesReturnedPassed);
    EXPECT_FALSE(e.overlappedPassed);
    EXPECT_TRUE(e.succeeded);
    simCloseHandle(handle);
}

TEST_F(Kernel, ExchangeIsCheckedAsTheDriverWould) {
    HANDLE handle = openDefaultBoard();
    // Each of the three calls breaks one thing only: the handle, then the control code, then the
    // input length, 5 bytes where a request has 6. So each error code points to its own check.
    EXPECT_EQ(readSpi(INVALID_HANDLE_VALUE).error, DWORD{ERROR_INVALID_HANDLE});
    EXPECT_EQ(readSpi(handle, 0x00220010).error, DWORD{ERROR_INVALID_FUNCTION});
    EXPECT_EQ(readSpi(handle, protocol::IOCTL_VENDOR_REQUEST, 5).error,
              DWORD{ERROR_INVALID_PARAMETER});
    // Refused requests are recorded like the others, marked as not succeeded.
    EXPECT_EQ(sim::exchanges().size(), 3u);
    for (const sim::ExchangeRecord& e : sim::exchanges()) EXPECT_FALSE(e.succeeded);
    simCloseHandle(handle);
}

TEST_F(Kernel, PlannedFaultsHitTheNumberedExchangeOnly) {
    HANDLE handle = openDefaultBoard();
    sim::setSpiRegister(5, 0x12345678u);
    // Opening the board uses no exchange number, so the four reads below are exchanges 1 to 4:
    // whole, failed, cut to one byte, whole.
    sim::failExchange(2, 1167);
    sim::shortenExchange(3, 1);
    EXPECT_TRUE(readSpi(handle).ok);
    const Reply failed = readSpi(handle);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.error, 1167u);
    const Reply shortened = readSpi(handle);
    EXPECT_TRUE(shortened.ok);
    EXPECT_EQ(shortened.returned, 1u);
    // Only the delivered byte is written; the rest of the buffer is the caller's.
    EXPECT_EQ(shortened.out[0], 0x78);
    EXPECT_EQ(shortened.out[1], 0xEE);
    EXPECT_EQ(shortened.out[3], 0xEE);
    EXPECT_EQ(readSpi(handle).returned, 4u);
    simCloseHandle(handle);
}

TEST_F(Kernel, FailedExchangesCountTowardsTheNumbering) {
    sim::failExchange(2);
    HANDLE handle = openDefaultBoard();
    // A request refused for its handle still uses up a number; otherwise the planned fault would
    // hit the third call instead of the second.
    EXPECT_FALSE(readSpi(INVALID_HANDLE_VALUE).ok);  // exchange 1
    EXPECT_FALSE(readSpi(handle).ok);                // exchange 2, planned to fail
    EXPECT_TRUE(readSpi(handle).ok);
    simCloseHandle(handle);
}

TEST_F(Kernel, ResetForgetsRecordsFaultsAndHandles) {
    // The handle is left open on purpose: reset must drop it from the count without a close.
    openDefaultBoard();
    sim::failExchange(1);
    sim::reset();
    EXPECT_EQ(sim::openHandleCount(), 0u);
    EXPECT_TRUE(sim::createFileCalls().empty());
    EXPECT_TRUE(sim::callLog().empty());
    HANDLE handle = openDefaultBoard();
    // This is exchange 1 after the reset and would fail if the earlier plan had survived.
    EXPECT_TRUE(readSpi(handle).ok);
    simCloseHandle(handle);
}

}  // namespace
