// What every transfer puts on the wire: the bytes of each VendorRequest, the
// read-back length per request code and sending operation, and the order
// and number of exchanges, with a board open and every exchange succeeding.
#include <functional>

#include "exchange_expect.h"
#include "sim_test.h"

namespace {

// One row of the table. An empty exchanges list is a claim in itself: the call must send nothing.
struct RequestCase {
    const char* name;
    // May be null, as in most rows; the test body checks it first, because calling an empty
    // std::function throws.
    std::function<void()> prepare;  // before the call, after the open
    std::function<int()> call;
    // For the port and SPI reads this is the value read rather than a status, 0 here because no
    // row places anything on the board.
    int result;
    // Each entry holds the six bytes sent, then the read-back length asked for. The bytes are
    // request, reserved 0, value low, value high, index low, index high.
    std::vector<ExpectedExchange> exchanges;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in a failure instead
// of the struct's raw bytes.
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

// Arguments wider than their parameter, passed through variables so the
// cut happens at the call as it does for a host.
const int kPortAboveFfff = 0x1ABCD;
// Cut to 0xFF as an unsigned char, both as a device address and as a port value.
const int kValue1ff = 0x1FF;
// Cut to 0xCD as an unsigned char.
const int kIndexLow2cd = 0x2CD;

const unsigned char kOneByte[] = {0x55};
// All different, so a repeated or misordered item shows in the bytes sent.
const unsigned char kThreeBytes[] = {0x11, 0x22, 0x33};
// The two halves of each word differ, so swapped bytes show: 0x1234 must leave as 0x34, 0x12.
const unsigned short kTwoWords[] = {0x1234, 0xABCD};

// The setter sends nothing, so using this in prepare adds no exchange to those compared.
void setAddresses(int hw, int device) {
    Dravo_SetI2CDeviceAddress(hw, static_cast<unsigned char>(device));
}

// Unless a row sets addresses, the I2C address word is 0xA003, seen as 0x03, 0xA0: the device
// address below the low byte of the hardware address. The buffer moves pack two bytes into the
// index, register high and buffer argument low, so 0x1AB and 0x2CD give 0xABCD. An SPI read puts
// the register in bits 4-15 above a low nibble of 0xE: register 5 gives 0x005E, 0xFFF gives
// 0xFFFE, and 0x1005 loses its top bit and gives 0x005E again.
const RequestCase kRequestCases[] = {
    {"SetHwAddressAfterOpen",
     nullptr,
     [] { return Dravo_SetI2CHWAddress(); },
     0,
     {{{0x95, 0x00, 0xA0, 0x00, 0x00, 0x00}, 1}}},
    {"SetHwAddressSendsLow16BitsUnshifted",
     [] { setAddresses(0x1A0, kValue1ff); },
     [] { return Dravo_SetI2CHWAddress(); },
     0,
     {{{0x95, 0x00, 0xA0, 0x01, 0x00, 0x00}, 1}}},
    {"SetHwAddressDropsBitsAbove16",
     [] { setAddresses(0x123456A0, 3); },
     [] { return Dravo_SetI2CHWAddress(); },
     0,
     {{{0x95, 0x00, 0xA0, 0x56, 0x00, 0x00}, 1}}},

    {"WriteByte",
     nullptr,
     [] { return Dravo_WriteI2C(7, 1, kOneByte); },
     0,
     {{{0x93, 0x00, 0x55, 0xA0, 0x07, 0x00}, 1}}},
    {"WriteBytesAscendingRegisters",
     nullptr,
     [] { return Dravo_WriteI2C(0x10, 3, kThreeBytes); },
     0,
     {{{0x93, 0x00, 0x11, 0xA0, 0x10, 0x00}, 1},
      {{0x93, 0x00, 0x22, 0xA0, 0x11, 0x00}, 1},
      {{0x93, 0x00, 0x33, 0xA0, 0x12, 0x00}, 1}}},
    // Only the low byte of the hardware address travels, never the device address.
    {"WriteByteCarriesHwLowByteOnly",
     [] { setAddresses(0x1A0, 0x44); },
     [] { return Dravo_WriteI2C(7, 1, kOneByte); },
     0,
     {{{0x93, 0x00, 0x55, 0xA0, 0x07, 0x00}, 1}}},
    {"WriteBytesWrapAtFfff",
     nullptr,
     [] { return Dravo_WriteI2C(0xFFFF, 2, kThreeBytes); },
     0,
     {{{0x93, 0x00, 0x11, 0xA0, 0xFF, 0xFF}, 1}, {{0x93, 0x00, 0x22, 0xA0, 0x00, 0x00}, 1}}},
    {"WriteByteRegisterAboveFfffKeepsLow16",
     nullptr,
     [] { return Dravo_WriteI2C(0x12345, 1, kOneByte); },
     0,
     {{{0x93, 0x00, 0x55, 0xA0, 0x45, 0x23}, 1}}},
    {"WriteBytesCountZero", nullptr, [] { return Dravo_WriteI2C(0x10, 0, kThreeBytes); }, 0, {}},
    {"WriteBytesCountNegative",
     nullptr,
     [] { return Dravo_WriteI2C(0x10, -1, kThreeBytes); },
     0,
     {}},

    {"ReadBytes",
     nullptr,
     [] {
         // Left unset, since only the status and the requests are compared, not the bytes read.
         unsigned char data[2];
         return Dravo_ReadI2C(0x10, 2, data);
     },
     0,
     {{{0x92, 0x00, 0x03, 0xA0, 0x10, 0x00}, 1}, {{0x92, 0x00, 0x03, 0xA0, 0x11, 0x00}, 1}}},
    {"ReadByteAddressWordFromSetter",
     [] {
         // The low byte of 0x1A0 goes above the cut device address: 0xA0 and 0xFF give 0xA0FF.
         setAddresses(0x1A0, kValue1ff);
         // The simulated board is told of the changed address word because the test body also
         // requires the exchange to succeed.
         sim::addI2cTarget(0xA0FF);
     },
     [] {
         unsigned char data[1];
         return Dravo_ReadI2C(0x10, 1, data);
     },
     0,
     {{{0x92, 0x00, 0xFF, 0xA0, 0x10, 0x00}, 1}}},
    {"ReadBytesWrapAtFfff",
     nullptr,
     [] {
         unsigned char data[2];
         // The register is sent as 16 bits, so the one after 0xFFFF goes out as 0x0000.
         return Dravo_ReadI2C(0xFFFF, 2, data);
     },
     0,
     {{{0x92, 0x00, 0x03, 0xA0, 0xFF, 0xFF}, 1}, {{0x92, 0x00, 0x03, 0xA0, 0x00, 0x00}, 1}}},
    {"ReadBytesCountZero",
     nullptr,
     [] {
         unsigned char data[1];
         // Byte reads have no setup, so no items means no exchange at all.
         return Dravo_ReadI2C(0x10, 0, data);
     },
     0,
     {}},

    // The setup of a word write asks for nothing back; the words neither.
    {"WriteWords",
     nullptr,
     [] { return Dravo_WriteI2CWord(0x20, 2, kTwoWords); },
     0,
     {{{0x9A, 0x00, 0x03, 0xA0, 0x00, 0x00}, 0},
      {{0x99, 0x00, 0x34, 0x12, 0x20, 0x00}, 0},
      {{0x99, 0x00, 0xCD, 0xAB, 0x21, 0x00}, 0}}},
    {"WriteWordsWrapAtFfff",
     nullptr,
     [] { return Dravo_WriteI2CWord(0xFFFF, 2, kTwoWords); },
     0,
     {{{0x9A, 0x00, 0x03, 0xA0, 0x00, 0x00}, 0},
      {{0x99, 0x00, 0x34, 0x12, 0xFF, 0xFF}, 0},
      {{0x99, 0x00, 0xCD, 0xAB, 0x00, 0x00}, 0}}},
    {"WriteWordsCountZeroSendsSetupOnly",
     nullptr,
     [] { return Dravo_WriteI2CWord(0x20, 0, kTwoWords); },
     0,
     {{{0x9A, 0x00, 0x03, 0xA0, 0x00, 0x00}, 0}}},
    {"WriteWordsSetupCarriesAddressWord",
     [] {
         // Unlike a byte write, a word write does carry the device address, giving 0xA044. It
         // travels in the setup alone, because the value of each later request holds the data
         // word.
         setAddresses(0x1A0, 0x44);
         sim::addI2cTarget(0xA044);
     },
     [] { return Dravo_WriteI2CWord(0x20, 1, kTwoWords); },
     0,
     {{{0x9A, 0x00, 0x44, 0xA0, 0x00, 0x00}, 0}, {{0x99, 0x00, 0x34, 0x12, 0x20, 0x00}, 0}}},

    // The setup of a word read asks for one byte; each word for two.
    {"ReadWords",
     nullptr,
     [] {
         unsigned short words[2];
         // Two words take three exchanges. A read has no data to send, so each one repeats the
         // address word in its value.
         return Dravo_ReadI2CWord(0x20, 2, words);
     },
     0,
     {{{0x9A, 0x00, 0x03, 0xA0, 0x00, 0x00}, 1},
      {{0x98, 0x00, 0x03, 0xA0, 0x20, 0x00}, 2},
      {{0x98, 0x00, 0x03, 0xA0, 0x21, 0x00}, 2}}},
    {"ReadWordsWrapAtFfff",
     nullptr,
     [] {
         unsigned short words[2];
         // Only the register wraps; the index of the setup stays 0.
         return Dravo_ReadI2CWord(0xFFFF, 2, words);
     },
     0,
     {{{0x9A, 0x00, 0x03, 0xA0, 0x00, 0x00}, 1},
      {{0x98, 0x00, 0x03, 0xA0, 0xFF, 0xFF}, 2},
      {{0x98, 0x00, 0x03, 0xA0, 0x00, 0x00}, 2}}},
    {"ReadWordsCountNegativeSendsSetupOnly",
     nullptr,
     [] {
         unsigned short words[1];
         // A negative count behaves like zero: the setup still goes out and its success gives 0.
         return Dravo_ReadI2CWord(0x20, -1, words);
     },
     0,
     {{{0x9A, 0x00, 0x03, 0xA0, 0x00, 0x00}, 1}}},

    {"WritePortCutsPortAndValue",
     nullptr,
     [] {
         // The port 0x1ABCD arrives as 0xABCD in the index, and 0x1FF as 0xFF in the low byte of
         // the value.
         return Dravo_WritePort(static_cast<unsigned short>(kPortAboveFfff),
                                static_cast<unsigned char>(kValue1ff));
     },
     0,
     {{{0x97, 0x00, 0xFF, 0x00, 0xCD, 0xAB}, 1}}},
    {"ReadPort",
     nullptr,
     [] { return Dravo_ReadPort(0x0102); },
     0,
     {{{0x96, 0x00, 0x00, 0x00, 0x02, 0x01}, 1}}},

    {"WriteBufferWord",
     nullptr,
     [] { return Dravo_Write_Word_ToBuffer(0x0304, 0x1234); },
     0,
     {{{0xBE, 0x00, 0x34, 0x12, 0x04, 0x03}, 1}}},
    {"ReadBufferWordsWrapAtFfff",
     nullptr,
     [] {
         unsigned short words[3];
         // The value stays 0 because no I2C address takes part in a buffer read.
         return Dravo_Read_Word_FromBuffer(0xFFFF, 3, words);
     },
     0,
     {{{0xBF, 0x00, 0x00, 0x00, 0xFF, 0xFF}, 2},
      {{0xBF, 0x00, 0x00, 0x00, 0x00, 0x00}, 2},
      {{0xBF, 0x00, 0x00, 0x00, 0x01, 0x00}, 2}}},
    {"ReadBufferIndexAboveFfffKeepsLow16",
     nullptr,
     [] {
         unsigned short words[1];
         // 0x10005 loses bit 16 and is sent as index 5.
         return Dravo_Read_Word_FromBuffer(0x10005, 1, words);
     },
     0,
     {{{0xBF, 0x00, 0x00, 0x00, 0x05, 0x00}, 2}}},
    {"ReadBufferCountZero",
     nullptr,
     [] {
         unsigned short words[1];
         return Dravo_Read_Word_FromBuffer(0, 0, words);
     },
     0,
     {}},
    {"ReadBufferCountNegative",
     nullptr,
     [] {
         unsigned short words[1];
         return Dravo_Read_Word_FromBuffer(0, -5, words);
     },
     0,
     {}},

    {"WriteI2cFromBuffer",
     nullptr,
     [] { return Dravo_Write_I2C_FromBuffer(0x1AB, static_cast<unsigned char>(kIndexLow2cd)); },
     0,
     {{{0xC1, 0x00, 0x03, 0xA0, 0xCD, 0xAB}, 1}}},
    {"ReadI2cToBuffer",
     nullptr,
     [] { return Dravo_Read_I2C_ToBuffer(0x1AB, static_cast<unsigned char>(kIndexLow2cd)); },
     0,
     {{{0xC0, 0x00, 0x03, 0xA0, 0xCD, 0xAB}, 1}}},
    {"BufferMoveHwAddressAboveFfIsTheSameWord",
     [] { setAddresses(0x1A0, 3); },
     [] { return Dravo_Write_I2C_FromBuffer(0x12, 0x34); },
     0,
     {{{0xC1, 0x00, 0x03, 0xA0, 0x34, 0x12}, 1}}},

    {"WriteSpiDwordLittleEndian",
     nullptr,
     [] { return Dravo_Write_SPI_DWORD(0x12345678u); },
     0,
     {{{0xD5, 0x00, 0x78, 0x56, 0x34, 0x12}, 1}}},
    {"ReadSpiRegister5",
     nullptr,
     [] { return Dravo_Read_SPI_DWORD(5); },
     0,
     {{{0xD6, 0x00, 0x5E, 0x00, 0x00, 0x00}, 4}}},
    {"ReadSpiDropsRegisterBitsAbove11",
     nullptr,
     [] { return Dravo_Read_SPI_DWORD(0x1005); },
     0,
     {{{0xD6, 0x00, 0x5E, 0x00, 0x00, 0x00}, 4}}},
    {"ReadSpiRegisterFff",
     nullptr,
     [] { return Dravo_Read_SPI_DWORD(0xFFF); },
     0,
     {{{0xD6, 0x00, 0xFE, 0xFF, 0x00, 0x00}, 4}}},
};

class RequestBytes : public SimTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(RequestBytes, AreSentExactlyInOrder) {
    const RequestCase& c = GetParam();
    // Must come before prepare: an open resets the hardware address, so one set earlier would be
    // lost.
    openBoard();
    if (c.prepare) c.prepare();
    EXPECT_EQ(c.call(), c.result);
    expectExchanges(c.exchanges);
    // A failed exchange is recorded too, so matching bytes alone do not show that it succeeded.
    for (const sim::ExchangeRecord& e : sim::exchanges()) EXPECT_TRUE(e.succeeded);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(EveryOperation, RequestBytes, ::testing::ValuesIn(kRequestCases),
                         [](const ::testing::TestParamInfo<RequestCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
