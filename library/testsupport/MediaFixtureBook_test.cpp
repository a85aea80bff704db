#include "library/testsupport/MediaFixtureBook.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruText.h"
#include "library/KrdOpenTable.h"
#include "platform/fs/DriveMap.h"
#include "preferences/KrdPreferences.h"
#include "storage/KrdTable.h"

namespace {

using quillora::testing::DiskAnswer;
using quillora::testing::DiskRequest;
using quillora::testing::kFixtureDiskDrive;
using quillora::testing::kFixtureDiskName;
using quillora::testing::MediaFixtureArticles;
using quillora::testing::MediaFixtureBookTest;
using quillora::testing::MediaFixtureLibraryFiles;
using quillora::testing::ReadFileBytes;
using quillora::testing::WinPath;
using quillora::testing::WriteFileBytes;

using FixtureTest = MediaFixtureBookTest;

// The book reads the tree, finds its disk by name and sees the disk only when it is in.
TEST_F(FixtureTest, TheBookStartsWithItsDiskOut) {
    KrdBook& book = *Book();
    std::unique_ptr<KrdTable> pTree = book.OpenTreeTable(0);
    ASSERT_TRUE(pTree);
    for (const auto& article : MediaFixtureArticles()) {
        SCOPED_TRACE(article.m_lID);
        ASSERT_EQ(0, pTree->SeekUInt32(article.m_lID, "ID", true));
        wstring author;
        EXPECT_EQ(0, pTree->GetString("AUTHOR", author));
        EXPECT_EQ(wstring(article.m_pAuthor), author);
        char cPlacement = 0;
        EXPECT_EQ(0, pTree->GetChar("MOTYPE", cPlacement));
        EXPECT_EQ(article.m_Placement, static_cast<std::uint8_t>(cPlacement));
    }
    EXPECT_EQ(kFixtureDiskName, book.GetDiskName());

    wstring path;
    EXPECT_FALSE(book.GetKindPath(path, KrdLibraryKind::kViewdataTable,
                                  KrdPathLocation::kSecondaryOnly, false));
    EXPECT_EQ(3, book.CheckDiskVersion());
    InsertDisk();
    EXPECT_TRUE(book.GetKindPath(path, KrdLibraryKind::kViewdataTable,
                                 KrdPathLocation::kSecondaryOnly, false));
    EXPECT_EQ(1, book.CheckDiskVersion());
}

// The host callback records each request and answers by the script, refusing when it ends.
TEST_F(FixtureTest, TheHostAnswersByItsScript) {
    Answer({DiskAnswer::kYesWithoutDisk, DiskAnswer::kInsert});
    EXPECT_EQ(1, m_Library.CallMessageCallback(u"a", 1, 0, true, nullptr));
    EXPECT_EQ(3, Book()->CheckDiskVersion());
    EXPECT_EQ(1, m_Library.CallMessageCallback(u"b", 2, 5, true, nullptr));
    EXPECT_EQ(1, Book()->CheckDiskVersion());
    EXPECT_EQ(0, m_Library.CallMessageCallback(u"c", 3, 0, false, nullptr));
    const std::vector<DiskRequest> expected = {
        {u"a", 1, 0, true, nullptr}, {u"b", 2, 5, true, nullptr}, {u"c", 3, 0, false, nullptr}};
    EXPECT_EQ(expected, m_Requests);
}

// The book is built once per process and each case gets a fresh copy: every case, whichever
// runs first, must find the book exactly as built and in its own folder, however the cases
// before it changed the files, the tables, the attributes and the drive map.
class FixtureCopyTest : public MediaFixtureBookTest, public ::testing::WithParamInterface<int> {};

TEST_P(FixtureCopyTest, EachCaseStartsFromTheBookAsBuilt) {
    namespace fs = std::filesystem;
    KrdBook& book = *Book();
    // The library and the book name this case's folder.
    wstring path;
    ASSERT_TRUE(
        book.GetKindPath(path, KrdLibraryKind::kViewdataTable, KrdPathLocation::kDataOnly, false));
    EXPECT_EQ(0u, path.find(WinPath(BookFolder()))) << NarrowText(path);
    EXPECT_FALSE(plat::fs::DriveRoot(kFixtureDiskDrive));

    // As built.
    const fs::path stray = BookFolder() / "left-by-a-case.txt";
    EXPECT_FALSE(fs::exists(stray));
    EXPECT_FALSE(fs::exists(DiskBookFolder() / "left-by-a-case.txt"));
    EXPECT_FALSE(fs::exists(BookFolder() / "locked"));
    const auto& [firstName, firstBytes] = MediaFixtureLibraryFiles().front();
    const fs::path firstFile = BookFolder() / NarrowText(firstName);
    ASSERT_TRUE(fs::exists(firstFile));
    EXPECT_EQ(firstBytes, ReadFileBytes(firstFile));
    {
        KrdPreferences attributes;
        ASSERT_TRUE(attributes.Open(WinPath(BookFolder() / "attributes")));
        wstring value;
        EXPECT_FALSE(attributes.GetString(u"LeftByACase", value));
    }
    std::unique_ptr<KrdTable> pTree = book.OpenTreeTable(0);
    ASSERT_TRUE(pTree);
    EXPECT_EQ(static_cast<std::int32_t>(MediaFixtureArticles().size()), pTree->GetRecordCount());
    EXPECT_NE(0, pTree->SeekUInt32(900 + GetParam(), "ID", true));

    // Changes the next case must not see.
    ASSERT_TRUE(pTree->AppendStart() == 0 && pTree->Blank() == 0 &&
                pTree->AssignUInt32("ID", 900 + GetParam()) == 0 && pTree->Append() == 0);
    pTree.reset();
    WriteBookAttribute(false, u"LeftByACase", u"yes");
    WriteFileBytes(stray, "x");
    WriteFileBytes(firstFile, "changed");
    InsertDisk();
    WriteFileBytes(DiskBookFolder() / "left-by-a-case.txt", "x");
    // A folder the case made read-only, with a file in it.
    fs::create_directories(BookFolder() / "locked");
    WriteFileBytes(BookFolder() / "locked" / "file.txt", "x");
    fs::permissions(BookFolder() / "locked", fs::perms::owner_write, fs::perm_options::remove);
}

INSTANTIATE_TEST_SUITE_P(Cases, FixtureCopyTest, ::testing::Range(0, 3));

}  // namespace
