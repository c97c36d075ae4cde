/*
 * Creates files in a private folder and removes both when the object is destroyed.
 */
#include "private_folder.h"

#include <filesystem>

namespace dravo::gui {

PrivateFolder::PrivateFolder() : path_(makePrivateFolder()) {}

PrivateFolder::~PrivateFolder() {
    std::error_code ignored;
    for (const std::string& file : files_) std::filesystem::remove(file, ignored);
    // The files go first, because remove() deletes a folder only when it is empty.
    std::filesystem::remove(path_, ignored);
}

std::string PrivateFolder::createFile(const std::string& name, const std::string& text) {
    const std::string file = (std::filesystem::path(path_) / name).string();
    createPrivateFile(file, text);
    files_.push_back(file);
    return file;
}

}  // namespace dravo::gui
