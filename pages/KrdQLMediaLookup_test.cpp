// The media record lookup on the fixture book: where a record is found, what the host is asked
// for and when, and what the lookup leaves in the object.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/KrdDOID.h"
#include "foundation/KruText.h"
#include "foundation/config/KruLocations.h"
#include "library/KrdBookDO.h"
#include "library/testsupport/MediaFixtureBook.h"
#include "pages/KrdMediaDBDO.h"
#include "pages/KrdMediaFlags.h"
#include "pages/KrdQLMediaDO.h"
#include "storage/KrdTable.h"

namespace {

using quillora::testing::DiskAnswer;
using quillora::testing::DiskRequest;
using quillora::testing::kFixtureDiskName;
using quillora::testing::MediaFixtureBookTest;

class MediaLookupTest : public MediaFixtureBookTest {
protected:
    std::unique_ptr<KrdQLMediaDO> Media(std::uint32_t in_lID) {
        return std::make_unique<KrdQLMediaDO>(Book(), KrdLocalMOID(in_lID));
    }

    // The request kinds the host saw, in order.
    std::vector<int> RequestKinds() const {
        std::vector<int> kinds;
        for (const DiskRequest& request : m_Requests) {
            kinds.push_back(request.m_lKind);
        }
        return kinds;
    }

    void Reset(bool in_bDiskIn) {
        m_Requests.clear();
        m_Answers.clear();
        if (in_bDiskIn) {
            InsertDisk();
        } else {
            EjectDisk();
        }
    }

