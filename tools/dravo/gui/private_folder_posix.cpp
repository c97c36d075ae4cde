// The private folder natively: mkdtemp in TMPDIR (or /tmp), and files
// opened with O_EXCL and O_NOFOLLOW.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "private_folder.h"

namespace dravo::gui {

std::string makePrivateFolder() {
    const char* set = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the folder would be made in the root directory.
    std::string base = set != nullptr && *set != '\0' ? set : "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    // mkdtemp replaces the six X's in place, so they must end the name and the string must be
    // writable.
    std::string name = base + "/dravo-gui-XXXXXX";
    if (mkdtemp(name.data()) == nullptr)
        throw std::runtime_error("cannot make a folder in " + base + ": " + std::strerror(errno));
    return name;
}

void createPrivateFile(const std::string& path, const std::string& text) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
    // Exactly the user's, whatever the umask.
    bool written = fchmod(fd, 0600) == 0;
    // write may take only part of the text: if 4 of 10 bytes are taken, the next call starts at 4
    // with 6 left. A call interrupted by a signal is repeated from the same place; empty text
    // skips the loop.
    for (std::size_t done = 0; written && done < text.size();) {
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        written = wrote > 0;
        if (written) done += static_cast<std::size_t>(wrote);
    }
    // Kept now, since close and unlink may overwrite errno.
    const int error = errno;
    if (close(fd) != 0 && written) written = false;
    if (!written) {
        unlink(path.c_str());
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(error));
    }
}

}  // namespace dravo::gui
