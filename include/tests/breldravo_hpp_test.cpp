// The C++ layer of BrelDravo.hpp on the simulated board: the connection's
// life, spans as runs, and the results that carry more than 0 or 1.
#include <array>
#include <climits>
#include <vector>

#include "BrelDravo.hpp"
#include "sim_test.h"

using breldravo::Connection;

namespace {

// Runs the C++ layer against a simulated board and judges it by open handles, close calls,
// register contents and the number of exchanges, not by return values alone. Tests get their board
// through quietOpen(). The connection and the stored I2C addresses below that layer belong to the
// process, so all Connection and Target objects in a test act on the same state, and the order of
// calls matters. Opening adds no exchange, so requests number from 1 after it, and failExchange(2)
// makes the second one fail.
class CppLayer : public SimTest {
protected:
    // The library prints its connection lines on stdout while opening. The capture lives until the
    // result has been built, so those lines stay out of the test output.
    static std::optional<Connection> quietOpen() {
        StdoutCapture capture;
        return Connection::open();
    }
};

TEST_F(CppLayer, AConnectionClosesTheBoardWhenItGoesOutOfScope) {
    {
        std::optional<Connection> board = quietOpen();
        ASSERT_TRUE(board);
        EXPECT_TRUE(board->holdsBoard());
        EXPECT_EQ(sim::openHandleCount(), 1u);
    }
    EXPECT_EQ(sim::openHandleCount(), 0u);
    EXPECT_EQ(sim::closeHandleCalls(), 1u);
}

// Each open raises detail::openGeneration, and a Connection holds the board only while its own
// number equals that counter. The second open therefore disowns the first object without touching
// it.
TEST_F(CppLayer, ALaterOpenTakesTheBoardOverAndTheOlderOneNoLongerClosesIt) {
    std::optional<Connection> first = quietOpen();
    std::optional<Connection> second = quietOpen();  // the library closed the first handle
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->holdsBoard());
    EXPECT_TRUE(second->holdsBoard());
    // Destroying the disowned object must not reach Dravo_CloseUsbDevice, which would close the
    // handle that second now owns.
    first.reset();
    EXPECT_EQ(sim::openHandleCount(), 1u);
    second.reset();
    EXPECT_EQ(sim::openHandleCount(), 0u);
    // One close came from the library during the second open, the other from second.reset().
    EXPECT_EQ(sim::closeHandleCalls(), 2u);
}

TEST_F(CppLayer, AMovedConnectionClosesOnce) {
    std::optional<Connection> opened = quietOpen();
    ASSERT_TRUE(opened);
    Connection moved = std::move(*opened);
    // The move leaves generation 0 behind. The optional itself is still engaged, so opened->
    // remains valid and the later reset() runs a destructor that closes nothing.
    EXPECT_FALSE(opened->holdsBoard());
    EXPECT_TRUE(moved.holdsBoard());
    opened.reset();
    EXPECT_EQ(sim::openHandleCount(), 1u);
    moved.close();
    EXPECT_EQ(sim::openHandleCount(), 0u);
    EXPECT_EQ(sim::closeHandleCalls(), 1u);
}

TEST_F(CppLayer, NoBoardGivesNoConnection) {
    sim::clearInterfaces();
    EXPECT_FALSE(quietOpen());
}

TEST_F(CppLayer, ContainersAndArraysPassAsRuns) {
    std::optional<Connection> board = quietOpen();
    ASSERT_TRUE(board);
    const std::vector<std::uint8_t> bytes = {0x11, 0x22, 0x33};
    ASSERT_TRUE(board->writeI2C(0xFFFF, bytes));  // wraps to 0 and 1, as the library does
    std::array<std::uint8_t, 3> back{};
    ASSERT_TRUE(board->readI2C(0xFFFF, back));
    EXPECT_EQ(back, (std::array<std::uint8_t, 3>{0x11, 0x22, 0x33}));
    // Registers 0xFFFF, 0 and 1 received 0x11, 0x22 and 0x33. The default target is 0xA003:
    // hardware address 0xA0 as the high byte, device address 0x03 as the low byte.
    EXPECT_EQ(sim::i2cByte(0xA003, 1), 0x33);

    const std::uint16_t words[2] = {0x1234, 0xBEEF};
    ASSERT_TRUE(board->writeI2CWords(0x20, words));
    std::uint16_t wordsBack[2] = {};
    ASSERT_TRUE(board->readI2CWords(0x20, breldravo::span<std::uint16_t>(wordsBack, 2)));
    EXPECT_EQ(wordsBack[1], 0xBEEF);
    // Three byte writes, three byte reads, then a setup plus two words for each of the word
    // transfers: 12 in all.
    EXPECT_EQ(sim::exchanges().size(), 3u + 3u + 3u + 3u);
}

