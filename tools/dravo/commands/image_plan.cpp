#include "commands/image_plan.h"

#include "base/interrupt.h"
#include "base/script_files.h"
#include "board/register_io.h"
#include "formats/register_image.h"

namespace dravo {

namespace {

using Range = std::pair<std::uint16_t, std::uint16_t>;

// RANGE: "REG" or "FIRST-LAST".
Range parseRange(const std::string& text) {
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

// The registers of one kind that the image gives within the range.
template <typename Value, std::size_t Count>
void addCells(ImagePlan& plan, const formats::ImageTarget& target,
              const formats::ImageRegisters<Value, Count>& registers, bool wide, Range range) {
    if (!registers.any()) return;
    for (std::size_t reg = range.first; reg <= range.second; ++reg)
        if (registers.given.test(reg))
            plan.cells.push_back({target.addressWord, wide, static_cast<std::uint16_t>(reg),
                                  static_cast<std::uint16_t>(registers.values[reg])});
}

ImagePlan readImagePlan(const std::string& path, Range range) {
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

ImageSource::ImageSource(const std::string& path, Words& words, Guard guard)
    : path_(path), guard_(std::move(guard)) {
    words.expect({}, 1);
    if (words.count() > 0) {
        range_ = parseRange(words.at(0));
        rangeText_ = words.at(0);
    }
    // A line that runs right after its parse keeps what it read; a script's
    // line is checked now and reads the file again when it runs.
    const ScriptFiles* script = words.script();
    std::optional<ImagePlan> now;
    if (script == nullptr)
        now = read_ = plan();
    else if (!script->written(path_))
        now = plan();
    // The maps and target as this line has them: later lines of a script
    // load their maps while it is checked, before this line runs.
    if (const LineScope* scope = words.scope()) {
        scope_ = *scope;
        if (scope->maps != nullptr) {
            maps_ = std::make_shared<ChipMaps>(*scope->maps);
            scope_->maps = maps_.get();
        }
        if (now) guard_(*now, *scope_);
    }
}

ImagePlan ImageSource::plan() const {
    if (read_) return *read_;
    ImagePlan plan = readImagePlan(path_, range_);
    if (plan.cells.empty())
        throw UsageError("no I2C register of the image " + plan.path + " is in RANGE " +
                         rangeText_);
    return plan;
}

std::optional<ImagePlan> ImageSource::planFor(Context& ctx) const {
    try {
        ImagePlan read = plan();
        if (scope_) guard_(read, *scope_);
        return read;
    } catch (const UsageError& error) {
        ctx.fail(kUsageError, error.what());
        return std::nullopt;
    }
}

void guardImageCells(const LineScope& scope, const ImagePlan& plan, Use use, bool force) {
    if (force || scope.maps == nullptr) return;
    for (const ImageCell& cell : plan.cells) {
        const std::uint16_t target = targetOf(cell, scope.target().word());
        const MapSlot map = scope.maps->forTarget(
            {static_cast<std::uint8_t>(target >> 8), static_cast<std::uint8_t>(target & 0xFF)});
        guardRegisters(map, cell.reg, 1, cell.wide, use, force);
    }
}

std::uint16_t targetOf(const ImageCell& cell, std::uint16_t chosenWord) {
    return cell.addressWord.value_or(chosenWord);
}

void chooseTargetOf(Context& ctx, const ImageCell& cell, std::uint16_t chosenWord) {
    const std::uint16_t target = targetOf(cell, chosenWord);
    if (target != ctx.addressWord())
        ctx.chooseAddress(static_cast<std::uint8_t>(target & 0xFF),
                          static_cast<std::uint8_t>(target >> 8));
}

std::string cellName(std::uint16_t addressWord, const ImageCell& cell) {
    return "I2C target " + hex(addressWord, 4) + " " + registerKind(cell.wide) + " " +
           hex(cell.reg, 4);
}

ImageComparison compareWithImage(Context& ctx, const std::vector<ImageCell>& cells,
                                 std::uint16_t chosenWord, Report& report) {
    ImageComparison comparison;
    for (const ImageCell& cell : cells) {
        if (interruptRequested()) {
            comparison.interrupted = true;
            break;
        }
        chooseTargetOf(ctx, cell, chosenWord);
        const std::uint16_t target = ctx.addressWord();
        const bool wide = cell.wide;
        const std::optional<std::uint16_t> read = readRegister(ctx.board(), cell.reg, wide);
        ++comparison.compared;
        if (read && *read == cell.value) continue;
        comparison.differences.push_back({{"address_word", target},
                                          {"register", cell.reg},
                                          {"width", wide ? 16 : 8},
                                          {"board", read ? Json(*read) : Json(nullptr)},
                                          {"image", cell.value}});
        if (!read) ++comparison.failedReads;
        report.line(cellName(target, cell) + ": " +
                    (read ? "board " + valueHex(*read, wide)
                          : std::string("read failed (") + readCall(wide) + ")") +
                    ", image " + valueHex(cell.value, wide));
    }
    return comparison;
}

std::string differenceMessage(const ImageComparison& comparison, const std::string& path) {
    std::string message = std::to_string(comparison.differences.size()) + " of " +
                          counted(comparison.compared, "register") + " differ from the image " +
                          path;
    if (comparison.failedReads > 0)
        message += " (" + std::to_string(comparison.failedReads) + " of them could not be read)";
    return message;
}

void noteSpiCells(Context& ctx, const ImagePlan& plan, const char* participle,
                  const char* commandDoes) {
    if (plan.spiCells == 0) return;
    ctx.out.note(ctx.command(), counted(plan.spiCells, "SPI register") + " of the image not " +
                                    participle + " (" + commandDoes + " I2C registers)");
}

}  // namespace dravo
