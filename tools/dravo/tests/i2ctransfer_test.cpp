// dravo i2ctransfer as typed at a Linux bench: what it prints, the register
// requests its messages become on the board, its failures, and every line
// it refuses, with the reason and nothing sent.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tool_process.h"

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Chip 0x50 holds its register number in 0x60 to 0x6f, 0x10 to 0x1f in
// 0x10 to 0x1f and a1 to a4 in 0x0100 to 0x0103; the default target 0xa003
// is there too.
const char kTransferImage[] =
    "I2C target 0xa050 (hardware address 0xa0, device address 0x50): byte registers 0x0010 to "
    "0x001f\n"
    "0010: 10 11 12 13 14 15 16 17 18 19 1a 1b 1c 1d 1e 1f\n"
    "I2C target 0xa050 (hardware address 0xa0, device address 0x50): byte registers 0x0060 to "
    "0x006f\n"
    "0060: 60 61 62 63 64 65 66 67 68 69 6a 6b 6c 6d 6e 6f\n"
    "I2C target 0xa050 (hardware address 0xa0, device address 0x50): byte registers 0x0100 to "
    "0x0103\n"
    "0100: a1 a2 a3 a4\n"
    "I2C target 0xa003 (hardware address 0xa0, device address 0x03): byte registers 0x0000 to "
    "0x0000\n"
    "0000: 07\n";

// Formats the trace line expected for one byte read. The chip fills the low byte of value and the
// register fills index, so chip 0x50, register 0x64 holding 0x64 gives value=0xa050 index=0x0064
// and ends in [64]. Whole strings are compared, so spacing and digit counts matter.
std::string readByte(unsigned chip, unsigned reg, unsigned value) {
    char text[96];
    std::snprintf(text, sizeof text,
                  "VR_I2C_READ_BYTE value=0xa0%02x index=0x%04x read-back=1 -> ok [%02x]", chip,
                  reg, value);
    return text;
}

// Reads of registers first to first + count - 1, each holding value(reg).
std::vector<std::string> reads(unsigned chip, unsigned first, unsigned count,
                               unsigned (*value)(unsigned)) {
    std::vector<std::string> exchanges;
    // One exchange per register, in ascending order: eight registers from 0x64 make eight lines,
    // 0x64 to 0x6b. A count of 0 gives an empty list.
    for (unsigned reg = first; reg < first + count; ++reg)
        exchanges.push_back(readByte(chip, reg, value(reg)));
    return exchanges;
}

// Matches the image rows at 0x0010 and 0x0060, where a register holds the low byte of its own
// number.
unsigned itsNumber(unsigned reg) { return reg & 0xFF; }
// Matches the image row at 0x0100: 0x100 gives 0xa1 and 0x103 gives 0xa4. It fits those four
// registers only; below 0x100 the unsigned subtraction wraps.
unsigned fromA1(unsigned reg) { return 0xa1 + (reg - 0x100); }

// A byte write names no device: the word setup of its chip leads it.
std::string setup(unsigned chip) {
    char text[80];
    std::snprintf(text, sizeof text,
                  "VR_I2C_WORD_SETUP value=0xa0%02x index=0x0000 read-back=0 -> ok []", chip);
    return text;
}

// A run of byte writes from first on, led by its setup.
std::vector<std::string> writes(unsigned chip, unsigned first,
                                const std::vector<unsigned>& values) {
    // The setup stands once at the head, so n values make n + 1 exchanges, and the second data
    // byte is exchange 3 counting from 1. The failure cases below depend on that count.
    std::vector<std::string> exchanges = {setup(chip)};
    for (size_t i = 0; i < values.size(); ++i) {
        char text[96];
        // Unlike in a read, the low byte of value is the data here, not the chip: 0xff for
        // register 0x42 gives value=0xa0ff index=0x0042. The index takes %zx because i is a
        // size_t.
        std::snprintf(text, sizeof text,
                      "VR_I2C_WRITE_BYTE value=0xa0%02x index=0x%04zx read-back=1 -> ok [00]",
                      values[i], first + i);
        exchanges.push_back(text);
    }
    return exchanges;
}

// One accepted command line with everything it must cause: the exact standard output and the full,
// ordered list of exchanges.
struct TransferCase {
    std::vector<std::string> args;  // after "i2ctransfer"
    std::string out;
    std::vector<std::string> exchanges;
};

// GoogleTest finds this overload through the namespace of TransferCase and uses it to show the
// parameter; without it a failing case would be shown as raw bytes.
void PrintTo(const TransferCase& c, std::ostream* os) {
    for (const std::string& arg : c.args) *os << arg << ' ';
}

