// map FILE, and the register names of get, set, expect and dump --map.
#include "cli/map_commands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "board/expectation.h"
#include "base/interrupt.h"
#include "board/register_io.h"

namespace dravo {

namespace {

const char kNoMapHint[] = "give a register map with --map FILE or 'map FILE'";

// A field's value in hex, as many digits as the field needs.
std::string fieldHex(unsigned value, const MapField& field) {
    return hex(value, static_cast<int>((field.high - field.low) / 4 + 1));
}

// The field's VALUE, shifted into its place in the register.
std::string fieldValue(const std::string& text, const MapRegister& reg, const MapField& field) {
    const Field bounds{"VALUE", 0, field.maxValue(), true};
    try {
        return valueHex(static_cast<unsigned>(parseNumber(bounds, text)) << field.low, reg.word);
    } catch (const UsageError& error) {
        std::string message = error.what();
        if (message.find("out of range") != std::string::npos)
            message.insert(message.size() - 1,
                           " for " + reg.name + "." + field.name + ", " + field.bitsText());
        throw UsageError(message);
    }
}

void checkReadable(const MapRegister& reg, const std::string& what) {
    if (reg.access == Access::kWriteOnly)
        throw UsageError("register " + reg.name + " is write-only in the map: " + what);
}

Action dumpMap(const MapSlot& map);

// get NAME.FIELD: the register read once, the field's value printed.
Action getField(const MapRegister& reg, const MapField& field) {
    return [reg, field](Context& ctx) {
        const std::optional<std::uint16_t> value = readRegister(ctx.board(), reg.address, reg.word);
        if (!value)
            return ctx.fail(kBoardFailure, readFailed(ctx, reg.address, reg.word, reg.name),
                            ctx.targetHint());
        const unsigned fieldValue = (*value & field.mask()) >> field.low;
        Report report(ctx.command());
        report.set("address_word", ctx.addressWord())
            .set("register", reg.address)
            .set("width", reg.word ? 16 : 8)
            .set("field", reg.name + "." + field.name)
            .set("register_value", *value)
            .set("value", fieldValue)
            .line(fieldHex(fieldValue, field));
        ctx.out.result(report);
        return kSuccess;
    };
}

}  // namespace

std::optional<Action> applyRegisterMap(const CommandSpec& form, std::vector<std::string>& args,
                                       LineScope& scope) {
    const auto regArgument = std::find_if(
        form.arguments.begin(), form.arguments.end(),
        [](const ArgumentSpec& argument) { return argument.holds == Holds::kRegister; });
    if (regArgument == form.arguments.end()) return std::nullopt;
    const auto regAt = static_cast<size_t>(regArgument - form.arguments.begin());
    const ArgumentScan scan(form.options, args);
    // An option the command does not take, or one without its value: the
    // command's parser refuses it first.
    if (!scan.unknown().empty() || scan.missingValue() != nullptr) return std::nullopt;
    const std::vector<size_t>& positionals = scan.positionals();
    if (positionals.size() <= regAt || !looksLikeName(args[positionals[regAt]]))
        return std::nullopt;
    const std::string& written = args[positionals[regAt]];
    if (scope.maps == nullptr || scope.maps->empty())
        throw UsageError("REG is not a number: '" + written + "', and no register map is loaded; " +
                         kNoMapHint);
    const NamedRegister named = scope.maps->find(written, scope.target(), scope.ownTarget);
    if (named.chip) {
        // The line runs on the chip of the map.
        scope.hw = named.chip->address.hw;
        scope.device = named.chip->address.device;
    }
    const MapLookup& found = named.found;
    const MapRegister& reg = *found.reg;

    // -f: the map's access does not hold for this command.
    const bool force = scan.gives(kForceOption.longName);
    const bool setting = form.fieldUse == FieldUse::kSet;
    if (scan.gives(kWordOption.longName) && !reg.word)
        throw UsageError("register " + reg.name +
                         " is a byte register in the map; -w is for word registers");
    if (setting && reg.access == Access::kReadOnly && !force)
        throw UsageError("register " + reg.name +
                         " is read-only in the map: it cannot be set; -f sets it anyway");
    if (!setting && !force) checkReadable(reg, "it cannot be read; -f reads it anyway");

    // The words after REG: a field takes one VALUE (get: none).
    const size_t after = positionals.size() - regAt - 1;
    std::optional<std::string> mask;
    if (found.field != nullptr) {
        const MapField& field = *found.field;
        const std::string fieldName = reg.name + "." + field.name;
        if (form.fieldUse == FieldUse::kRead) {
            if (after > 0)
                throw UsageError("unexpected argument '" + args[positionals[regAt + 1]] +
                                 "' (a field is read alone)");
            return getField(reg, field);
        }
        if (form.fieldUse == FieldUse::kNone)
            throw UsageError(fieldName + " is a field: REG takes a register here");
        if (setting && !force)
            checkReadable(reg, "setting " + fieldName + " reads it first; set the whole register");
        if (scan.gives("--mask"))
            throw UsageError("a field is its own mask: -m goes with register numbers");
        if (after < 1) throw UsageError("missing VALUE");
        if (after > 1)
            throw UsageError("unexpected argument '" + args[positionals[regAt + 2]] +
                             "' (a field takes one VALUE; " + fieldName + " is " +
                             field.bitsText() + ")");
        std::string& value = args[positionals[regAt + 1]];
        value = fieldValue(value, reg, field);
        if (!setting) {
            // expect and wait NAME.FIELD VALUE: checked and reported as the field.
            const Expectation e{
                reg.address, reg.word, static_cast<std::uint16_t>(std::stoul(value, nullptr, 16)),
                field.mask(),
                Expectation::Field{fieldName, field.bitsText(), field.low,
                                   static_cast<int>((field.high - field.low) / 4 + 1)}};
            if (form.fieldUse != FieldUse::kWait)
                return Action([e](Context& ctx) { return runExpect(ctx, e); });
            WaitPlan plan{e, {}, {}, {}};
            setWaitDurations(plan, scan.valueOf("--timeout"), scan.valueOf("--interval"));
            setWaitFailures(plan, scan.valueOf("--failures"));
            return Action([plan](Context& ctx) { return runWait(ctx, plan); });
        }
        mask = valueHex(field.mask(), reg.word);
    }
    // The command's own parser takes it from here: the register's number in
    // its place, the width as the map has it, a field's bits as set's mask.
    args[positionals[regAt]] = hex(reg.address, 4);
    if (mask) args.insert(args.begin(), {"-m", *mask});
    if (reg.word) args.insert(args.begin(), "-w");
    return std::nullopt;
}

namespace {

// The table of dump --map: each register with its address, width and value
// (XX when the read failed, -- when it is write-only), then its fields.
struct Cell {
    bool read = false;  // false: failed or not read
    unsigned value = 0;
};

std::string padded(std::string text, size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// The first shown registers of the map (all but those an interrupt left out).
std::vector<std::string> mapTable(const RegisterMap& map, const std::vector<Cell>& cells,
                                  size_t shown) {
    size_t nameWidth = 0;
    size_t fieldWidth = 0;
    for (const MapRegister& reg : map.registers()) {
        nameWidth = std::max(nameWidth, reg.name.size());
        for (const MapField& field : reg.fields)
            fieldWidth = std::max(fieldWidth, field.name.size());
    }
    std::vector<std::string> lines;
    for (size_t i = 0; i < shown; ++i) {
        const MapRegister& reg = map.registers()[i];
        const Cell& cell = cells[i];
        std::string value = reg.access == Access::kWriteOnly ? (reg.word ? "------" : "----")
                            : cell.read                      ? valueHex(cell.value, reg.word)
                                                             : (reg.word ? "XXXX" : "XX");
        std::string line = padded(reg.name, nameWidth) + "  " + hex(reg.address, 4) + " " +
                           (reg.word ? "word " : "byte ") + padded(value, 6);
        if (reg.access != Access::kReadWrite) line += std::string(" ") + accessText(reg.access);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
        for (const MapField& field : reg.fields) {
            std::string fieldText =
                "  ." + padded(field.name, fieldWidth) + "  " + padded(field.bitsText(), 10);
            if (cell.read) fieldText += fieldHex((cell.value & field.mask()) >> field.low, field);
            while (!fieldText.empty() && fieldText.back() == ' ') fieldText.pop_back();
            lines.push_back(fieldText);
        }
    }
    return lines;
}

Json fieldsJson(const MapRegister& reg, const Cell& cell) {
    Json fields = Json::object();
    for (const MapField& field : reg.fields)
        fields[field.name] =
            cell.read ? Json((cell.value & field.mask()) >> field.low) : Json(nullptr);
    return fields;
}

Action dumpMap(const MapSlot& map) {
    return [map](Context& ctx) {
        // One call per register, so a failure marks its own register and the
        // others are still read (never twice: reading may clear a register).
        std::vector<Cell> cells(map->registers().size());
        std::vector<std::string> failed;
        Json registers = Json::array();
        bool interrupted = false;
        for (size_t i = 0; i < cells.size(); ++i) {
            const MapRegister& reg = map->registers()[i];
            if (interruptRequested()) {
                interrupted = true;
                break;
            }
            if (reg.access != Access::kWriteOnly) {
                const std::optional<std::uint16_t> value =
                    readRegister(ctx.board(), reg.address, reg.word);
                cells[i] = {value.has_value(), value.value_or(0)};
                if (!value) failed.push_back(reg.name);
            }
            Json entry = {{"name", reg.name},
                          {"register", reg.address},
                          {"width", reg.word ? 16 : 8},
                          {"access", accessText(reg.access)}};
            entry["value"] = cells[i].read ? Json(cells[i].value) : Json(nullptr);
            if (!reg.fields.empty()) entry["fields"] = fieldsJson(reg, cells[i]);
            registers.push_back(std::move(entry));
        }
        Report report("dump");
        report.set("map", map->source())
            .set("address_word", ctx.addressWord())
            .set("registers", registers);
        for (std::string& line : mapTable(*map, cells, registers.size()))
            report.line(std::move(line));
        if (!failed.empty()) {
            std::string names;
            for (const std::string& name : failed)
                names += (names.empty() ? "" : ", ") + name + " (" +
                         hex(map->find(name).reg->address, 4) + ")";
            report.set("failed", failed);
            return ctx.failWith(report, interrupted ? interruptedExit() : kBoardFailure,
                                "reading failed for " + names + " of I2C target " +
                                    hex(ctx.addressWord(), 4) +
                                    (interrupted ? "; then interrupted" : ""),
                                ctx.targetHint());
        }
        if (interrupted)
            return ctx.failWith(report, interruptedExit(),
                                "interrupted after " + std::to_string(registers.size()) + " of " +
                                    std::to_string(cells.size()) + " registers of the map");
        ctx.out.result(report);
        return kSuccess;
    };
}

// dump --map: the whole map, read register by register.
Action parseDumpMap(Words& words) {
    words.takeFlag(nullptr, "--map");
    if (words.size() > 1) throw UsageError("dump --map takes no other arguments");
    words.rejectOtherFlags();
    if (!words.map()) {
        const LineScope* scope = words.scope();
        if (scope == nullptr || scope->maps == nullptr || scope->maps->empty())
            throw UsageError(std::string("no register map loaded; ") + kNoMapHint);
        // Only maps of other chips.
        std::string chips;
        for (const ChipMap& chip : scope->maps->chips())
            chips +=
                (chips.empty() ? "" : ", ") + chip.name + " (" + hex(chip.address.word(), 4) + ")";
        throw UsageError("no register map for " + targetText(scope->target()) +
                         ", only for the chips " + chips + "; choose one with -a DEV (--hw HW)");
    }
    return dumpMap(words.map());
}

const Field kBindDevice{"DEV", 0, 0xFF, true};
const Field kBindHw{"HW", 0, 0xFF, true};

Action parseMap(Words& words) {
    words.rejectOtherFlags();
    words.expect({"FILE"}, 3);
    std::optional<ChipAddress> bind;
    if (words.count() > 1) {
        bind = ChipAddress{};
        bind->device = static_cast<std::uint8_t>(parseNumber(kBindDevice, words.at(1)));
        if (words.count() > 2)
            bind->hw = static_cast<std::uint8_t>(parseNumber(kBindHw, words.at(2)));
    }
    auto map = std::make_shared<const RegisterMap>(RegisterMap::load(words.at(0)));
    // Checked against the maps loaded (a chip's name once), and loaded for
    // the lines that follow.
    ChipMaps checked;
    ChipMaps& maps =
        words.scope() != nullptr && words.scope()->maps ? *words.scope()->maps : checked;
    const std::optional<ChipMap> chip = maps.add(map, bind);
    return [map, chip](Context& ctx) {
        Report report("map");
        report.set("map", map->source())
            .set("registers", static_cast<long long>(map->registers().size()))
            .set("fields", static_cast<long long>(map->fieldCount()))
            .set("chip", chip ? Json(chip->name) : Json(nullptr))
            .set("address_word", chip ? Json(chip->address.word()) : Json(nullptr));
        std::string line = "register map " + map->source() + ": " +
                           counted(map->registers().size(), "register") + ", " +
                           counted(map->fieldCount(), "field");
        if (chip) line += ", for chip " + chip->name + " (" + targetText(chip->address) + ")";
        report.line(line);
        ctx.out.result(report);
        return kSuccess;
    };
}

}  // namespace

void loadMapOptions(const std::vector<std::string>& options, ChipMaps& maps) {
    for (const std::string& option : options) {
        // FILE@DEV[:HW]; an '@' not followed by a number is the file's.
        std::string path = option;
        std::optional<ChipAddress> bind;
        const size_t at = option.rfind('@');
        if (at != std::string::npos && at + 1 < option.size() &&
            std::isdigit(static_cast<unsigned char>(option[at + 1])) != 0) {
            path = option.substr(0, at);
            const std::string chip = option.substr(at + 1);
            const size_t colon = chip.find(':');
            bind = ChipAddress{};
            try {
                bind->device =
                    static_cast<std::uint8_t>(parseNumber(kBindDevice, chip.substr(0, colon)));
                if (colon != std::string::npos)
                    bind->hw =
                        static_cast<std::uint8_t>(parseNumber(kBindHw, chip.substr(colon + 1)));
            } catch (const UsageError& error) {
                throw MapError(std::string(error.what()) + " in --map " + option +
                               " (FILE@DEV or FILE@DEV:HW)");
            }
        }
        auto map = std::make_shared<const RegisterMap>(RegisterMap::load(path));
        if (!bind && map->chip()) bind = ChipAddress{map->chip()->hw, map->chip()->device};
        const bool twice = bind ? maps.chipAt(*bind) != nullptr : maps.unbound() != nullptr;
        if (twice)
            throw MapError("--map " + option + ": " +
                           (bind ? "a map for " + targetText(*bind) + " is given already"
                                 : std::string("a map without a chip is given already (the map ") +
                                       maps.unbound()->source() + ")") +
                           "; one --map a chip");
        maps.add(map, bind);
    }
}

std::vector<CommandSpec> mapCommands() {
    return {
        {"map",
         "map FILE [DEV [HW]]",
         {},
         {{"FILE", Holds::kFile}, {"DEV"}, {"HW"}},
         "load a register map (names for REG)",
         "Loads a register map, as --map FILE does: register names with their address,\n"
         "width and access, and their bit fields. Later commands take a NAME or\n"
         "NAME.FIELD where they take REG: get NAME, get NAME.FIELD, set NAME VALUE,\n"
         "set NAME.FIELD VALUE (read-modify-write of the field), expect NAME.FIELD\n"
         "VALUE, and dump --map lists every register of the map with its fields\n"
         "decoded. A bad map line is refused with its file and line; the map loaded\n"
         "before stays.\n"
         "\n"
         "With DEV (or a 'chip NAME DEV [HW]' line in the map) the map is the chip's:\n"
         "its names address that I2C target, its access holds there only, and it\n"
         "adds to the maps of other chips or replaces the one of the same chip. A map\n"
         "without a chip is for whatever target has no map of its own and replaces\n"
         "the map loaded so. A name several maps hold is written CHIP.REG.\n"
         "\n"
         "  FILE  the map; its format is in dravo(1), REGISTER MAPS\n"
         "  DEV   the chip's device address, 0 to 0xff\n"
         "  HW    its hardware address, 0 to 0xff (default 0xa0)\n"
         "\n"
         "session example: map tools/dravo/example.map\n",
         parseMap},
        // dump's second form, which dump's help tells of.
        {"dump",
         "dump --map",
         {flagOption(nullptr, "--map")},
         {},
         nullptr,
         nullptr,
         parseDumpMap,
         kNeedsBoard,
         FieldUse::kNone,
         "--map"},
    };
}

}  // namespace dravo
