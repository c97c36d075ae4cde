// i2ctransfer: i2c-tools' messages, sent as the register read or write of
// the board that they are (i2ctransfer_messages.h), on the chip they name.
#include "base/interrupt.h"
#include "board/register_io.h"
#include "commands/i2ctools.h"
#include "commands/i2ctransfer_messages.h"
#include "map/map_guard.h"

namespace dravo {

namespace {

// Holds the line in two forms: the messages as typed, which the printed lines are made from, and
// the register access worked out from them, which is what gets sent. The two must describe the
// same transfer.
struct TransferPlan {
    std::vector<I2cMessage> messages;
    RegisterTransfer transfer;
    bool verbose;
};

// A message's line as i2ctransfer prints it: its bytes, and with -v its
// header first ("msg 1: addr 0x50, read, len 8, buf 0x45 ...").
std::string messageLine(std::size_t index, const I2cMessage& message,
                        const std::vector<std::uint8_t>& bytes, bool verbose) {
    std::string line;
    // The length is the one the message asked for, so after a read that stopped early it can
    // exceed the number of bytes shown. With no bytes at all the line ends after the length,
    // without ", buf".
    if (verbose)
        line = "msg " + std::to_string(index) + ": addr " + hex(message.address, 2) + ", " +
               (message.read ? "read" : "write") + ", len " + std::to_string(message.length) +
               (bytes.empty() ? "" : ", buf ");
    for (std::size_t i = 0; i < bytes.size(); ++i)
        line += (i == 0 ? "" : " ") + valueHex(bytes[i], false);
    return line;
}

// Carries out a write of the register address followed by a read, as one run of byte registers.
// The first message is used only for its -v line; the second one labels the bytes that came back.
ExitCode runRead(Context& ctx, const TransferPlan& plan) {
    const RegisterTransfer& transfer = plan.transfer;
    const RegisterRun run =
        readRegisters(ctx.board(), transfer.first, transfer.count, false, AtFailure::kStop);
    std::vector<std::uint8_t> bytes;
    // Entries without a value are skipped, so bytes.size() is the number of registers read, as the
    // messages below state it.
    for (const std::optional<std::uint16_t>& value : run.values)
        if (value) bytes.push_back(static_cast<std::uint8_t>(*value));
    Report report = chipReport(ctx, transfer.first, false);
    report.set("values", bytes);
    const I2cMessage& address = plan.messages.front();
    // The address message prints only with -v, since without it i2ctransfer shows the bytes of
    // read messages alone.
    if (plan.verbose) report.line(messageLine(0, address, address.data, true));
    // What was read before a failure is printed too, as get does.
    if (!bytes.empty() || plan.verbose)
        report.line(messageLine(1, plan.messages.back(), bytes, plan.verbose));
    // As in i2cget's block read, a failed register is reported ahead of an interruption.
    if (!run.failed.empty())
        return ctx.failWith(
            report, kBoardFailure,
            readFailed(ctx, run.failed.front(), false) + before(bytes.size(), "register", "read"),
            ctx.targetHint());
    if (run.interrupted)
        return ctx.failWith(report, interruptedExit(),
                            "interrupted after " + std::to_string(bytes.size()) + " of " +
                                std::to_string(transfer.count) + " registers");
    ctx.out.result(report);
    return kSuccess;
}

// Writes the data bytes to consecutive byte registers, one board write each, and stops at the
// first failure or interruption. Registers written before that keep their new values, and the
// report lists them.
ExitCode runWrite(Context& ctx, const TransferPlan& plan) {
    const RegisterTransfer& transfer = plan.transfer;
    Report report = chipReport(ctx, transfer.first, false);
    std::vector<std::uint8_t> written;
    // Takes the exit code and the hint as arguments because an interruption and a board failure
    // differ in both; the list of written values is common to them.
    const auto stopped = [&](ExitCode code, const std::string& message, const std::string& hint) {
        report.set("values", written).set("written", written.size());
        return ctx.failWith(report, code, message, hint);
    };
    for (std::size_t i = 0; i < transfer.values.size(); ++i) {
        // Asked before each write, so i is exactly the number of registers already written.
        if (interruptRequested())
            return stopped(interruptedExit(),
                           "interrupted after writing " + std::to_string(i) + " of " +
                               std::to_string(transfer.values.size()) + " registers",
                           "");
        const auto reg = static_cast<std::uint16_t>(transfer.first + i);
        const std::uint8_t value = transfer.values[i];
        const std::string failure = writeRunRegister(ctx, reg, false, value, i, false);
        if (!failure.empty()) return stopped(kBoardFailure, failure, ctx.targetHint());
        written.push_back(value);
    }
    report.set("values", written);
    const I2cMessage& message = plan.messages.front();
    // Shows the message as typed, with the register address at the front of its data, whereas the
    // report's values hold only what went into the registers.
    if (plan.verbose) report.line(messageLine(0, message, message.data, true));
    ctx.out.result(report);
    return kSuccess;
}

// Turns the words into messages and the messages into one register access, and refuses what the
// board cannot do before the action is made. The chip comes from the messages, not from a word of
// its own as in the other commands.
Action parseI2cTransfer(Words& words) {
    refuseUnservedOptions(words);
    const bool force = takeI2cToolsFlags(words);
    words.takeFlag("-a", nullptr);
    const bool verbose = words.takeFlag("-v", nullptr);
    words.rejectOtherFlags();
    // DESC and DATA words may go on without limit here; parseI2cMessages decides where each
    // message ends.
    words.expect({"I2CBUS", "DESC"}, SIZE_MAX);
    checkBus(words.at(0));
    std::vector<std::string> messageWords;
    // Starts at 1 to leave out I2CBUS, which is not part of any message.
    for (std::size_t i = 1; i < words.count(); ++i) messageWords.push_back(words.at(i));
    // The transfer starts empty and is filled on the next line, because it is worked out from the
    // messages already stored in the plan.
    TransferPlan plan{parseI2cMessages(messageWords), {}, verbose};
    plan.transfer = registerTransfer(plan.messages);
    const RegisterTransfer& transfer = plan.transfer;
    // Checks the whole run of byte registers at once, for reading or for writing, so a refused
    // register stops the command before the first one is touched.
    guardRegisters(mapOfChip(words, transfer.chip), transfer.first, transfer.count, false,
                   transfer.read ? Use::kRead : Use::kWrite, force);
    // The copy of the plan inside the action keeps the messages and values alive until it runs;
    // the references in the inner lambda last only for the onChip call.
    return [plan](Context& ctx) {
        return onChip(ctx, plan.transfer.chip, [&] {
            return plan.transfer.read ? runRead(ctx, plan) : runWrite(ctx, plan);
        });
    };
}

}  // namespace

// In the help's example, w17 has 17 bytes: 0x42 is the register, and "0xff-" fills the other 16
// with 0xff down to 0xf0, which go to registers 0x42 to 0x51.
std::vector<CommandSpec> i2cTransferCommands() {
    return {
        {"i2ctransfer",
         "i2ctransfer [-f] [-y] [-v] [-a] I2CBUS DESC [DATA]...",
         {kI2cToolsForce, kI2cToolsYes, flagOption("-v", nullptr), flagOption("-a", nullptr),
          kI2cToolsFunctionality, kI2cToolsBusList},
         {{"I2CBUS"}, {"DESC"}, {"DATA"}},
         "read or write registers with i2ctransfer's messages",
         "Sends i2ctransfer's messages where they are a register access, and prints\n"
         "what i2ctransfer prints: each read message's bytes on a line (0x45 0x45 ...).\n"
         "A write of a register address and a read from the same target is a read of\n"
         "byte registers: w1@0x50 0x64 r8 reads 8 from 0x64, and two address bytes\n"
         "(high byte first) name a 16-bit register: w2@0x50 0x01 0x00 r4 reads from\n"
         "0x0100. A write alone is the register address (one byte) and the data for\n"
         "the registers from there on, each byte write led by a word setup that names\n"
         "the chip, as for 'dravo set'. A 16-bit register is written with i2cset\n"
         "(DATA-ADDRESS up to 0xffff, mode i). Other messages (a read with no address\n"
         "first, a write of the address alone, several targets, 10-bit addresses, more\n"
         "than two messages) are refused with the reason, since the board has no raw\n"
         "transfer. The arguments are i2ctransfer's: any I2CBUS number means the board\n"
         "(dravo drives one), and the address of the messages is dravo's device\n"
         "address behind the current hardware address (for this command only). Never\n"
         "asks to confirm (-y and -a are accepted and change nothing); -f writes a\n"
         "register the chip's map marks read-only, or reads one it marks write-only.\n"
         "A failed read or write is exit 1; the bytes read before it are printed.\n"
         "\n"
         "  -v      print every message as i2ctransfer -v does: \"msg 0: addr 0x50,\n"
         "          write, len 1, buf 0x64\"\n"
         "  I2CBUS  any bus number (the board)\n"
         "  DESC    a message: {r|w}LENGTH[@address], r to read, w to write LENGTH\n"
         "          bytes (0 to 65535) at the 7-bit address; the first message names\n"
         "          it, the next keeps it\n"
         "  DATA    a write's bytes, 0 to 0xff; the last one given may end in = (the\n"
         "          same to the end of the message), + (increasing) or - (decreasing)\n"
         "\n"
         "example: dravo i2ctransfer -y 1 w17@0x50 0x42 0xff-\n",
         parseI2cTransfer,
         kNeedsBoard},
    };
}

}  // namespace dravo
