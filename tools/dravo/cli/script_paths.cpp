/*
 * Scans a line's words once against its command's options, then rewrites the paths in place,
 * positionals first and option values after. The scan gives places as word indexes and offsets,
 * and no word is added or removed, so those places still fit after each rewrite.
 */
#include "cli/script_paths.h"

#include <filesystem>

namespace dravo {

namespace {

bool holdsPath(Holds holds) { return holds == Holds::kFile || holds == Holds::kFolder; }

// The path at the end of word (from `from` on), taken from folder.
void place(std::string& word, size_t from, const std::string& folder) {
    const std::string path = word.substr(from);
    if (folder.empty() || path.empty() || path == "-" || !std::filesystem::path(path).is_relative())
        return;
    word = word.substr(0, from) + (std::filesystem::path(folder) / path).string();
}

}  // namespace

void placeScriptPaths(const CommandSpec& form, std::vector<std::string>& words,
                      ScriptFiles& script) {
    const ArgumentScan scan(form.options, words);
    const std::vector<size_t>& positionals = scan.positionals();
    for (size_t i = 0; i < positionals.size() && i < form.arguments.size(); ++i)
        if (holdsPath(form.arguments[i].holds)) place(words[positionals[i]], 0, script.folder());
    for (size_t option = 0; option < form.options.size(); ++option) {
        const OptionSpec& described = form.options[option];
        if (!holdsPath(described.holds)) continue;
        for (const ArgumentScan::ValuePlace& at : scan.valuePlacesAt(option)) {
            place(words[at.word], at.from, script.folder());
            // Noted only after place, so the script learns the rewritten path: with folder "s",
            // "--out=g.txt" notes "s/g.txt", without the option's name.
            if (described.writes) script.addWritten(words[at.word].substr(at.from));
        }
    }
}

}  // namespace dravo
