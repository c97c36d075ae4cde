// The private folder of a dravo gui run and its files: only the user's,
// never made through a link or over a file placed there in advance, and
// gone with its files at the end.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "private_folder.h"

namespace dravo::gui {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// lstat() looks at the path itself, so a link planted there shows its own mode and not its
// target's. The mask drops the file type but keeps the set-id and sticky bits, so a comparison
// with 0600 also fails when one of those is set.
unsigned modeOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// A file that cannot be opened reads as "", so a comparison with the expected text fails rather
// than the helper.
std::string contentOf(const fs::path& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Follows links and replaces what a file held. The temporary stream closes at the end of the
// statement, so the text is in the file before the next step looks.
void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// A scratch folder of the test's own, the temporary folder (TMPDIR) of the
// private folders it makes.
class PrivateFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Built before TMPDIR is changed below, because temp_directory_path() reads that variable
        // itself.
        std::string name = (fs::temp_directory_path() / "private-folder-test-XXXXXX").string();
        // mkdtemp() writes the random name over the X's in place, which is why it gets the
        // string's own buffer and why scratch_ is set only afterwards.
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        scratch_ = name;
        const char* before = std::getenv("TMPDIR");
        // Copied at once: the pointer from getenv() may no longer hold after the setenv() that
        // follows.
        if (before != nullptr) tmpdirBefore_ = before;
        setenv("TMPDIR", scratch_.c_str(), 1);
    }
    void TearDown() override {
        // An unset TMPDIR is told apart from an empty one, so each comes back as it was.
        if (tmpdirBefore_)
            setenv("TMPDIR", tmpdirBefore_->c_str(), 1);
        else
            unsetenv("TMPDIR");
        fs::remove_all(scratch_);
    }

    fs::path scratch_;
    std::optional<std::string> tmpdirBefore_;
};

TEST_F(PrivateFolderTest, CreatesANewFileOnlyTheUserMayReadAndWrite) {
    // Asking open() for 0600 under this mask would give 0600 & ~0277 = 0400, so the expected 0600
    // shows that the mode does not depend on the umask.
    const mode_t umaskBefore = umask(0277);  // would take the user's write
    const fs::path file = scratch_ / "trace.txt";
    createPrivateFile(file.string(), "text\n");
    // Restored before the checks, as the umask belongs to the whole process and would reach the
    // later tests.
    umask(umaskBefore);
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(contentOf(file), "text\n");
}

// What may have been placed where the file goes, and what must stay of it.
struct Planted {
    const char* what;
    std::function<void(const fs::path& place, const fs::path& target)> plant;
    const char* targetAfter;  // nullptr: the target is not there
};

TEST_F(PrivateFolderTest, RefusesALinkOrAFilePlacedThereInAdvance) {
    const Planted cases[] = {
        {"a link to another file",
         [](const fs::path& place, const fs::path& target) {
             write(target, "the user's own\n");
             fs::create_symlink(target, place);
         },
         "the user's own\n"},
        {"a link to nothing yet",
         [](const fs::path& place, const fs::path& target) { fs::create_symlink(target, place); },
         nullptr},
        {"a file", [](const fs::path& place, const fs::path&) { write(place, "someone's\n"); },
         nullptr},
    };
    int n = 0;
    for (const Planted& planted : cases) {
        SCOPED_TRACE(planted.what);
        // A numbered folder for each case, so nothing planted by one is in the way of the next.
        const fs::path folder = scratch_ / std::to_string(n++);
        fs::create_directory(folder);
        const fs::path place = folder / "trace.txt";
        const fs::path target = folder / "target.txt";
        planted.plant(place, target);
        // Taken without following a link, so the check after the attempt can tell a link that
        // stayed from one replaced by a regular file.
        const fs::file_status before = fs::symlink_status(place);
        try {
            createPrivateFile(place.string(), "secret\n");
            ADD_FAILURE() << "created over " << planted.what;
        } catch (const std::runtime_error& error) {
            // Only the start is compared: the path must be named, while the system's reason may
            // vary.
            EXPECT_THAT(error.what(), StartsWith("cannot create " + place.string() + ": "));
        }
        EXPECT_EQ(fs::symlink_status(place).type(), before.type());
        // A target that was absent must still be absent, or the file was created through the link.
        if (planted.targetAfter != nullptr)
            EXPECT_EQ(contentOf(target), planted.targetAfter);
        else
            EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
        // Holds for the planted file alone, since a link is not a regular file to
        // symlink_status().
        if (fs::is_regular_file(fs::symlink_status(place))) {
            EXPECT_EQ(contentOf(place), "someone's\n");
        }
    }
}

TEST_F(PrivateFolderTest, IsANewFolderOfTheTemporaryFolderOnlyTheUserMayEnter) {
    std::string folderPath;
    std::string filePath;
    {
        PrivateFolder folder;
        // Alive at the same time as the first, so the two names have to differ.
        const PrivateFolder another;
        folderPath = folder.path();
        EXPECT_EQ(fs::path(folderPath).parent_path(), scratch_);
        EXPECT_THAT(fs::path(folderPath).filename().string(), StartsWith("dravo-gui-"));
        EXPECT_NE(another.path(), folderPath);
        EXPECT_EQ(modeOf(folderPath), 0700u);
        filePath = folder.createFile("open.html", "<p>\n");
        EXPECT_EQ(fs::path(filePath), fs::path(folderPath) / "open.html");
        EXPECT_EQ(modeOf(filePath), 0600u);
        // A second file of the same name is refused even within the folder the run made itself.
        EXPECT_THAT([&] { folder.createFile("open.html", ""); },
                    ::testing::Throws<std::runtime_error>());
    }
    EXPECT_FALSE(fs::exists(filePath));
    EXPECT_FALSE(fs::exists(folderPath));
    // Covers the second folder too, whose path was not kept.
    EXPECT_TRUE(fs::is_empty(scratch_));
}

TEST_F(PrivateFolderTest, SaysWhyItCannotBeMade) {
    // The parent itself is missing here, and the error must name it. TearDown() puts TMPDIR back.
    setenv("TMPDIR", (scratch_ / "absent").c_str(), 1);
    try {
        const PrivateFolder folder;
        ADD_FAILURE() << "made " << folder.path();
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(),
                    HasSubstr("cannot make a folder in " + (scratch_ / "absent").string()));
    }
}

}  // namespace
}  // namespace dravo::gui
