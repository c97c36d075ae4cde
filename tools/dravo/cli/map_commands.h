// Register names in commands: get NAME, set NAME VALUE, set NAME.FIELD VALUE,
// expect NAME[.FIELD] VALUE, and dump --map, against the loaded register map.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "map/chip_maps.h"

namespace dravo {

// Before a command's own checks: a register name in the place its
// description gives a register (Holds::kRegister) becomes the register's
// number (with -w for a word register); a field becomes the register with
// the field's mask and its value shifted into place (set -m, expect's
// MASK). The map's access is checked here. get, expect and wait of a field
// are actions of their own, returned. A name of a bound map makes its chip
// the scope's target: the line runs there. Throws UsageError for a name it
// cannot use.
std::optional<Action> applyRegisterMap(const CommandSpec& form, std::vector<std::string>& args,
                                       LineScope& scope);

// The maps of the command line's --map FILE[@DEV[:HW]] options, in their
// order. Throws MapError for a map that cannot be used, or a second --map
// for the same chip (or a second unbound one).
void loadMapOptions(const std::vector<std::string>& options, ChipMaps& maps);

}  // namespace dravo
