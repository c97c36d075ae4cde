// A file in a folder of its own, made fresh in the system's temporary folder
// and removed with the file: cases run at once in other processes, so no two
// may share a name in a common folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

class ImageFile {
public:
    ImageFile(const std::string& name, const std::string& text)
        : folder_(freshFolder()), path_((folder_ / name).string()) {
        std::ofstream(path_, std::ios::binary) << text;
    }
    ~ImageFile() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;
    const std::string& path() const { return path_; }

private:
    // Making the folder is what claims its name, so a name taken is tried again.
    static std::filesystem::path freshFolder() {
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        std::random_device random;
        for (;;) {
            const std::filesystem::path folder =
                base / ("breldravo-sim-test-" + std::to_string(random()));
            if (std::filesystem::create_directory(folder)) return folder;
        }
    }

    std::filesystem::path folder_;
    std::string path_;
};
