// The C++ layer of BrelDravo.hpp on the simulated board: the connection's
// life, spans as runs, and the results that carry more than 0 or 1.
#include <array>
#include <climits>
#include <vector>

#include "BrelDravo.hpp"
#include "sim_test.h"

using breldravo::Connection;

namespace {

class CppLayer : public SimTest {
protected:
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

TEST_F(CppLayer, ALaterOpenTakesTheBoardOverAndTheOlderOneNoLongerClosesIt) {
    std::optional<Connection> first = quietOpen();
    std::optional<Connection> second = quietOpen();  // the library closed the first handle
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->holdsBoard());
    EXPECT_TRUE(second->holdsBoard());
    first.reset();
    EXPECT_EQ(sim::openHandleCount(), 1u);
    second.reset();
    EXPECT_EQ(sim::openHandleCount(), 0u);
    EXPECT_EQ(sim::closeHandleCalls(), 2u);
}

TEST_F(CppLayer, AMovedConnectionClosesOnce) {
    std::optional<Connection> opened = quietOpen();
    ASSERT_TRUE(opened);
    Connection moved = std::move(*opened);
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
    EXPECT_EQ(sim::i2cByte(0xA003, 1), 0x33);

    const std::uint16_t words[2] = {0x1234, 0xBEEF};
    ASSERT_TRUE(board->writeI2CWords(0x20, words));
    std::uint16_t wordsBack[2] = {};
    ASSERT_TRUE(board->readI2CWords(0x20, breldravo::span<std::uint16_t>(wordsBack, 2)));
    EXPECT_EQ(wordsBack[1], 0xBEEF);
    EXPECT_EQ(sim::exchanges().size(), 3u + 3u + 3u + 3u);
}

TEST_F(CppLayer, ARunTooLongForTheLibraryIsRefusedUnsent) {
    std::optional<Connection> board = quietOpen();
    ASSERT_TRUE(board);
    std::uint8_t one = 0;
    // Only the count is looked at; nothing is read or written.
    const breldravo::span<std::uint8_t> huge(&one, static_cast<std::size_t>(INT_MAX) + 1);
    EXPECT_FALSE(board->readI2C(0, huge));
    EXPECT_FALSE(board->writeI2C(0, huge));
    EXPECT_TRUE(sim::exchanges().empty());
}

TEST_F(CppLayer, APortReadFailureIsEmptyAndAnSpiOneIsAmbiguous) {
    std::optional<Connection> board = quietOpen();
    ASSERT_TRUE(board);
    sim::setPort(7, 0xFF);
    EXPECT_EQ(board->readPort(7), std::optional<std::uint8_t>(0xFF));
    sim::failExchange(2);
    EXPECT_EQ(board->readPort(7), std::nullopt);

    sim::setSpiRegister(5, 1);
    const breldravo::SpiReading one = board->readSpi(5);
    EXPECT_EQ(one.value, 1u);
    EXPECT_TRUE(one.ambiguous());
    sim::setSpiRegister(5, 0x80000000u);
    const breldravo::SpiReading high = board->readSpi(5);
    EXPECT_EQ(high.value, 0x80000000u);
    EXPECT_FALSE(high.ambiguous());
}

}  // namespace