class I2cTransfer : public ::testing::TestWithParam<TransferCase> {};

// Each case writes its own image file and makes its own run, so the register writes of one case
// cannot show up in another.
TEST_P(I2cTransfer, PrintsWhatI2cTransferPrintsAndSendsTheRegisterRequests) {
    ScratchDir dir;
    const TransferCase& c = GetParam();
    std::vector<std::string> args = {"-q", "i2ctransfer"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // The environment variable points the simulator at the image file, so dir has to outlive this
    // run. The last argument is the tool's input text, empty here because the command is given in
    // args.
    const ToolRun run =
        runTool({args, {{"BRELDRAVO_SIM_IMAGE", dir.write("image", kTransferImage)}}, ""});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    // ElementsAreArray checks number and order as well, so an additional exchange or a setup in
    // the wrong place fails the case.
    EXPECT_THAT(run.exchanges, ElementsAreArray(c.exchanges));
}

// The length in a w message counts the register bytes too: w17 with one register byte leaves 16
// data bytes, 0xff down to 0xf0. A DATA with a suffix fills what is left of the message, so w5
// with 0x20, 1 and 0x5a= writes 0x01 and then 0x5a three times. In a write alone only the first
// byte is the register, while w2 before a read gives both its bytes to the address.
INSTANTIATE_TEST_SUITE_P(
    Dravo, I2cTransfer,
    ::testing::Values(
        // One address byte, then the read: byte registers from there.
        TransferCase{{"-y", "1", "w1@0x50", "0x64", "r8"},
                     "0x64 0x65 0x66 0x67 0x68 0x69 0x6a 0x6b\n",
                     reads(0x50, 0x64, 8, itsNumber)},
        // Two: a 16-bit register, high byte first.
        TransferCase{
            {"-y", "1", "w2@0x50", "0x00", "0x10", "r16"},
            "0x10 0x11 0x12 0x13 0x14 0x15 0x16 0x17 0x18 0x19 0x1a 0x1b 0x1c 0x1d 0x1e 0x1f\n",
            reads(0x50, 0x10, 16, itsNumber)},
        TransferCase{{"-y", "1", "w2@0x50", "0x01", "0x00", "r4@0x50"},
                     "0xa1 0xa2 0xa3 0xa4\n",
                     reads(0x50, 0x100, 4, fromA1)},
        // -v: every message, with its header.
        TransferCase{{"-y", "-v", "1", "w1@0x50", "0x6e", "r2"},
                     "msg 0: addr 0x50, write, len 1, buf 0x6e\n"
                     "msg 1: addr 0x50, read, len 2, buf 0x6e 0x6f\n",
                     reads(0x50, 0x6e, 2, itsNumber)},
        // The default chip, named in decimal, with bundled flags.
        TransferCase{{"-fya", "0", "w1@3", "0", "r1"}, "0x07\n", {readByte(0x03, 0, 0x07)}},
        // A write alone: the register, then the data; the fills wrap at a byte.
        TransferCase{{"-y", "1", "w17@0x50", "0x42", "0xff-"},
                     "",
                     writes(0x50, 0x42,
                            {0xff, 0xfe, 0xfd, 0xfc, 0xfb, 0xfa, 0xf9, 0xf8, 0xf7, 0xf6, 0xf5, 0xf4,
                             0xf3, 0xf2, 0xf1, 0xf0})},
        TransferCase{
            {"-y", "1", "w4@0x50", "0x20", "0xfe+"}, "", writes(0x50, 0x20, {0xfe, 0xff, 0x00})},
        TransferCase{{"-y", "1", "w5@0x50", "0x20", "1", "0x5a="},
                     "",
                     writes(0x50, 0x20, {0x01, 0x5a, 0x5a, 0x5a})},
        TransferCase{{"-y", "-v", "1", "w3@0x50", "0x30", "1", "2"},
                     "msg 0: addr 0x50, write, len 3, buf 0x30 0x01 0x02\n",
                     writes(0x50, 0x30, {0x01, 0x02})}));

// What the writes put in the registers reads back in the same session.
TEST(I2cTransferSession, AWrittenRunReadsBack) {
    ScratchDir dir;
    // All three lines go to one run, because the read has to meet the registers as the write left
    // them. w5 is register 0x64 plus four data bytes, 0x10 to 0x13; the six bytes read from 0x63
    // therefore also show the untouched 0x63 and 0x68 on either side.
    const ToolRun run = runTool({{"-q", "run"},
                                 {{"BRELDRAVO_SIM_IMAGE", dir.write("image", kTransferImage)}},
                                 "i2ctransfer -y 1 w5@0x50 0x64 0x10+\n"
                                 "i2ctransfer -y 1 w1@0x50 0x63 r6\n"
                                 "get 0x00\n"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The session's target (0x03) is back for the line after them.
    EXPECT_EQ(run.out, "0x63 0x10 0x11 0x12 0x13 0x68\n0x07\n");
}

TEST(I2cTransferJson, OneObjectWithTheValues) {
    ScratchDir dir;
    const std::string image = dir.write("image", kTransferImage);
    // Each pair is a message with the values expected in its JSON. For the write these are the
    // data bytes alone: w3 with 0x60, 9 and 8 reports register 0x60 and values [9, 8].
    for (const auto& [args, values] :
         std::vector<std::pair<std::vector<std::string>, nlohmann::json>>{
             {{"w1@0x50", "0x60", "r3"}, {0x60, 0x61, 0x62}},
             {{"w3@0x50", "0x60", "9", "8"}, {9, 8}}}) {
        std::vector<std::string> line = {"--json", "-q", "i2ctransfer", "-y", "1"};
        line.insert(line.end(), args.begin(), args.end());
        const ToolRun run = runTool({line, {{"BRELDRAVO_SIM_IMAGE", image}}, ""});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const std::vector<std::string> lines = linesOf(run.out);
        ASSERT_FALSE(lines.empty());
        // The command's result is the last line; with --json other objects, such as one for the
        // open, can come before it.
        const nlohmann::json result = nlohmann::json::parse(lines.back());
        EXPECT_EQ(result["command"], "i2ctransfer");
        EXPECT_EQ(result["ok"], true);
        EXPECT_EQ(result["address_word"], 0xa050);
        EXPECT_EQ(result["register"], 0x60);
        EXPECT_EQ(result["values"], values);
    }
}

// A failed exchange: exit 1 naming it, the bytes read before it printed.
TEST(I2cTransferFailure, NamesTheFailedRegisterAndKeepsWhatWasRead) {
    ScratchDir dir;
    const std::string image = dir.write("image", kTransferImage);
    struct Failing {
        std::vector<std::string> args;
        // The number, counted from 1, of the exchange the simulator makes fail; empty leaves the
        // variable unset.
        std::string failExchange;
        std::string out;
        std::string err;
    };
    // The position of the failing exchange decides what each case hits. In a read of 0x60 to 0x67,
    // exchange 3 is register 0x62, so two values are printed. In a write, exchange 1 is the setup
    // and exchange 3 the second data byte, so 0xfe to 0x0043 fails with one register already
    // written.
    const std::vector<Failing> cases = {
        {{"w1@0x50", "0x60", "r8"},
         "3",
         "0x60 0x61\n",
         "dravo i2ctransfer: Dravo_ReadI2C failed reading byte register 0x0062 of I2C target "
         "0xa050 (the 2 registers before it were read)\n"},
        {{"-v", "w1@0x50", "0x60", "r8"},
         "1",
         "msg 0: addr 0x50, write, len 1, buf 0x60\nmsg 1: addr 0x50, read, len 8\n",
         "dravo i2ctransfer: Dravo_ReadI2C failed reading byte register 0x0060 of I2C target "
         "0xa050\n"},
        {{"w3@0x50", "0x42", "0xff-"},
         "1",
         "",
         "dravo i2ctransfer: Dravo_WriteI2CWord (the word setup that names the target) or "
         "Dravo_WriteI2C failed writing 0xff to byte register 0x0042 of I2C target 0xa050; "
         "nothing written\n"},
        {{"w3@0x50", "0x42", "0xff-"},
         "3",
         "",
         "dravo i2ctransfer: Dravo_WriteI2C failed writing 0xfe to byte register 0x0043 of I2C "
         "target 0xa050 (the register before it was written)\n"},
        // No chip at 0x51.
        {{"w1@0x51", "0", "r1"},
         "",
         "",
         "dravo i2ctransfer: Dravo_ReadI2C failed reading byte register 0x0000 of I2C target "
         "0xa051\n"},
    };
    for (const Failing& c : cases) {
        // The bus comes before the case's own words, so the case with -v also shows that an option
        // is accepted after I2CBUS.
        std::vector<std::string> args = {"-q", "i2ctransfer", "-y", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::map<std::string, std::string> env = {{"BRELDRAVO_SIM_IMAGE", image}};
        if (!c.failExchange.empty()) env["BRELDRAVO_SIM_FAIL_EXCHANGE"] = c.failExchange;
        const ToolRun run = runTool({args, env, ""});
        EXPECT_EQ(run.exitCode, 1) << c.err;
        EXPECT_EQ(run.out, c.out) << c.err;
        // The hint is matched only up to 0x5, so the same prefix serves the cases for chips 0x50
        // and 0x51.
        EXPECT_THAT(run.err, StartsWith(c.err + "hint: check that an I2C target answers at device "
                                                "address 0x5"))
            << run.err;
    }
}

// Each line the board cannot send: exit 2, the reason, the usage, and no
// exchange (nor an open) at all.
TEST(I2cTransferRefusals, SayWhyAndSendNothing) {
    struct Refused {
        std::vector<std::string> args;  // after "i2ctransfer"
        std::string message;
    };
    // Several cases sit past a limit: 0x150 does not fit in 7 bits, 0x100 does not fit in a byte,
    // and w3 before a read is one byte longer than the 16-bit register address of the accepted
    // cases.
    const std::vector<Refused> cases = {
        {{}, "missing I2CBUS"},
        {{"-y", "1"}, "missing DESC"},
        {{"-y", "x", "w1@0x50", "0", "r1"}, "I2CBUS is not a number"},
        {{"-x", "1", "w1@0x50", "0", "r1"}, "unknown option -x"},
        {{"-y", "1", "r8@0x50"},
         "a read with no register address written first (r8@0x50) is not available: the board "
         "reads a register by its address; write it first, as in w1@0x50 0x10 r8"},
        {{"-y", "1", "w1@0x50", "0x10"},
         "a write of the register address alone (w1@0x50, no read after it) is not available: "
         "the board writes a register with its data, or reads after the address"},
        {{"-y", "1", "w1@0x50", "0", "r2@0x51"},
         "messages to several targets (0x50 and 0x51) are not available: the board's register "
         "requests address one target"},
        {{"-y", "1", "w1@0x150", "0", "r2"},
         "the 10-bit address 0x150 (w1@0x150) is not available: the board sends 7-bit device "
         "addresses"},
        {{"-y", "1", "w1@0x50", "0", "r1", "r1"},
         "3 messages in one transfer are not available: the board's register requests serve a "
         "write (register address, then data) or a write of the register address followed by a "
         "read"},
        {{"-y", "1", "w3@0x50", "0", "1", "2", "r1"},
         "a write of 3 bytes before a read (w3@0x50) is not available"},
        {{"-y", "1", "w0@0x50"}, "a write of no bytes (w0@0x50) is not available"},
        {{"-y", "1", "w2@0x50", "0x42", "0x10p"},
         "DATA '0x10p' of w2@0x50: dravo does not make i2ctransfer's pseudo-random bytes (p); "
         "give the bytes, or fill with = (the same), + (increasing) or - (decreasing)"},
        {{"-y", "1", "w3@0x50", "0x42"}, "incomplete message w3@0x50: 1 of its 3 bytes given"},
        {{"-y", "1", "w1", "0", "r1"}, "missing address in 'w1'"},
        {{"-y", "1", "q1@0x50"}, "invalid message description 'q1@0x50'"},
        {{"-y", "1", "w1@0x50", "0x100", "r1"}, "DATA out of range: 0x100"},
    };
    for (const Refused& c : cases) {
        std::vector<std::string> args = {"-q", "i2ctransfer"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ToolRun run = runTool({args, {}, ""});
        EXPECT_EQ(run.exitCode, 2) << c.message;
        EXPECT_THAT(run.err, StartsWith("dravo i2ctransfer: " + c.message)) << run.err;
        // The leading newline requires the usage to start on a line of its own after the reason.
        EXPECT_THAT(run.err, HasSubstr("\nusage: dravo i2ctransfer [-f] [-y] [-v] [-a] I2CBUS "
                                       "DESC [DATA]...\n"))
            << c.message;
        EXPECT_EQ(run.out, "") << c.message;
        EXPECT_TRUE(run.sentNothing()) << c.message;
    }
}

// Help is a success, not a refusal: exit 0, the text on standard output, and still no board
// opened.
TEST(I2cTransferHelp, SaysAnyBusMeansTheBoard) {
    const ToolRun run = runTool({{"i2ctransfer", "--help"}, {}, ""});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_THAT(run.out, HasSubstr("any I2CBUS number means the board"));
    EXPECT_TRUE(run.sentNothing());
}

}  // namespace
