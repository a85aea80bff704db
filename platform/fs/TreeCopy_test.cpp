/*
 * Runs whole-tree copies and measurements on real temporary folders and compares the resulting
 * files, status codes and callback reports. The fixture turns host paths into the Windows form
 * that the functions take, while the expected results are read back through host paths. The three
 * tests cover merging by name without regard to case, failures that must leave the target's files
 * whole, and links with and without confinement to the source.
 */
#include "platform/fs/TreeCopy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/fs/PathMap.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;
using quillora::testing::ReadFileBytes;
using quillora::testing::WriteFileBytes;

namespace {

class TreeCopyTest : public quillora::testing::FileTest {
protected:
    // Dereferences the result without a check, so it is meant for paths that have a Windows form.
    std::string Win(const fs::path& in_Path) { return *plat::fs::ToWindowsPath(in_Path.string()); }
};

TEST_F(TreeCopyTest, MergesIntoTheTargetMatchingNamesWithoutRegardToCase) {
    const fs::path source = TempPath("src");
    fs::create_directories(source / "Sub");
    WriteFileBytes(source / "a.txt", "new a");
    WriteFileBytes(source / "caf\xC3\xA9.txt", std::string(10000, 'c'));
    WriteFileBytes(source / "Sub" / "s.txt", "s");
    const fs::path target = TempPath("dst");
    // SUB and A.TXT differ from the source names in case alone, so a copy that compared exact
    // names would leave a second folder and file beside them.
    fs::create_directories(target / "SUB");
    WriteFileBytes(target / "A.TXT", "old a");
    WriteFileBytes(target / "kept.txt", "kept");

    std::vector<std::uint64_t> progress;
    plat::fs::TreeCopyOptions options;
    // Small enough that the 10000-byte file needs several blocks: 4096 + 4096 + 1808, the last one
    // short and therefore final.
    options.m_BlockSize = 4096;
    options.m_Progress = [&](std::uint64_t in_Bytes) {
        progress.push_back(in_Bytes);
        return true;
    };
    ASSERT_TRUE(plat::fs::CopyTreeInto(Win(source), Win(target), options));
    EXPECT_EQ(ReadFileBytes(target / "A.TXT"), "new a");
    EXPECT_FALSE(fs::exists(target / "a.txt"));
    EXPECT_EQ(ReadFileBytes(target / "caf\xC3\xA9.txt"), std::string(10000, 'c'));
    EXPECT_EQ(ReadFileBytes(target / "SUB" / "s.txt"), "s");
    EXPECT_EQ(ReadFileBytes(target / "kept.txt"), "kept");
    EXPECT_EQ(fs::last_write_time(target / "A.TXT"), fs::last_write_time(source / "a.txt"));
    // a.txt, café.txt (four blocks), Sub\s.txt: each from 0 to its size.
    EXPECT_EQ(progress, (std::vector<std::uint64_t>{0, 5, 0, 4096, 8192, 10000, 0, 1}));
    // Four entries remain: A.TXT, SUB, kept.txt and the new café.txt. A fifth would be a duplicate
    // in another case or a leftover temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 4);

    EXPECT_EQ(*plat::fs::MeasureTree(Win(source)), 5u + 10000 + 1);
    EXPECT_FALSE(plat::fs::MeasureTree(Win(TempPath("missing"))));
}

TEST_F(TreeCopyTest, FailuresLeaveNoHalfFileUnderATargetName) {
    const fs::path source = TempPath("src");
    fs::create_directories(source);
    WriteFileBytes(source / "big", std::string(10000, 'b'));
    const fs::path target = TempPath("dst");
    fs::create_directories(target);

    plat::fs::TreeCopyOptions options;
    options.m_BlockSize = 4096;
    // Lets the call with 0 pass and refuses at 4096, so the copy is cancelled after a first block
    // has really been written and there is something to clean up.
    options.m_Progress = [](std::uint64_t in_Bytes) { return in_Bytes < 4096; };
    const plat::Status cancelled = plat::fs::CopyTreeInto(Win(source), Win(target), options);
    EXPECT_EQ(cancelled.Code(), plat::ErrorCode::Cancelled);
    EXPECT_TRUE(fs::is_empty(target));  // the new file is gone again

    // The same cancellation again, now with a file to replace: the old content must survive, and
    // the count of 1 shows that no hidden sibling stays behind.
    WriteFileBytes(target / "big", "old");
    EXPECT_EQ(plat::fs::CopyTreeInto(Win(source), Win(target), options).Code(),
              plat::ErrorCode::Cancelled);
    EXPECT_EQ(ReadFileBytes(target / "big"), "old");  // the replaced file is whole
    EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 1);

