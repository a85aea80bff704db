/*
 * Checks the media fixture itself, so that tests built on it can rely on its tree table, its disk
 * and its host callback. The first test compares the book's tree rows with the article list, then
 * puts the disk in by hand. The second lets scripted answers do that through the library's message
 * callback. In both, CheckDiskVersion shows the disk's state: 3 while it is out, 1 once it is in.
 */
#include "tools/testsupport/MediaFixtureBook.h"

#include <gtest/gtest.h>

#include <memory>

#include "datamodel/KrdLibraryKind.h"
#include "library/KrdOpenTable.h"
#include "storage/KrdTable.h"

namespace {

using quillora::testing::DiskAnswer;
using quillora::testing::DiskRequest;
using quillora::testing::kFixtureDiskName;
using quillora::testing::MediaFixtureArticles;
using quillora::testing::MediaFixtureBookTest;

using FixtureTest = MediaFixtureBookTest;

// The book reads the tree, finds its disk by name and sees the disk only when it is in.
TEST_F(FixtureTest, TheBookStartsWithItsDiskOut) {
    KrdBook& book = *Book();
    std::unique_ptr<KrdTable> pTree = book.OpenTreeTable(0);
    ASSERT_TRUE(pTree);
    for (const auto& article : MediaFixtureArticles()) {
        SCOPED_TRACE(article.m_lID);
        // A failed seek ends the test here, since the reads below depend on the row it found.
        ASSERT_EQ(0, pTree->SeekUInt32(article.m_lID, "ID", true));
        wstring author;
        EXPECT_EQ(0, pTree->GetString("AUTHOR", author));
        EXPECT_EQ(wstring(article.m_pAuthor), author);
        char cPlacement = 0;
        EXPECT_EQ(0, pTree->GetChar("MOTYPE", cPlacement));
        // Plain char may be signed: a stored byte of 200 would read as -56 without the cast.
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
    // The host's 1 alone does not mean the disk is in: kYesWithoutDisk returns it too.
    EXPECT_EQ(3, Book()->CheckDiskVersion());
    EXPECT_EQ(1, m_Library.CallMessageCallback(u"b", 2, 5, true, nullptr));
    EXPECT_EQ(1, Book()->CheckDiskVersion());
    // Two answers were scripted, so this third call gets the refusal, 0.
    EXPECT_EQ(0, m_Library.CallMessageCallback(u"c", 3, 0, false, nullptr));
    // The refused request is expected too, and the vector comparison also checks count and order.
    const std::vector<DiskRequest> expected = {
        {u"a", 1, 0, true, nullptr}, {u"b", 2, 5, true, nullptr}, {u"c", 3, 0, false, nullptr}};
    EXPECT_EQ(expected, m_Requests);
}

}  // namespace
