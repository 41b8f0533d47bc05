/*
 * Tests file access by plain name within one folder: atomic replacement, reading, listing,
 * deletion and the refusal of names that could lead elsewhere. Each test works on real files in
 * its own scratch folder and looks at the disk directly where the class's own listing would leave
 * things out. Replacement writes a temporary file and renames it over the target; a hook shared by
 * all DataFolder objects lets a test break off between those steps as a crash would. Results are
 * judged by return value, error text, log and what is left on disk.
 */
#include "engine/io/DataFolder.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using engine::DataFolder;
using testing_support::LogCapture;
using testing_support::ScratchDir;
using testing_support::WriteRaw;
namespace fs = std::filesystem;

namespace {

// Every entry of the folder, whatever its kind, so that leftovers cannot hide.
std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, and callers compare whole lists or use positions.
    std::sort(out.begin(), out.end());
    return out;
}

// The hook is static state, so it would leak into later tests if it stayed set. Clearing it in the
// destructor also covers an ASSERT that leaves the test early. Guards do not nest: the inner one's
// end removes the hook altogether.
struct FaultGuard {
    explicit FaultGuard(std::function<bool(DataFolder::FaultPoint)> hook) {
        DataFolder::SetFaultPointForTesting(std::move(hook));
    }
    ~FaultGuard() { DataFolder::SetFaultPointForTesting({}); }
};

class DataFolderTest : public ::testing::Test {
  protected:
    // Must come before `folder`, which is built from its path.
    ScratchDir scratch;
    DataFolder folder{scratch.Path()};
    LogCapture log;
};

TEST_F(DataFolderTest, AtomicReplaceWritesExactBytesAndLeavesNoTemporaryFile) {
    // The length is given (5 + 1 + 8 + 1 = 15) because a plain literal would end at the nul.
    // Content has to be handled as bytes, not as a C string.
    const std::string first("first\0with nul\n", 15);
    const std::string second(70000, 'z');

    std::string error;
    ASSERT_TRUE(folder.AtomicReplace("PlayerData.dat", first, &error)) << error;
    EXPECT_EQ(folder.Read("PlayerData.dat"), first);
    ASSERT_TRUE(folder.AtomicReplace("PlayerData.dat", second, &error)) << error;
    EXPECT_EQ(folder.Read("PlayerData.dat"), second);
    // Empty content makes an empty file. Read then gives an empty string, not the nullopt that
    // stands for a missing file.
    ASSERT_TRUE(folder.AtomicReplace("PlayerData.dat", "", &error)) << error;
    EXPECT_EQ(folder.Read("PlayerData.dat"), "");

    EXPECT_EQ(Entries(scratch.Path()), std::vector<std::string>{"PlayerData.dat"});
    EXPECT_EQ(log.Count(engine::LogType::Error), 0u);
}

// Two levels are missing, so the whole chain has to be created. The error argument is left out
// here, as it is optional.
TEST_F(DataFolderTest, AtomicReplaceCreatesAMissingFolder) {
    DataFolder nested(scratch.Path() / "a" / "b");
    ASSERT_TRUE(nested.AtomicReplace("x.dat", "1"));
    EXPECT_EQ(nested.Read("x.dat"), "1");
}

class DataFolderCrashTest : public DataFolderTest,
                            public ::testing::WithParamInterface<DataFolder::FaultPoint> {};

TEST_P(DataFolderCrashTest, CrashBeforeTheRenameKeepsTheOldFile) {
    ASSERT_TRUE(folder.AtomicReplace("save.dat", "old content"));
    std::vector<DataFolder::FaultPoint> seen;
    {
        // Returning true makes the write break off at that point. Points passed earlier are
        // recorded too, so `seen` can hold more than one entry.
        FaultGuard guard([&](DataFolder::FaultPoint p) {
            seen.push_back(p);
            return p == GetParam();
        });
        std::string error;
        EXPECT_FALSE(folder.AtomicReplace("save.dat", "new content", &error));
        EXPECT_FALSE(error.empty());
    }
    // The last point reached is the one that failed: nothing went on after the simulated crash.
    EXPECT_EQ(seen.back(), GetParam());
    EXPECT_EQ(folder.Read("save.dat"), "old content");

    // The crash leaves its temporary file next to the old one, as a real one would.
    auto entries = Entries(scratch.Path());
    // An assertion, since the two lines below index the list. The old file sorts first because its
    // name is a prefix of the temporary one.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], "save.dat");
    EXPECT_EQ(entries[1].rfind("save.dat.tmp-", 0), 0u) << entries[1];

    // A later write still succeeds and replaces the old content.
    ASSERT_TRUE(folder.AtomicReplace("save.dat", "newer"));
    EXPECT_EQ(folder.Read("save.dat"), "newer");
}

TEST_P(DataFolderCrashTest, CrashOnAFirstWriteLeavesNoTargetFile) {
    FaultGuard guard([&](DataFolder::FaultPoint p) { return p == GetParam(); });
    EXPECT_FALSE(folder.AtomicReplace("fresh.dat", "content"));
    // Missing altogether, not present and empty: a reader must not meet a half-made file under the
    // final name.
    EXPECT_EQ(folder.Read("fresh.dat"), std::nullopt);
}

// Both points lie before the rename, the step that makes new content visible, so the same promises
// hold for each.
INSTANTIATE_TEST_SUITE_P(Points, DataFolderCrashTest,
                         ::testing::Values(DataFolder::FaultPoint::AfterWrite,
                                           DataFolder::FaultPoint::BeforeRename));