TEST_F(CppLayer, ARunTooLongForTheLibraryIsRefusedUnsent) {
    std::optional<Connection> board = quietOpen();
    ASSERT_TRUE(board);
    std::uint8_t one = 0;
    // Only the count is looked at; nothing is read or written.
    const breldravo::span<std::uint8_t> huge(&one, static_cast<std::size_t>(INT_MAX) + 1);
    // Cast to int, this size would turn negative, and the C calls take a count of 0 or less as no
    // items and report success. fitsCount() refuses it before the cast.
    EXPECT_FALSE(board->readI2C(0, huge));
    EXPECT_FALSE(board->writeI2C(0, huge));
    EXPECT_TRUE(sim::exchanges().empty());
}

TEST_F(CppLayer, APortReadFailureIsEmptyAndAnSpiOneIsAmbiguous) {
    std::optional<Connection> board = quietOpen();
    ASSERT_TRUE(board);
    // 0xFF is the value most easily confused with the failure result -1; readPort() must test the
    // int 255 before narrowing it to a byte.
    sim::setPort(7, 0xFF);
    EXPECT_EQ(board->readPort(7), std::optional<std::uint8_t>(0xFF));
    sim::failExchange(2);
    EXPECT_EQ(board->readPort(7), std::nullopt);

    sim::setSpiRegister(5, 1);
    const breldravo::SpiReading one = board->readSpi(5);
    EXPECT_EQ(one.value, 1u);
    EXPECT_TRUE(one.ambiguous());
    // The C call returns this value as a negative int, and the cast in readSpi() restores the 32
    // bits.
    sim::setSpiRegister(5, 0x80000000u);
    const breldravo::SpiReading high = board->readSpi(5);
    EXPECT_EQ(high.value, 0x80000000u);
    EXPECT_FALSE(high.ambiguous());
}

TEST_F(CppLayer, ACheckedSpiReadTellsARegisterReadingOneFromAFailure) {
    std::optional<Connection> board = quietOpen();
    ASSERT_TRUE(board);
    sim::setSpiRegister(5, 1);
    sim::setSpiRegister(6, 0x80000000u);
    EXPECT_EQ(board->readSpiChecked(5), std::optional<std::uint32_t>(1));
    EXPECT_EQ(board->readSpiChecked(6), std::optional<std::uint32_t>(0x80000000u));

    sim::failExchange(3);
    EXPECT_EQ(board->readSpiChecked(5), std::nullopt);
    // The failure's last-error code is still set; the next read clears it.
    EXPECT_NE(GetLastError(), 0u);
    // Without the SetLastError(0) ahead of the read, the code left by the failed exchange would
    // make this genuine 1 look like a failure.
    EXPECT_EQ(board->readSpiChecked(5), std::optional<std::uint32_t>(1));
    EXPECT_EQ(sim::exchanges().size(), 4u);

    board->close();
    EXPECT_EQ(board->readSpiChecked(5), std::nullopt);  // no board: an invalid handle
}

