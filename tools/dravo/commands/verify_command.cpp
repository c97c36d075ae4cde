// verify --image: the board against a saved register image, every
// difference listed.
#include "cli/command.h"
#include "base/interrupt.h"
#include "board/register_io.h"
#include "formats/register_image.h"

namespace dravo {

namespace {

// An I2C register of the image: of the target its rows name, or of the
// chosen one (rows before any "I2C target" line).
struct ImageCell {
    std::optional<std::uint16_t> addressWord;
    bool wide;
    std::uint16_t reg;
    std::uint16_t value;
};

struct ImagePlan {
    std::string path;
    std::vector<ImageCell> cells;  // the I2C registers within the range
    std::size_t spiCells = 0;      // SPI registers within it, not compared
};

// RANGE: "REG" or "FIRST-LAST".
std::pair<std::uint16_t, std::uint16_t> parseRange(const std::string& text) {
    const std::size_t dash = text.find('-', 1);
    if (dash == std::string::npos) {
        const auto reg = static_cast<std::uint16_t>(parseRegister(text, "RANGE"));
        return {reg, reg};
    }
    const auto first = static_cast<std::uint16_t>(parseRegister(text.substr(0, dash), "FIRST"));
    const auto last = static_cast<std::uint16_t>(
        parseNumber({"LAST", first, 0xFFFF, true}, text.substr(dash + 1)));
    return {first, last};
}

std::string cellName(std::uint16_t addressWord, const ImageCell& cell) {
    const bool wide = cell.wide;
    return "I2C target " + hex(addressWord, 4) + " " + registerKind(wide) + " " + hex(cell.reg, 4);
}

ExitCode runImageVerify(Context& ctx, const ImagePlan& plan) {
    const Context::Addresses chosen = ctx.addresses();
    const std::uint16_t chosenWord = ctx.addressWord();
    Report report(ctx.command());
    Json differences = Json::array();
    std::size_t compared = 0;
    std::size_t failedReads = 0;
    bool interrupted = false;
    for (const ImageCell& cell : plan.cells) {
        if (interruptRequested()) {
            interrupted = true;
            break;
        }
        const std::uint16_t target = cell.addressWord.value_or(chosenWord);
        if (target != ctx.addressWord())
            ctx.chooseAddress(static_cast<std::uint8_t>(target & 0xFF),
                              static_cast<std::uint8_t>(target >> 8));
        const bool wide = cell.wide;
        const std::optional<std::uint16_t> read = readRegister(ctx.board(), cell.reg, wide);
        ++compared;
        if (read && *read == cell.value) continue;
        const std::string imageValue = valueHex(cell.value, wide);
        Json difference = {{"address_word", target},
                           {"register", cell.reg},
                           {"width", wide ? 16 : 8},
                           {"board", read ? Json(*read) : Json(nullptr)},
                           {"image", cell.value}};
        differences.push_back(difference);
        if (!read) ++failedReads;
        report.line(cellName(target, cell) + ": " +
                    (read ? "board " + valueHex(*read, wide)
                          : std::string("read failed (") + readCall(wide) + ")") +
                    ", image " + imageValue);
    }
    ctx.restoreAddresses(chosen);

    report.set("image", plan.path)
        .set("compared", compared)
        .set("differences", differences)
        .set("spi_not_compared", plan.spiCells);
    if (plan.spiCells > 0)
        ctx.out.note(ctx.command(), counted(plan.spiCells, "SPI register") +
                                        " of the image not compared (verify compares I2C "
                                        "registers)");
    if (interrupted)
        return ctx.failWith(report, interruptedExit(),
                            "interrupted after " + std::to_string(compared) + " of " +
                                std::to_string(plan.cells.size()) + " registers");
    if (!differences.empty()) {
        std::string message = std::to_string(differences.size()) + " of " +
                              counted(compared, "register") + " differ from the image " + plan.path;
        if (failedReads > 0)
            message += " (" + std::to_string(failedReads) + " of them could not be read)";
        return ctx.failWith(report, kBoardFailure, message,
                            failedReads > 0 ? ctx.targetHint() : "");
    }
    report.line(counted(compared, "register") + " match the image " + plan.path);
    ctx.out.result(report);
    return kSuccess;
}

// The registers of one kind that the image gives within the range, target by
// target in the order of the image, each register once (its last value).
template <typename Value, std::size_t Count>
void addCells(ImagePlan& plan, const formats::ImageTarget& target,
              const formats::ImageRegisters<Value, Count>& registers, bool wide,
              std::pair<std::uint16_t, std::uint16_t> range) {
    if (!registers.any()) return;
    for (std::size_t reg = range.first; reg <= range.second; ++reg)
        if (registers.given.test(reg))
            plan.cells.push_back({target.addressWord, wide, static_cast<std::uint16_t>(reg),
                                  static_cast<std::uint16_t>(registers.values[reg])});
}

ImagePlan readImagePlan(const std::string& path, std::pair<std::uint16_t, std::uint16_t> range) {
    const formats::ImageReading reading = formats::readRegisterImage(path);
    if (!reading.error.empty()) throw UsageError("register image " + path + reading.error);
    ImagePlan plan;
    plan.path = path;
    for (const formats::ImageTarget& target : reading.image.targets) {
        addCells(plan, target, target.bytes, false, range);
        addCells(plan, target, target.words, true, range);
    }
    for (std::size_t reg = range.first; reg <= range.second && reg < formats::kSpiRegisters; ++reg)
        if (reading.image.spi.given.test(reg)) ++plan.spiCells;
    return plan;
}

}  // namespace

std::optional<Action> parseImageVerify(Words& words) {
    const std::optional<std::string> path = words.takeOption("--image", "--image");
    if (!path) return std::nullopt;
    words.rejectOtherFlags();
    words.expect({}, 1);
    std::pair<std::uint16_t, std::uint16_t> range{0, 0xFFFF};
    if (words.count() > 0) range = parseRange(words.at(0));
    const ImagePlan plan = readImagePlan(*path, range);
    if (plan.cells.empty())
        throw UsageError("no I2C register of the image " + plan.path + " is in RANGE " +
                         (words.count() > 0 ? words.at(0) : "0-0xffff"));
    return Action([plan](Context& ctx) { return runImageVerify(ctx, plan); });
}

CommandSpec verifyImageCommand() {
    return {"verify",
            "verify --image FILE [RANGE]",
            {valueOption(nullptr, "--image", "FILE", Holds::kFile)},
            {{"RANGE"}},
            "compare the board with a saved register image",
            "Reads every register a saved register image holds (a table as 'dravo dump'\n"
            "or i2cdump prints it, the format BRELDRAVO_SIM_IMAGE loads) and compares it\n"
            "with the board, one read each. Every difference is listed, and then the exit\n"
            "code is 1. Cells that hold no value (blank, XX, --, ----) are not compared,\n"
            "nor are the image's SPI registers. Rows before the image's first \"I2C\n"
            "target\" line belong to the chosen target (-a, --hw); the chosen address\n"
            "stays as it was.\n"
            "\n"
            "  --image FILE  the register image\n"
            "  RANGE         only registers REG, or FIRST-LAST (default all)\n"
            "\n"
            "example: dravo verify --image board.txt 0x00-0x1f\n",
            nullptr,
            kNeedsBoard,
            FieldUse::kNone,
            "--image"};
}

}  // namespace dravo