    // A read-only target is not replaced.
    fs::permissions(target / "big",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_EQ(plat::fs::CopyTreeInto(Win(source), Win(target), {}).Code(),
              plat::ErrorCode::ReadOnly);
    EXPECT_EQ(ReadFileBytes(target / "big"), "old");

    // A link loop ends at the path limit instead of copying for ever.
    fs::create_directory_symlink(source, source / "loop");
    // A fresh target is needed, because the read-only file in dst would end the copy with ReadOnly
    // first. Here big is copied at each level and the path grows by the five characters of \loop
    // until the limit stops it.
    const fs::path other = TempPath("other");
    fs::create_directories(other);
    EXPECT_EQ(plat::fs::CopyTreeInto(Win(source), Win(other), {}).Code(), plat::ErrorCode::TooLong);
    // Measuring meets the same loop through the source's own path length, with no target involved.
    EXPECT_EQ(plat::fs::MeasureTree(Win(source)).Code(), plat::ErrorCode::TooLong);
}

TEST_F(TreeCopyTest, ACopyKeptInsideItsSourcePassesOverLinksLeadingOut) {
    const fs::path outside = TempPath("outside");
    fs::create_directories(outside / "deep");
    WriteFileBytes(outside / "secret", "secret");
    WriteFileBytes(outside / "deep" / "more", "more");
    const fs::path source = TempPath("src");
    fs::create_directories(source / "Sub");
    WriteFileBytes(source / "a.txt", "a");
    WriteFileBytes(source / "Sub" / "s.txt", "s");
    // Links out of the source, a file and a folder, at the top and below; links that stay
    // inside it are followed as ever.
    fs::create_symlink(outside / "secret", source / "notes.txt");
    fs::create_directory_symlink(outside, source / "etc");
    fs::create_symlink(outside / "deep" / "more", source / "Sub" / "more.txt");
    fs::create_symlink(source / "a.txt", source / "Sub" / "alias.txt");
    fs::create_directory_symlink(source / "Sub", source / "SubAlias");
    const fs::path target = TempPath("dst");
    fs::create_directories(target);

    std::vector<std::string> refused;
    plat::fs::TreeCopyOptions options;
    // Setting the callback is what confines the copy; with m_Boundary left empty, the source
    // folder itself is the limit.
    options.m_OnOutside = [&](const std::string& in_Path) { refused.push_back(in_Path); };
    ASSERT_TRUE(plat::fs::CopyTreeInto(Win(source), Win(target), options));
    // The reports come in search order, and etc appears once because a refused folder is not
    // entered. more.txt is told twice, under Sub and under SubAlias, since the path reported is
    // the route taken and not the place the link leads to.
    EXPECT_EQ(refused, (std::vector<std::string>{Win(source / "etc"), Win(source / "notes.txt"),
                                                 Win(source / "Sub" / "more.txt"),
                                                 Win(source / "SubAlias" / "more.txt")}));
    EXPECT_FALSE(fs::exists(target / "notes.txt"));
    EXPECT_FALSE(fs::exists(target / "etc"));
    EXPECT_FALSE(fs::exists(target / "Sub" / "more.txt"));
    EXPECT_EQ(ReadFileBytes(target / "a.txt"), "a");
    EXPECT_EQ(ReadFileBytes(target / "Sub" / "alias.txt"), "a");
    EXPECT_EQ(ReadFileBytes(target / "SubAlias" / "s.txt"), "s");

    // Without the option the links are followed.
    const fs::path followed = TempPath("followed");
    fs::create_directories(followed);
    ASSERT_TRUE(plat::fs::CopyTreeInto(Win(source), Win(followed), {}));
    EXPECT_EQ(ReadFileBytes(followed / "notes.txt"), "secret");
    // Reached through the folder link etc and then a real subfolder, so the walk goes on below a
    // followed link.
    EXPECT_EQ(ReadFileBytes(followed / "etc" / "deep" / "more"), "more");
}

}  // namespace
