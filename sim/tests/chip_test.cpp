// Targets that behave like chips, as a host sees them through the library:
// the results of its calls and the values it reads, for each behaviour of a
// chip description.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "sim/hook.h"
#include "sim_fixture.h"
#include "sim_test.h"

namespace {

class Chips : public SimTest {
protected:
    // Loads a description for the default target 0xa003 (and any other it
    // names) and opens the board.
    void load(const std::string& text, const std::string& image = "") {
        if (!image.empty()) {
            const ImageFile imageFile("chips-image.txt", image);
            ASSERT_TRUE(sim::loadRegisterImage(imageFile.path()));
        }
        const ImageFile description("chips.txt", text);
        ASSERT_TRUE(sim::loadChipDescription(description.path()));
        openBoard();
    }
    static int readByte(int reg) {
        unsigned char value = 0;
        return Dravo_ReadI2C(reg, 1, &value) == 0 ? value : -1;
    }
    static int writeByte(int reg, unsigned char value) { return Dravo_WriteI2C(reg, 1, &value); }
    // Names the EEPROM 0xa050 for the following calls: a byte write goes to
    // the device address the board last latched, and the word setup latches it.
    static void nameEeprom() {
        Dravo_SetI2CDeviceAddress(0xA0, 0x50);
        ASSERT_EQ(Dravo_WriteI2CWord(0, 0, nullptr), 0);
    }
    static std::vector<int> reads(int reg, int count) {
        std::vector<int> values;
        for (int i = 0; i < count; ++i) values.push_back(readByte(reg));
        return values;
    }
};

// Access: a write the chip ignores or refuses, bits that clear themselves.
TEST_F(Chips, AccessMarksShapeWhatAWriteLeavesAndAReadGives) {
    struct Case {
        const char* statement;  // on register 0x10, which starts at 0x0f
        int written;            // -1: no write
        int writeResult;
        std::vector<int> reads;  // of 0x10 afterwards
        int stored;              // what the register holds at the end
    };
    const Case cases[] = {
        {"read-only 0x10", 0xf5, 0, {0x0f}, 0x0f},
        {"read-only 0x10 bits 0xf0", 0xf5, 0, {0x05}, 0x05},
        {"read-only 0x10 nack", 0xf5, 1, {0x0f}, 0x0f},
        {"write-only 0x10 reads 0xee", 0x42, 0, {0xee, 0xee}, 0x42},
        {"write-only 0x10", -1, 0, {0x00}, 0x0f},
        {"write-1-clears 0x10 bits 0x0f", 0xf5, 0, {0xfa}, 0xfa},
        {"clear-on-read 0x10 bits 0x03", -1, 0, {0x0f, 0x0c, 0x0c}, 0x0c},
        {"self-clearing 0x10 bits 0x80", 0x81, 0, {0x01}, 0x01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        sim::reset();
        load(std::string("target 0xa003\n") + c.statement + "\n", "0010: 0f\n");
        if (c.written >= 0) {
            EXPECT_EQ(writeByte(0x10, static_cast<unsigned char>(c.written)), c.writeResult);
        }
        EXPECT_EQ(reads(0x10, static_cast<int>(c.reads.size())), c.reads);
        EXPECT_EQ(sim::i2cByte(0xA003, 0x10), c.stored);
        Dravo_CloseUsbDevice();
    }
}

// Settling: a ready bit set a number of exchanges, or a time, after the
// command that starts it.
TEST_F(Chips, AFieldSettlesAfterTheCommandThatStartsIt) {
    load(
        "target 0xa003\n"
        "settle 0x11 bits 0x01 to 1 after 3 exchanges when 0x10 bits 0x01 is 1\n"
        "settle 0x11 bits 0x02 to 1 after 0 exchanges when 0x10 is written\n");
    EXPECT_EQ(writeByte(0x10, 0x02), 0);  // bit 0 clear: no conversion
    EXPECT_EQ(reads(0x11, 5), (std::vector<int>{2, 2, 2, 2, 2}));
    EXPECT_EQ(writeByte(0x10, 0x01), 0);
    // The three exchanges after the command see the old value.
    EXPECT_EQ(reads(0x11, 5), (std::vector<int>{2, 2, 2, 3, 3}));
}

TEST_F(Chips, ANewCommandStartsTheWaitAgain) {
    load("target 0xa003\nsettle 0x11 to 0x80 after 2 exchanges when 0x10 is 1\n");
    EXPECT_EQ(writeByte(0x10, 1), 0);
    EXPECT_EQ(readByte(0x11), 0);
    EXPECT_EQ(writeByte(0x10, 1), 0);  // again, before it settled
    EXPECT_EQ(reads(0x11, 3), (std::vector<int>{0, 0, 0x80}));
}

TEST_F(Chips, TimeRunsOnTheSteppedClock) {
    sim::setClockStep(1000 * 1000);  // 1 ms an exchange
    load("target 0xa003\nsettle 0x11 to 1 after 5ms when 0x10 is 1\n");
    EXPECT_EQ(writeByte(0x10, 1), 0);
    // Written at exchange E; exchanges E+1 to E+4 come before E+5 ms.
    EXPECT_EQ(reads(0x11, 6), (std::vector<int>{0, 0, 0, 0, 1, 1}));
}

// Moving values, each read stepping once.
TEST_F(Chips, MovingValuesFollowTheirCurve) {
    struct Case {
        const char* statement;  // on register 0x20, which starts at 0x0a
        std::vector<int> reads;
    };
    const Case cases[] = {
        {"ramp 0x20 from 10 to 40 step 10 every 1 read", {10, 20, 30, 40, 10}},
        {"ramp 0x20 from 0 to 255 step 100 every 2 reads", {0, 0, 100, 100, 200, 200, 0}},
        {"sine 0x20 mid 100 amplitude 50 period 4 every 1 read", {100, 150, 100, 50, 100}},
        {"square 0x20 low 1 high 9 period 4 every 1 read", {1, 1, 9, 9, 1}},
        {"samples 0x20 7 8 9 every 1 read", {7, 8, 9, 7}},
        {"counter 0x20 bits 0x03", {0x0a, 0x0b, 0x08, 0x09, 0x0a}},  // bits 0-1 count from 2
        {"counter 0x20 step 0x80", {0x0a, 0x8a, 0x0a}},
        {"fifo 0x20 1 2 3", {1, 2, 3, 0, 0}},
        {"fifo 0x20 1 2 then 0xff", {1, 2, 0xff}},
        // A field keeps the register's other bits.
        {"ramp 0x20 bits 0xf0 from 1 to 3 every 1 read", {0x1a, 0x2a, 0x3a, 0x1a}},
        {"sine 0x20 mid 250 amplitude 50 period 4 every 1 read", {250, 255, 250, 200}},  // clipped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        sim::reset();
        load(std::string("target 0xa003\n") + c.statement + "\n", "0020: 0a\n");
        EXPECT_EQ(reads(0x20, static_cast<int>(c.reads.size())), c.reads);
        Dravo_CloseUsbDevice();
    }
}

TEST_F(Chips, NoiseStaysInItsSpreadAndRepeatsWithItsSeed) {
    std::vector<int> first;
    for (int round = 0; round < 2; ++round) {
        sim::reset();
        load("target 0xa003\nnoise 0x20 mid 100 spread 3 seed 42 every 1 read\n");
        const std::vector<int> values = reads(0x20, 200);
        for (int v : values) {
            EXPECT_GE(v, 97);
            EXPECT_LE(v, 103);
        }
        EXPECT_GT(std::set<int>(values.begin(), values.end()).size(), 3u)
            << "noise that does not move";
        if (round == 0) {
            first = values;
        } else {
            EXPECT_EQ(values, first);
        }
        Dravo_CloseUsbDevice();
    }
}

TEST_F(Chips, AValueMovingOnTheClockStepsWithTime) {
    sim::setClockStep(1000 * 1000);  // 1 ms an exchange
    load("target 0xa003\nramp 0x20 from 0 to 255 every 10ms\n");
    // The open makes no exchange: read k is exchange k, at k ms.
    EXPECT_EQ(reads(0x20, 21),
              (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2}));
}

TEST_F(Chips, WordRegistersBehaveInTheirOwnSpace) {
    load(
        "target 0xa003\nread-only word 0x10\nramp word 0x20 bits 0x0ff0 from 0 to 2 every 1 read\n",
        "I2C target 0xa003: word registers 0x0000 to 0xffff\n0010: 1234 0000 0000 0000 0000 0000 "
        "0000 0000\n");
    const unsigned short word = 0xbeef;
    EXPECT_EQ(Dravo_WriteI2CWord(0x10, 1, &word), 0);
    unsigned short read[3] = {};
    EXPECT_EQ(Dravo_ReadI2CWord(0x10, 1, read), 0);
    EXPECT_EQ(read[0], 0x1234);
    EXPECT_EQ(writeByte(0x10, 0x77), 0);  // the byte register of the same number is free
    EXPECT_EQ(readByte(0x10), 0x77);
    for (unsigned short expected : {0x0000, 0x0010, 0x0020}) {
        EXPECT_EQ(Dravo_ReadI2CWord(0x20, 1, read), 0);
        EXPECT_EQ(read[0], expected);
    }
}

// EEPROMs: busy for their write cycle, then the data read back; addresses
// wrap at the end, page writes within their page.
TEST_F(Chips, AnEepromAnswersNothingDuringItsWriteCycle) {
    load("target 0xa050\neeprom size 256 page 16 write-cycle 3 exchanges\n");
    nameEeprom();
    EXPECT_EQ(writeByte(0x05, 0x42), 0);
    EXPECT_EQ(writeByte(0x06, 0x43), 1) << "a write during the cycle is not acknowledged";
    EXPECT_EQ(reads(0x05, 3), (std::vector<int>{-1, -1, 0x42}));
    EXPECT_EQ(writeByte(0x106, 0x43), 0);  // wraps to 0x06
    EXPECT_EQ(reads(0x06, 4), (std::vector<int>{-1, -1, -1, 0x43}));
    EXPECT_EQ(sim::i2cByte(0xA050, 0x106), 0) << "nothing lands past the end";
}

TEST_F(Chips, AnEepromWriteCycleOnTheSteppedClock) {
    sim::setClockStep(1000 * 1000);
    load("target 0xa050\neeprom size 256 page 16 write-cycle 5ms\n");
    nameEeprom();
    EXPECT_EQ(writeByte(0x00, 0x99), 0);
    EXPECT_EQ(reads(0x00, 5), (std::vector<int>{-1, -1, -1, -1, 0x99}));
}

TEST_F(Chips, AnEepromPageWriteWrapsWithinItsPage) {
    load("target 0xa050\neeprom size 256 page 16 write-cycle 1 exchanges\n");
    nameEeprom();
    for (unsigned short k = 0; k < 4; ++k) ASSERT_EQ(Dravo_Write_Word_ToBuffer(k, 0xa0 + k), 0);
    ASSERT_EQ(Dravo_Write_I2C_FromBuffer(0x0e, 4), 0);  // 4 bytes from 0x0e
    EXPECT_EQ(readByte(0), -1) << "one write cycle for the whole move";
    EXPECT_EQ((std::vector<int>{readByte(0x0e), readByte(0x0f), readByte(0x00), readByte(0x01)}),
              (std::vector<int>{0xa0, 0xa1, 0xa2, 0xa3}));
    EXPECT_EQ(readByte(0x10), 0) << "the next page is untouched";
}

// A host's hook: its own logic on reads and writes.
struct HookLog {
    std::vector<std::string> calls;
};
int hook(void* context, int access, unsigned reg, unsigned value) {
    auto* log = static_cast<HookLog*>(context);
    log->calls.push_back(std::to_string(access) + ":" + std::to_string(reg) + "=" +
                         std::to_string(value));
    if (reg == 0x30) return BRELDRAVO_SIM_HOOK_NACK;
    if (access == BRELDRAVO_SIM_BYTE_READ && reg == 0x31) return 0x5a;
    if (access == BRELDRAVO_SIM_BYTE_WRITE && reg == 0x32) return static_cast<int>(value) + 1;
    return BRELDRAVO_SIM_HOOK_KEEP;
}

TEST_F(Chips, AHookSeesEveryAccessAndMayChangeOrRefuseIt) {
    openBoard();
    HookLog log;
    EXPECT_EQ(BrelDravoSim_SetTargetHook(0xA003, hook, &log), 0);
    EXPECT_EQ(BrelDravoSim_SetTargetHook(0xA077, hook, &log), 1) << "no such target";
    EXPECT_EQ(writeByte(0x30, 1), 1);
    EXPECT_EQ(readByte(0x30), -1);
    EXPECT_EQ(readByte(0x31), 0x5a);
    EXPECT_EQ(writeByte(0x32, 0x10), 0);
    EXPECT_EQ(readByte(0x32), 0x11);
    EXPECT_EQ(log.calls,
              (std::vector<std::string>{"1:48=1", "0:48=0", "0:49=0", "1:50=16", "0:50=17"}));
    EXPECT_EQ(BrelDravoSim_SetTargetHook(0xA003, nullptr, nullptr), 0);
    EXPECT_EQ(readByte(0x31), 0) << "the hook removed";
}

}  // namespace
