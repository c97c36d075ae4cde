// The files and folders that a script file's line names, where its
// command's description holds one (Holds::kFile, Holds::kFolder): a
// relative path is taken from the script's folder, inputs and outputs
// alike, so a script and its files travel together. Lines from standard
// input or the prompt keep paths relative to the current folder.
#pragma once

#include <string>
#include <vector>

#include "base/script_files.h"
#include "cli/command.h"

namespace dravo {

// Rewrites each relative path among the command's words (after its name)
// as the script's folder joined with it, and notes the files the line
// writes (OptionSpec::writes) in script. Absolute paths, "" and "-" stay.
void placeScriptPaths(const CommandSpec& form, std::vector<std::string>& words,
                      ScriptFiles& script);

}  // namespace dravo