TEST_F(DataFolderTest, FailedRenameRemovesTheTemporaryFileAndReportsTheError) {
    // A folder in the target's place cannot be renamed over.
    fs::create_directory(scratch.Path() / "save.dat");
    // Gives the folder some content, so that the test would notice if the target were cleared away
    // to make room.
    WriteRaw(scratch.Path() / "save.dat" / "inside", "keep");

    std::string error;
    EXPECT_FALSE(folder.AtomicReplace("save.dat", "new", &error));
    EXPECT_NE(error.find("save.dat"), std::string::npos) << error;
    EXPECT_TRUE(log.Contains("save.dat", engine::LogType::Error));
    // A failure that the program survives cleans up after itself, in contrast to the crash cases,
    // where the temporary file stays.
    EXPECT_EQ(Entries(scratch.Path()), std::vector<std::string>{"save.dat"});
    EXPECT_TRUE(fs::exists(scratch.Path() / "save.dat" / "inside"));
}

TEST_F(DataFolderTest, WritesIntoAFolderThatCannotBeCreatedFail) {
    // A regular file used as a parent makes folder creation fail whatever the user's rights, so
    // the test also works for root.
    WriteRaw(scratch.Path() / "plain", "not a folder");
    DataFolder blocked(scratch.Path() / "plain" / "data");
    std::string error;
    EXPECT_FALSE(blocked.Create());
    EXPECT_FALSE(blocked.AtomicReplace("x.dat", "1", &error));
    EXPECT_FALSE(error.empty());
    // The static function takes a full path and does not create the parent folder, unlike
    // AtomicReplace.
    EXPECT_FALSE(DataFolder::AtomicWriteFile(scratch.Path() / "missing" / "x.dat", "1", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(blocked.ListFiles().empty());
}

struct NameCase {
    // A std::string and not a char pointer, so that a name can contain a nul.
    std::string name;
    bool valid;
};

class DataFolderNameTest : public DataFolderTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(DataFolderNameTest, OnlyPlainNamesReachTheFolder) {
    const auto& c = GetParam();
    // A sibling folder that an escaping name would reach.
    fs::create_directories(scratch.Path() / "inner");
    DataFolder inner(scratch.Path() / "inner");

    std::string error;
    // The order matters for valid names: the read needs the file just written, and the delete
    // removes it again. For a bad name all three calls must refuse on their own.
    EXPECT_EQ(inner.AtomicReplace(c.name, "payload", &error), c.valid) << error;
    EXPECT_EQ(inner.Read(c.name).has_value(), c.valid);
    EXPECT_EQ(inner.Delete(c.name), c.valid);
    if (!c.valid) {
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(log.Contains("refused", engine::LogType::Error));
        EXPECT_TRUE(Entries(inner.Path()).empty());
        // "../escape.dat" would land here, beside "inner".
        EXPECT_EQ(Entries(scratch.Path()), std::vector<std::string>{"inner"});
    }
}

// Some cases go beyond what the file system demands. A backslash and "x..y" are legal on POSIX but
// refused here, while a leading dot, a space and non-ASCII letters are accepted. An absolute name
// matters because joining it to a path with std::filesystem drops the folder part. The name with a
// nul would be cut to "a" by a C call.
INSTANTIATE_TEST_SUITE_P(Names, DataFolderNameTest,
                         ::testing::Values(NameCase{"PlayerData.dat", true}, NameCase{".hidden", true},
                                           NameCase{"名字 1.dat", true}, NameCase{"", false},
                                           NameCase{".", false}, NameCase{"..", false},
                                           NameCase{"../escape.dat", false}, NameCase{"a/b", false},
                                           NameCase{"/tmp/x", false}, NameCase{"sub/", false},
                                           NameCase{"a\\b", false}, NameCase{"x..y", false},
                                           NameCase{std::string("a\0b", 3), false}));

TEST_F(DataFolderTest, ListFilesShowsOnlyTopLevelRegularFiles) {
    WriteRaw(scratch.Path() / "b.dat", "1");
    WriteRaw(scratch.Path() / "a.txt", "2");
    fs::create_directories(scratch.Path() / "cache" / "deep");
    WriteRaw(scratch.Path() / "cache" / "c.dat", "3");
    // The link points to a regular file and must still be left out, so the listing may not follow
    // links.
    fs::create_symlink(scratch.Path() / "b.dat", scratch.Path() / "link.dat");

    EXPECT_EQ(folder.ListFiles(), (std::vector<std::string>{"a.txt", "b.dat"}));
    EXPECT_TRUE(DataFolder(scratch.Path() / "absent").ListFiles().empty());
}

TEST_F(DataFolderTest, DeleteRemovesOnlyRegularFiles) {
    WriteRaw(scratch.Path() / "a.dat", "1");
    fs::create_directories(scratch.Path() / "cache");
    WriteRaw(scratch.Path() / "cache" / "x", "2");

    EXPECT_TRUE(folder.Delete("a.dat"));
    // The file is already gone, and Delete says so by returning false.
    EXPECT_FALSE(folder.Delete("a.dat"));
    EXPECT_EQ(folder.Read("a.dat"), std::nullopt);
    // A folder is refused with its contents untouched, and Read treats it like a missing file.
    EXPECT_FALSE(folder.Delete("cache"));
    EXPECT_TRUE(fs::exists(scratch.Path() / "cache" / "x"));
    EXPECT_EQ(folder.Read("cache"), std::nullopt);
}

} // namespace
