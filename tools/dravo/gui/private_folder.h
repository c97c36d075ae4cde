// A folder of dravo gui's own for one run, that only the user may enter,
// for the files that hold the token or what the board did: the page that
// forwards the browser to the address, the simulator's trace. Made new in
// the system's temporary folder under a random name, so that nobody can
// have placed anything there; removed with its files when the run ends.
#pragma once

#include <string>
#include <vector>

namespace dravo::gui {

class PrivateFolder {
public:
    // Throws std::runtime_error with the reason when it cannot be made.
    PrivateFolder();
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    const std::string& path() const { return path_; }
    // A new file of the folder holding text (see createPrivateFile), removed
    // with the folder; its path.
    std::string createFile(const std::string& name, const std::string& text);

private:
    std::string path_;
    std::vector<std::string> files_;
};

// Makes a new folder in the system's temporary folder that only the user
// may enter (0700); its path. Throws std::runtime_error with the reason.
std::string makePrivateFolder();

// Creates path as a new file holding text that only the user may read and
// write (0600): never an existing file, nor through a link placed there.
// Throws std::runtime_error with the reason.
void createPrivateFile(const std::string& path, const std::string& text);

}  // namespace dravo::gui
