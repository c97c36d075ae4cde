// buffer get/set/to-i2c/from-i2c: the word buffer the board's firmware keeps,
// and the board's moves between it and the I2C target.
#include "cli/command.h"
#include "map/map_guard.h"

namespace dravo {

namespace {

const Field kIndexField{"INDEX", 0, 0xFFFF, true};
const Field kWordField{"WORD", 0, 0xFFFF, true};
// A move covers up to 256 byte registers from one of the first 256 on.
const Field kMoveRegister{"REG", 0, 0xFF, true};
const Field kMoveCount{"COUNT", 1, 256, false};

// Checks the words now and returns the board work as an action. The action captures by value
// because it runs after this function's locals are gone.
Action parseBufferGet(Words& words) {
    words.rejectOtherFlags();
    words.expect({"INDEX"}, 2);
    const std::uint64_t first = parseNumber(kIndexField, words.at(0));
    // COUNT is optional and stands for 1 when absent. parseCount limits it by INDEX, so the run
    // ends at 0xffff at the latest: from 0xfffe on, COUNT can be 1 or 2.
    const std::uint64_t count = words.count() > 1 ? parseCount(words.at(1), first, "INDEX") : 1;
    return [first, count](Context& ctx) {
        breldravo::Connection& board = ctx.board();
        // The vector's size is what tells readBufferWords how many words to read, so it must be
        // set before the call.
        std::vector<std::uint16_t> values(count);
        if (!board.readBufferWords(static_cast<std::uint16_t>(first), values))
            return ctx.fail(kBoardFailure,
                            "Dravo_Read_Word_FromBuffer failed reading " + counted(count, "word") +
                                " from buffer position " + hex(first, 4),
                            ctx.boardHint());
        // Widened once for both uses, the report's values and the text line of four hex digits a
        // word.
        const std::vector<long long> numbers(values.begin(), values.end());
        Report report(ctx.command());
        report.set("index", static_cast<long long>(first))
            .set("values", numbers)
            .line(hexList(numbers, 4));
        ctx.out.result(report);
        return kSuccess;
    };
}

Action parseBufferSet(Words& words) {
    words.rejectOtherFlags();
    // SIZE_MAX sets no upper limit on the words here; the limit depends on INDEX and is checked
    // next.
    words.expect({"INDEX", "WORD"}, SIZE_MAX);
    const std::uint64_t first = parseNumber(kIndexField, words.at(0));
    // The 1 taken off is INDEX itself. With INDEX 0xfffe and three WORDs, 3 is more than the 2
    // positions left, and the line is refused.
    checkRunLength(words.count() - 1, first, "INDEX");
    std::vector<std::uint16_t> values;
    // Every WORD is parsed before the action exists, so a bad one at the end of the line stops the
    // command before the first is written.
    for (size_t i = 1; i < words.count(); ++i)
        values.push_back(static_cast<std::uint16_t>(parseNumber(kWordField, words.at(i))));
    return [first, values](Context& ctx) {
        breldravo::Connection& board = ctx.board();
        // The library writes one word a call, so a failure names its word.
        for (size_t i = 0; i < values.size(); ++i) {
            // checkRunLength has kept first + i at 0xffff or below, so the cast does not wrap
            // round to position 0.
            const auto position = static_cast<std::uint16_t>(first + i);
            // The first failure ends the loop. Words before it stay written, and i, which is also
            // their number, goes into the message.
            if (!board.writeBufferWord(position, values[i]))
                return ctx.fail(kBoardFailure,
                                "Dravo_Write_Word_ToBuffer failed writing " + hex(values[i], 4) +
                                    " at buffer position " + hex(position, 4) +
                                    before(i, "word", "written"),
                                ctx.boardHint());
        }
        Report report(ctx.command());
        report.set("index", static_cast<long long>(first))
            .set("values", std::vector<long long>(values.begin(), values.end()));
        ctx.out.result(report);
        return kSuccess;
    };
}

// The move's index: the first register in the high byte, the count (256 as
// 0) in the low byte.
template <bool toI2c>
Action parseMove(Words& words) {
    // Taken before rejectOtherFlags, which would otherwise meet -f as a flag nobody has asked for.
    const bool force = words.takeFlag("-f", "--force");
    words.rejectOtherFlags();
    words.expect({"REG", "COUNT"}, 2);
    const auto first = static_cast<std::uint8_t>(parseNumber(kMoveRegister, words.at(0)));
    const auto count = static_cast<unsigned>(parseNumber(kMoveCount, words.at(1)));
    // Runs while parsing, so a register the map forbids is refused before the action can reach the
    // board. It is given the real count, not the byte sent later, in which 256 has become 0. The
    // registers are written when the buffer is the source and read when it is the destination.
    guardRegisters(words.map(), first, count, false, toI2c ? Use::kWrite : Use::kRead, force);
    return [first, count](Context& ctx) {
        breldravo::Connection& board = ctx.board();
        // 256 & 0xFF is 0, and 1 to 255 stay as they are. kMoveCount starts at 1, so a 0 here can
        // only mean 256. count itself is kept for the message and the report.
        const auto countByte = static_cast<std::uint8_t>(count & 0xFF);
        const bool moved = toI2c ? board.writeI2CFromBuffer(first, countByte)
                                 : board.readI2CToBuffer(first, countByte);
        if (!moved)
            return ctx.fail(kBoardFailure,
                            std::string(toI2c ? "Dravo_Write_I2C_FromBuffer failed writing "
                                              : "Dravo_Read_I2C_ToBuffer failed reading ") +
                                std::to_string(count) + " byte registers from " + hex(first, 2) +
                                " of I2C target " + hex(ctx.addressWord(), 4),
                            ctx.targetHint());
        Report report(ctx.command());
        // The target's address word is reported along with the registers, because the command line
        // does not name the target.
        report.set("address_word", static_cast<long long>(ctx.addressWord()))
            .set("register", static_cast<long long>(first))
            .set("count", static_cast<long long>(count));
        ctx.out.result(report);
        return kSuccess;
    };
}

}  // namespace

// In each entry the synopsis must show the options and arguments listed under it, in the same
// order, and the help must name the options: the description tests compare them. A repeated
// argument such as WORD... is listed once. kNeedsBoard has the board open before the action runs,
// which the actions above rely on when they call ctx.board(). The template argument of parseMove
// sets the direction, so it must agree with the entry's name.
std::vector<CommandSpec> bufferCommands() {
    return {
        {"buffer get",
         "buffer get INDEX [COUNT]",
         {},
         {{"INDEX"}, {"COUNT"}},
         "read words of the board's buffer",
         "Reads COUNT words of the board's word buffer from position INDEX on.\n"
         "\n"
         "  INDEX  first position, 0 to 0xffff\n"
         "  COUNT  how many, 1 up to the last position 0xffff (default 1)\n"
         "\n"
         "example: dravo buffer get 0 4\n",
         parseBufferGet,
         kNeedsBoard},
        {"buffer set",
         "buffer set INDEX WORD...",
         {},
         {{"INDEX"}, {"WORD"}},
         "write words into the board's buffer",
         "Writes the WORDs into the board's word buffer from position INDEX on, one\n"
         "request a word.\n"
         "\n"
         "  INDEX  first position, 0 to 0xffff\n"
         "  WORD   0 to 0xffff\n"
         "\n"
         "example: dravo buffer set 0 0x1234 0x5678\n",
         parseBufferSet,
         kNeedsBoard},
        {"buffer to-i2c",
         "buffer to-i2c [-f] REG COUNT",
         {kForceOption},
         {{"REG"}, {"COUNT"}},
         "board writes I2C registers from its buffer",
         "Has the board write COUNT byte registers of the I2C target from REG on with\n"
         "the low bytes of buffer words 0, 1, ... (Dravo_Write_I2C_FromBuffer).\n"
         "\n"
         "  REG    first register, 0 to 0xff\n"
         "  COUNT  1 to 256\n"
         "  -f     write registers the map marks read-only too\n"
         "\n"
         "example: dravo buffer to-i2c 0x40 4\n",
         parseMove<true>,
         kNeedsBoard},
        {"buffer from-i2c",
         "buffer from-i2c [-f] REG COUNT",
         {kForceOption},
         {{"REG"}, {"COUNT"}},
         "board reads I2C registers into its buffer",
         "Has the board read COUNT byte registers of the I2C target from REG on into\n"
         "buffer words 0, 1, ... (Dravo_Read_I2C_ToBuffer).\n"
         "\n"
         "  REG    first register, 0 to 0xff\n"
         "  COUNT  1 to 256\n"
         "  -f     read registers the map marks write-only too\n"
         "\n"
         "example: dravo buffer from-i2c 0x10 3\n",
         parseMove<false>,
         kNeedsBoard},
    };
}

}  // namespace dravo