    static wstring Field(KrdTable& io_Table, const char* in_pField) {
        wstring value;
        EXPECT_EQ(0, io_Table.GetString(in_pField, value)) << in_pField;
        return value;
    }
};

// Where each record is found, in which order the tables are searched and which disk requests
// the search makes, for records of every "LOCATION" in the library's and the disk's copies.
TEST_F(MediaLookupTest, LocateViewDataSearchesLibraryThenDiskAndAsksTheHost) {
    struct Case {
        const char* m_pName;
        std::uint32_t m_lID;
        MediaFlags m_lExtraFlags;
        bool m_bMayLoad;
        bool m_bDiskIn;
        std::vector<DiskAnswer> m_Answers;
        bool m_bFound;
        int m_lWhere;
        int m_lLocation;
        std::uint16_t m_wFormat;
        const char16_t* m_pViewData;  // "VIEWDATA" of the record handed out
        std::vector<int> m_RequestKinds;
    };
    using A = DiskAnswer;
    const Case cases[] = {
        {"the update's view data before the book's",
         1,
         0,
         true,
         true,
         {},
         true,
         1,
         3,
         8,
         u"<p>The handbook, updated.</p>",
         {}},
        {"the library before the disk",
         4,
         0,
         true,
         true,
         {},
         true,
         1,
         3,
         8,
         u"<p>Lending, as installed.</p>",
         {}},
        {"a file of the book folder", 2, 0, true, false, {}, true, 1, 2, 8, u"cataloguing.htm", {}},
        {"nothing stored", 3, 0, true, false, {}, true, 1, 0, 0, u"", {}},
        {"a medium elsewhere",
         6,
         0,
         true,
         false,
         {},
         true,
         1,
         4,
         2,
         u"http://media.example/card.jpg",
         {}},
        {"a media record in the library", 5, 0, true, false, {}, true, 1, 2, 2, u"card.jpg", {}},
        {"only on the disk: the host brings it",
         8,
         0,
         true,
         false,
         {A::kInsert},
         true,
         2,
         2,
         8,
         u"shelfmarks.htm",
         {1}},
        {"only on the disk, in its drive already",
         8,
         0,
         true,
         true,
         {},
         true,
         2,
         2,
         8,
         u"shelfmarks.htm",
         {}},
        {"only on the disk: the host refuses",
         8,
         0,
         true,
         false,
         {A::kRefuse},
         false,
         0,
         0,
         0,
         u"",
         {1, 1}},
        {"the host says yes without the disk",
         8,
         0,
         true,
         false,
         {A::kYesWithoutDisk},
         false,
         0,
         0,
         0,
         u"",
         {1, 1, 1}},
        {"may-load clear: no request", 8, 0, false, false, {A::kInsert}, false, 0, 0, 0, u"", {}},
        {"no-disk flag: no request",
         8,
         kMediaFlagBarePage,
         true,
         false,
         {A::kInsert},
         false,
         0,
         0,
         0,
         u"",
         {}},
        {"a media page asks with kind 2 after a refusal",
         8,
         kMediaFlagPrinting,
         true,
         false,
         {A::kRefuse, A::kInsert},
         true,
         2,
         2,
         8,
         u"shelfmarks.htm",
         {1, 2}},
        {"a media record only on the disk",
         7,
         0,
         true,
         false,
         {A::kInsert},
         true,
         2,
         2,
         1,
         u"drawer.gif",
         {1}},
        {"a media record only on the disk: may-load clear",
         7,
         0,
         false,
         false,
         {A::kInsert},
         false,
         0,
         0,
         0,
         u"",
         {}},
        {"a media record that no table holds, library media only",
         11,
         kMediaFlagExport,
         true,
         true,
         {},
         true,
         2,
         4,
         2,
         u"",
         {}},
        {"a media record that no table holds", 11, 0, true, true, {}, false, 0, 0, 0, u"", {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pName);
        Reset(test.m_bDiskIn);
        m_Answers.assign(test.m_Answers.begin(), test.m_Answers.end());
        std::unique_ptr<KrdQLMediaDO> pMedia = Media(test.m_lID);
        pMedia->SetMediaFlags(pMedia->GetMediaFlags() | test.m_lExtraFlags);
        pMedia->SetMayLoad(test.m_bMayLoad);
        int lLocation = -1;
        int lWhere = -1;
        KrdTable* pTable = pMedia->LocateViewData(test.m_lID, &lLocation, &lWhere);
        EXPECT_EQ(test.m_RequestKinds, RequestKinds());
        EXPECT_EQ(test.m_lID, pMedia->GetLocator().GetLookedUpID());
        ASSERT_EQ(test.m_bFound, pTable != nullptr);
        if (pTable != nullptr) {
            EXPECT_EQ(test.m_lWhere, lWhere);
            EXPECT_EQ(test.m_lLocation, lLocation);
            EXPECT_EQ(test.m_wFormat, pMedia->GetFirstMediumFormat());
            EXPECT_EQ(wstring(test.m_pViewData), Field(*pTable, "VIEWDATA"));
        }
        for (const DiskRequest& request : m_Requests) {
            EXPECT_EQ(kFixtureDiskName, request.m_Text);
            EXPECT_EQ(0, request.m_lValue);
            EXPECT_TRUE(request.m_bFlag);
        }
        EXPECT_FALSE(pMedia->GetLocator().IsDiskRequested());
    }
}

// What a found medium leaves in the object: the linked flag, the media DB id of the view data
// and the one media record that it holds.
TEST_F(MediaLookupTest, TheLookupKeepsOneMediaRecordAndTheLinkState) {
    InsertDisk();
    std::unique_ptr<KrdQLMediaDO> pMedia = Media(5);
    int lLocation = 0;
    int lWhere = 0;
    ASSERT_NE(nullptr, pMedia->LocateViewData(5, &lLocation, &lWhere));
    EXPECT_TRUE(pMedia->IsSecondMediumLinked());
    EXPECT_EQ(501u, pMedia->GetLocator().GetViewDataMediaDBID());
    ASSERT_NE(nullptr, pMedia->GetLocator().GetMediaRecord(false));
    EXPECT_EQ(nullptr, pMedia->GetLocator().GetMediaRecord(true));
    EXPECT_EQ(501u, pMedia->GetLocator().GetMediaRecord(false)->GetMediaDBID());

    // A second medium's record replaces the first's.
    ASSERT_NE(nullptr, pMedia->LoadMediaRecord(502, true, &lLocation, &lWhere));
    EXPECT_EQ(2, lWhere);
    EXPECT_EQ(1, pMedia->GetSecondMediumFormat());
    EXPECT_EQ(nullptr, pMedia->GetLocator().GetMediaRecord(false));
    ASSERT_NE(nullptr, pMedia->GetLocator().GetMediaRecord(true));

    // View data of its own clears what the media database left.
    ASSERT_NE(nullptr, pMedia->LocateViewData(2, &lLocation, &lWhere));
    EXPECT_FALSE(pMedia->IsSecondMediumLinked());
    EXPECT_EQ(0u, pMedia->GetLocator().GetViewDataMediaDBID());
    pMedia->CloseCachedTables();
    for (std::size_t i = 0; i < KrdQLMediaLocator::kCachedTableCount; ++i) {
        EXPECT_EQ(nullptr, pMedia->GetLocator().GetCachedTable(
                               static_cast<KrdQLMediaLocator::CachedTable>(i)));
    }
}

// What an object answers from its lookup and its page: the first medium's format, the view data
// and media DB id that a lookup of its own id finds, whether its second medium is linked, and
// its page text.
struct MediaAnswers {
    std::uint16_t m_wFormat = 0;
    wstring m_ViewData;
    std::uint32_t m_lViewDataMediaDBID = 0;
    bool m_bSecondMediumLinked = false;
    wstring m_PageText;

    bool operator==(const MediaAnswers&) const = default;
};

MediaAnswers AnswersOf(KrdQLMediaDO& io_Media) {
    MediaAnswers answers;
    answers.m_wFormat = io_Media.GetMediaFormat();
    int lLocation = 0;
    int lWhere = 0;
    if (KrdTable* pTable =
            io_Media.LocateViewData(io_Media.GetLocalIDValue(), &lLocation, &lWhere)) {
        EXPECT_EQ(0, pTable->GetString("VIEWDATA", answers.m_ViewData));
    }
    answers.m_lViewDataMediaDBID = io_Media.GetLocator().GetViewDataMediaDBID();
    answers.m_bSecondMediumLinked = io_Media.IsSecondMediumLinked();
    io_Media.CloseCachedTables();
    wstring name;
    bool bOwnPage = false;
    io_Media.GetPageText(answers.m_PageText, u"C:\\pages", name, 0, bOwnPage, 1);
    return answers;
}

// The lookup and page helpers of an object are its own: a copy or clone of an object whose
// helpers already worked answers as a new object of that article, and goes on answering after
// the original is gone (helpers bound to the original would read freed memory).
TEST_F(MediaLookupTest, ACopyOfAnObjectThatLookedUpAnswersOnItsOwn) {
    InsertDisk();
    for (std::uint32_t lID : {1u, 2u, 5u, 8u}) {
        SCOPED_TRACE(lID);
        const MediaAnswers expected = AnswersOf(*Media(lID));
        std::unique_ptr<KrdQLMediaDO> pOriginal = Media(lID);
        EXPECT_EQ(expected, AnswersOf(*pOriginal));
        int lLocation = 0;
        int lWhere = 0;
        // The original holds an open table in its cache while it is copied.
        ASSERT_NE(nullptr, pOriginal->LocateViewData(lID, &lLocation, &lWhere));
        std::unique_ptr<KrdDO> pClone = pOriginal->Clone();
        auto pCopy = std::make_unique<KrdQLMediaDO>(*pOriginal);
        pOriginal.reset();
        auto* pCloned = dynamic_cast<KrdQLMediaDO*>(pClone.get());
        ASSERT_NE(nullptr, pCloned);
        EXPECT_EQ(expected, AnswersOf(*pCloned));
        EXPECT_EQ(expected, AnswersOf(*pCopy));
    }
}

// An object read again onto another article answers for that article as a new object of it
// does, whatever its lookup and page found for the article before.
TEST_F(MediaLookupTest, AnObjectReadAgainAnswersForTheNewArticle) {
    InsertDisk();
    const std::pair<std::uint32_t, std::uint32_t> kRereads[] = {{5, 2}, {2, 5}, {1, 8}, {8, 1}};
    for (const auto& [lFirst, lSecond] : kRereads) {
        SCOPED_TRACE(std::to_string(lFirst) + " then " + std::to_string(lSecond));
        const MediaAnswers expected = AnswersOf(*Media(lSecond));
        std::unique_ptr<KrdQLMediaDO> pMedia = Media(lFirst);
        const MediaAnswers first = AnswersOf(*pMedia);
        EXPECT_FALSE(first == expected);
        std::unique_ptr<KrdTable> pTree = Book()->OpenTreeTable(1);
        ASSERT_TRUE(pTree);
        ASSERT_EQ(0, pTree->SeekUInt32(lSecond, "ID", true));
        ASSERT_TRUE(pMedia->ReadRecord(*pTree));
        EXPECT_EQ(expected, AnswersOf(*pMedia));
    }
}

// A disk that holds another version of the book: the host is asked with kind 3 (the disk's
// book is older) or 4 (newer), with the book's display name, until it refuses.
TEST_F(MediaLookupTest, AnotherVersionOnTheDiskIsAskedForByItsKind) {
    // The installed book: original version 1, updated to 3.
    WriteBookAttribute(false, u"Original Version #", u"1");
    WriteBookAttribute(false, u"Update Version #", u"3");
    struct Case {
        const char16_t* m_pDiskUpdate;
        int m_lKind;
    };
    const Case cases[] = {{u"0", 3}, {u"4", 4}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_lKind);
        WriteBookAttribute(true, u"Update Version #", test.m_pDiskUpdate);
        Reset(true);
        Answer({DiskAnswer::kYesWithoutDisk});
        std::unique_ptr<KrdQLMediaDO> pMedia = Media(8);
        int lLocation = 0;
        int lWhere = 0;
        EXPECT_EQ(nullptr, pMedia->LocateViewData(8, &lLocation, &lWhere));
        EXPECT_EQ(std::vector<int>({test.m_lKind, test.m_lKind}), RequestKinds());
        for (const DiskRequest& request : m_Requests) {
            EXPECT_EQ(Book()->GetDisplayName(), request.m_Text);
            EXPECT_FALSE(request.m_bFlag);
        }
        // The request is reported once, then forgotten.
        EXPECT_FALSE(pMedia->GetLocator().IsDiskRequested());

        // Under the no-disk flag the other version is not asked for.
        Reset(true);
        pMedia = Media(8);
        pMedia->SetMediaFlags(pMedia->GetMediaFlags() | kMediaFlagBarePage);
        EXPECT_EQ(nullptr, pMedia->LocateViewData(8, &lLocation, &lWhere));
        EXPECT_TRUE(m_Requests.empty());
    }
}

// When the disk comes in during the search for a medium of the media database, the pictures
// that the page code left in the program's "Temp" folder go, while the library is marked busy
// for the request; with no program folder nothing is deleted anywhere.
TEST_F(MediaLookupTest, TheDiskArrivingEmptiesTheProgramTempFolderOnly) {
    const std::filesystem::path temp = ProgramFolder() / "Temp";
    WriteFile(temp / "old.jpg", "from the old disk");
    Answer({DiskAnswer::kRefuse, DiskAnswer::kInsert});
    std::unique_ptr<KrdQLMediaDO> pMedia = Media(7);
    int lLocation = 0;
    int lWhere = 0;
    KrdTable* pTable = pMedia->LocateViewData(7, &lLocation, &lWhere);
    ASSERT_NE(nullptr, pTable);
    EXPECT_EQ(2, lWhere);
    EXPECT_EQ(u"drawer.gif", Field(*pTable, "VIEWDATA"));
    ASSERT_EQ(std::vector<int>({1, 1}), RequestKinds());
    EXPECT_EQ(0, m_Requests[0].m_StateByte);
    EXPECT_EQ(1, m_Requests[1].m_StateByte);
    EXPECT_EQ(0, m_Library.GetStateByte());
    EXPECT_FALSE(std::filesystem::exists(temp / "old.jpg"));

    // No program folder: a "Temp" beside the current folder is left alone.
    const std::filesystem::path current = TempPath("current");
    WriteFile(current / "Temp" / "keep.jpg", "not the program's");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(current);
    ResetLocationsForTest();
    wstring folder;
    ASSERT_FALSE(GetAppFolder(folder));
    Reset(false);
    Answer({DiskAnswer::kRefuse, DiskAnswer::kInsert});
    pMedia = Media(7);
    pTable = pMedia->LocateViewData(7, &lLocation, &lWhere);
    std::filesystem::current_path(before);
    EXPECT_NE(nullptr, pTable);
    EXPECT_EQ(std::vector<int>({1, 1}), RequestKinds());
    EXPECT_TRUE(std::filesystem::exists(current / "Temp" / "keep.jpg"));
}

// A CD-less product never asks for the disk to find a media record, and gives a medium whose
// record is on no disk the "not found" format 2.
TEST_F(MediaLookupTest, ACdlessProductDoesNotAskForMediaRecords) {
    SetCdless(true);
    InsertDisk();
    std::unique_ptr<KrdQLMediaDO> pMedia = Media(11);
    int lLocation = 0;
    int lWhere = 0;
    KrdTable* pTable = pMedia->LocateViewData(11, &lLocation, &lWhere);
    ASSERT_NE(nullptr, pTable);
    EXPECT_EQ(2, pMedia->GetFirstMediumFormat());
    EXPECT_EQ(2, lWhere);
    EXPECT_TRUE(m_Requests.empty());

    // With the disk out, a view data record only on the disk is asked for by the search.
    Reset(false);
    pMedia = Media(8);
    EXPECT_EQ(nullptr, pMedia->LocateViewData(8, &lLocation, &lWhere));
    EXPECT_EQ(std::vector<int>({1}), RequestKinds());
}

// The format is looked up without any request, and stays as it was when the record is not at
// hand; the cache is closed again.
TEST_F(MediaLookupTest, GetMediaFormatNeverAsksTheHost) {
    Answer({DiskAnswer::kInsert});
    std::unique_ptr<KrdQLMediaDO> pMedia = Media(8);
    pMedia->SetMediaFormat(7);
    EXPECT_EQ(7, pMedia->GetMediaFormat());
    EXPECT_TRUE(m_Requests.empty());
    EXPECT_TRUE(pMedia->IsMayLoad());
    InsertDisk();
    EXPECT_EQ(8, pMedia->GetMediaFormat());
    EXPECT_EQ(2, Media(5)->GetMediaFormat());
    EXPECT_EQ(nullptr, pMedia->GetLocator().GetCachedTable(KrdQLMediaLocator::kCachedDiskViewData));
    // The sample template set names no full-screen format.
    EXPECT_FALSE(pMedia->CanShowFullScreen());
}

// The host's requests: kinds 1 and 2 name the disk, the others the book; a notice names the
// book and hands it over.
TEST_F(MediaLookupTest, RequestsAndNoticesReachTheHost) {
    std::unique_ptr<KrdQLMediaDO> pMedia = Media(1);
    Answer({DiskAnswer::kYesWithoutDisk, DiskAnswer::kRefuse, DiskAnswer::kYesWithoutDisk,
            DiskAnswer::kYesWithoutDisk, DiskAnswer::kYesWithoutDisk});
    EXPECT_TRUE(pMedia->RequestDisk(1, 0));
    EXPECT_FALSE(pMedia->RequestDisk(2, 9));
    EXPECT_TRUE(pMedia->RequestDisk(3, 0));
    EXPECT_TRUE(pMedia->RequestDisk(4, 1));
    EXPECT_TRUE(pMedia->NotifyHost(0));
    const wstring book = Book()->GetDisplayName();
    const std::vector<DiskRequest> expected = {
        {kFixtureDiskName, 1, 0, true, nullptr},
        {kFixtureDiskName, 2, 9, true, nullptr},
        {book, 3, 0, false, nullptr},
        {book, 4, 1, false, nullptr},
        {book, 0, 0, false, Book()},
    };
    EXPECT_EQ(expected, m_Requests);

    // Without a book there is no one to ask.
    KrdQLMediaDO lone;
    EXPECT_FALSE(lone.RequestDisk(1, 0));
    EXPECT_FALSE(lone.NotifyHost(0));
    EXPECT_EQ(5u, m_Requests.size());
}

// The text of a view-data record by its location code: a file of the book folder, the record's
// own text, nothing for a medium elsewhere, and no change for any other code.
TEST_F(MediaLookupTest, LoadViewDataReadsByTheLocationCode) {
    std::unique_ptr<KrdQLMediaDO> pMedia = Media(2);
    int lLocation = 0;
    int lWhere = 0;
    KrdTable* pTable = pMedia->LocateViewData(2, &lLocation, &lWhere);
    ASSERT_NE(nullptr, pTable);
    const wstring folder = quillora::testing::WinPath(BookFolder()) + u"\\";
    struct Case {
        int m_lCode;
        bool m_bResult;
        const char16_t* m_pText;
    };
    const Case cases[] = {
        {2, true, u"<p>Cataloguing, as installed.</p>"},
        {3, true, u"cataloguing.htm"},
        {4, false, u"before"},
        {0, true, u"before"},
        {7, true, u"before"},
    };
    for (const Case& test : cases) {
        wstring text = u"before";
        EXPECT_EQ(test.m_bResult, pMedia->LoadViewData(*pTable, test.m_lCode, folder, text))
            << test.m_lCode;
        EXPECT_EQ(test.m_pText, text) << test.m_lCode;
    }
    // A file that is not there.
    wstring text;
    EXPECT_FALSE(pMedia->LoadViewData(*pTable, 2, folder + u"missing\\", text));
}

// The index text: the text of an HTML medium (the fixture's records 1 and 8 are HTML, in the
// record and in a file of the disk's book folder), found on the disk after asking for it; no
// request for a book whose stored status says so.
TEST_F(MediaLookupTest, ReadIndexTextFindsTheTextAndAsksOnlyWhenAllowed) {
    wstring text;
    EXPECT_TRUE(Media(1)->ReadIndexText(text));
    EXPECT_EQ(u"<p>The handbook, updated.</p>", text);

    Answer({DiskAnswer::kInsert});
    text.clear();
    std::unique_ptr<KrdQLMediaDO> pMedia = Media(8);
    EXPECT_TRUE(pMedia->ReadIndexText(text));
    EXPECT_EQ(u"<p>Shelf marks, from the disk.</p>", text);
    EXPECT_EQ(std::vector<int>({1}), RequestKinds());
    EXPECT_EQ(nullptr, pMedia->GetLocator().GetCachedTable(KrdQLMediaLocator::kCachedDiskViewData));

    Reset(false);
    Answer({DiskAnswer::kInsert});
    pMedia = Media(8);
    pMedia->SetMayLoad(false);
    text = u"untouched";
    EXPECT_FALSE(pMedia->ReadIndexText(text));
    EXPECT_EQ(u"untouched", text);
    EXPECT_TRUE(m_Requests.empty());
    EXPECT_TRUE(pMedia->IsMayLoad() == false);
}

}  // namespace
