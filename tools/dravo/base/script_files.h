// The files of a script file, gathered as its check goes through its lines
// before the first one runs: the folder that the lines' relative paths are
// taken from, and the files that the lines checked so far write. A line
// that reads such a file reads it when it runs, not at the check.
#pragma once

#include <set>
#include <string>

namespace dravo {

class ScriptFiles {
public:
    // folder: the script's own ("" when it is in the current folder).
    explicit ScriptFiles(std::string folder) : folder_(std::move(folder)) {}

    const std::string& folder() const { return folder_; }
    // A line checked so far writes the file.
    void addWritten(const std::string& path);
    bool written(const std::string& path) const;

private:
    std::string folder_;
    std::set<std::string> written_;  // lexically normal: "./g.txt" is "g.txt"
};

}  // namespace dravo