// Target byte writes reach their own target whatever the board heard of
// last: the board sends a byte write to the device it last heard of.
TEST_F(CppLayer, ATargetsByteWritesLandOnItWhateverWasAddressedBefore) {
    constexpr std::uint16_t kOther = 0xA050;
    // Each run leaves the board or the library addressing something other than the chosen target;
    // before names that situation in failure messages.
    struct Case {
        const char* before;
        void (*run)(Connection& board);
    };
    const Case cases[] = {
        {"another target read",
         [](Connection& board) {
             std::uint8_t byte = 0;
             EXPECT_TRUE(board.target(0x50).readI2C(0x40, breldravo::span<std::uint8_t>(&byte, 1)));
         }},
        {"another target's words written",
         [](Connection& board) {
             const std::uint16_t word = 0x1234;
             EXPECT_TRUE(board.target(0x50).writeI2CWords(
                 0x40, breldravo::span<const std::uint16_t>(&word, 1)));
         }},
        {"another target's bytes written",
         [](Connection& board) {
             const std::uint8_t byte = 0x77;
             EXPECT_TRUE(
                 board.target(0x50).writeI2C(0x40, breldravo::span<const std::uint8_t>(&byte, 1)));
         }},
        {"addresses set elsewhere and read through",
         [](Connection& board) {
             Dravo_SetI2CDeviceAddress(0x1B0, 0x50);
             Dravo_SetI2CDeviceAddress(BRELDRAVO_DEFAULT_HW_ADDRESS, 0x50);
             std::uint8_t byte = 0;
             EXPECT_TRUE(board.readI2C(0x40, breldravo::span<std::uint8_t>(&byte, 1)));
             // Only stores, sends nothing. The library now holds 0xB07F (the low byte of 0x1B0 is
             // 0xB0) while the board last heard of 0xA050, so neither matches the chosen target
             // 0xA003.
             Dravo_SetI2CDeviceAddress(0x1B0, 0x7F);
         }},
        {"a reopen after another target was read",
         [](Connection& board) {
             std::uint8_t byte = 0;
             EXPECT_TRUE(board.target(0x50).readI2C(0x40, breldravo::span<std::uint8_t>(&byte, 1)));
             std::optional<Connection> reopened = quietOpen();
             ASSERT_TRUE(reopened);
             // The old connection lost the board at the reopen, so the close() inside this
             // assignment does nothing and board takes over the new generation.
             board = std::move(*reopened);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        sim::reset();
        sim::addI2cTarget(kOther);
        std::optional<Connection> board = quietOpen();
        ASSERT_TRUE(board);
        // Taken before the case runs. A Target holds just two addresses and no link to the
        // connection, so it still works after the reopen.
        const breldravo::Target chosen = board->target(BRELDRAVO_DEFAULT_DEVICE_ADDRESS);
        c.run(*board);

        // The cases send different numbers of requests, so only the growth from here on is
        // compared.
        const std::size_t exchangesBefore = sim::exchanges().size();
        const std::uint8_t bytes[2] = {0x5A, 0xA5};
        ASSERT_TRUE(chosen.writeI2C(0x10, bytes));
        EXPECT_EQ(sim::i2cByte(0xA003, 0x10), 0x5A);
        EXPECT_EQ(sim::i2cByte(0xA003, 0x11), 0xA5);
        EXPECT_EQ(sim::i2cByte(kOther, 0x10), 0x00);
        EXPECT_EQ(sim::i2cByte(kOther, 0x11), 0x00);
        // One naming setup, then one request per byte.
        EXPECT_EQ(sim::exchanges().size() - exchangesBefore, 3u);
        // The library keeps the target's addresses: a plain read sees it.
        std::uint8_t back = 0;
        ASSERT_TRUE(board->readI2C(0x10, breldravo::span<std::uint8_t>(&back, 1)));
        EXPECT_EQ(back, 0x5A);
    }
}

TEST_F(CppLayer, ATargetReadsAndWritesWordsOfItsOwn) {
    sim::addI2cTarget(0xA050);
    std::optional<Connection> board = quietOpen();
    ASSERT_TRUE(board);
    const breldravo::Target other = board->target(0x50);
    EXPECT_EQ(other.hwAddress(), BRELDRAVO_DEFAULT_HW_ADDRESS);
    EXPECT_EQ(other.deviceAddress(), 0x50);
    sim::setI2cByte(0xA050, 0x20, 0x99);
    sim::setI2cWord(0xA050, 0x30, 0xBEEF);

    // Points the library at 0xB003. This is repeated before each transfer because every Target
    // call leaves its own addresses stored, which would hide a later call that failed to set them.
    Dravo_SetI2CDeviceAddress(0xB0, 3);
    std::uint8_t byte = 0;
    ASSERT_TRUE(other.readI2C(0x20, breldravo::span<std::uint8_t>(&byte, 1)));
    EXPECT_EQ(byte, 0x99);
    Dravo_SetI2CDeviceAddress(0xB0, 3);
    std::uint16_t word = 0;
    ASSERT_TRUE(other.readI2CWords(0x30, breldravo::span<std::uint16_t>(&word, 1)));
    EXPECT_EQ(word, 0xBEEF);
    Dravo_SetI2CDeviceAddress(0xB0, 3);
    const std::uint16_t written = 0x4321;
    ASSERT_TRUE(other.writeI2CWords(0x31, breldravo::span<const std::uint16_t>(&written, 1)));
    EXPECT_EQ(sim::i2cWord(0xA050, 0x31), 0x4321);
    EXPECT_EQ(sim::i2cWord(0xA003, 0x31), 0x0000);
}

TEST_F(CppLayer, ATargetWriteStopsWhenItsTargetIsNotThere) {
    std::optional<Connection> board = quietOpen();
    ASSERT_TRUE(board);
    const std::uint8_t byte = 0x42;
    // No target 0xA051: the naming setup is not acknowledged, nothing is written.
    EXPECT_FALSE(board->target(0x51).writeI2C(0x10, breldravo::span<const std::uint8_t>(&byte, 1)));
    // The failed setup is the single exchange; the && in Target::writeI2C then skips the byte
    // write, which the board would have sent to whichever device it last heard of.
    EXPECT_EQ(sim::exchanges().size(), 1u);
    EXPECT_EQ(sim::i2cByte(0xA003, 0x10), 0x00);
    // An empty run sends nothing.
    EXPECT_TRUE(board->target(3).writeI2C(0x10, breldravo::span<const std::uint8_t>()));
    EXPECT_EQ(sim::exchanges().size(), 1u);
}

}  // namespace
