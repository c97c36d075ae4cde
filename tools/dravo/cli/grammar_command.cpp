// grammar: what the descriptions say of dravo's words, one fact a line, for
// the tests that hold the bash completion and the man page to them. Not
// listed in the overview. Each line's fields are separated by tabs, "-"
// where there is nothing:
//   global    SHORT LONG VALUE HOLDS OFFERED REACH
//   form      COMMAND FORM SYNOPSIS SELECTOR
//   option    COMMAND FORM SHORT LONG VALUE HOLDS OFFERED DOCUMENTED
//   argument  COMMAND FORM POSITION NAME HOLDS
// FORM counts a command's forms from 0; HOLDS is what a value or argument
// holds (value, register, file, folder, command; "-" for a flag); OFFERED is
// the names Tab offers, joined by ','; DOCUMENTED is "documented" or
// "undocumented".
#include <algorithm>

#include "cli/command_table.h"
#include "cli/options.h"

namespace dravo {

namespace {

const char* orDash(const char* text) { return text ? text : "-"; }

const char* holdsName(Holds holds) {
    switch (holds) {
    case Holds::kValue: return "value";
    case Holds::kRegister: return "register";
    case Holds::kFile: return "file";
    case Holds::kFolder: return "folder";
    case Holds::kCommand: return "command";
    }
    return "value";
}

const char* reachName(Reach reach) {
    switch (reach) {
    case Reach::kInvocation: return "invocation";
    case Reach::kLine: return "line";
    case Reach::kAlone: return "alone";
    }
    return "invocation";
}

const char* valueHolds(const OptionSpec& option) {
    return option.takesValue() ? holdsName(option.holds) : "-";
}

std::string offeredNames(const OptionSpec& option) {
    std::string names;
    for (const std::string& name : option.offeredNames())
        names += (names.empty() ? "" : ",") + name;
    return names.empty() ? "-" : names;
}

std::string grammarLine(std::initializer_list<std::string> fields) {
    std::string text;
    for (const std::string& field : fields) text += (text.empty() ? "" : "\t") + field;
    return text + "\n";
}

std::string grammarText() {
    std::string text;
    for (const GlobalOption& global : globalOptions()) {
        const OptionSpec& option = global.option;
        text += grammarLine({"global", orDash(option.shortName), orDash(option.longName),
                             orDash(option.value), valueHolds(option), offeredNames(option),
                             reachName(global.reach)});
    }
    std::vector<std::string> done;
    for (const CommandSpec& command : commandTable()) {
        const std::string name = command.name;
        if (!isListed(name) || std::find(done.begin(), done.end(), name) != done.end()) continue;
        done.push_back(name);
        const std::vector<const CommandSpec*>& forms = formsOf(name);
        for (size_t form = 0; form < forms.size(); ++form) {
            const CommandSpec& entry = *forms[form];
            const std::string at = std::to_string(form);
            text += grammarLine({"form", name, at, entry.synopsis, orDash(entry.selector)});
            for (const OptionSpec& option : entry.options)
                text += grammarLine({"option", name, at, orDash(option.shortName),
                                     orDash(option.longName), orDash(option.value),
                                     valueHolds(option), offeredNames(option),
                                     option.documented ? "documented" : "undocumented"});
            for (size_t i = 0; i < entry.arguments.size(); ++i)
                text += grammarLine({"argument", name, at, std::to_string(i),
                                     entry.arguments[i].name, holdsName(entry.arguments[i].holds)});
        }
    }
    return text;
}

Action parseGrammar(Words& words) {
    words.rejectOtherFlags();
    words.expect({}, 0);
    return [](Context& ctx) {
        ctx.out.text("grammar", grammarText());
        return kSuccess;
    };
}

}  // namespace

std::vector<CommandSpec> grammarCommands() {
    return {
        {"grammar",
         "grammar",
         {},
         {},
         nullptr,
         "Lists the commands' forms, options and arguments and the global options,\n"
         "one a line, tab-separated, for the tests of the bash completion and the man\n"
         "page.\n",
         parseGrammar},
    };
}

}  // namespace dravo
