/*
 * Remembers the paths that lines write and looks them up, with both sides normalised alike.
 */
#include "base/script_files.h"

#include <filesystem>

namespace dravo {

namespace {

// Works on the text alone, so links are not resolved.
std::string normal(const std::string& path) {
    return std::filesystem::path(path).lexically_normal().generic_string();
}

}  // namespace

void ScriptFiles::addWritten(const std::string& path) { written_.insert(normal(path)); }

bool ScriptFiles::written(const std::string& path) const {
    return written_.count(normal(path)) != 0;
}

}  // namespace dravo
