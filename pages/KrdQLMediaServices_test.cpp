// The services and remaining operations of the media object, on the fixture book and as
// tables of cases.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "attributes/KrdTemplatePrefs.h"
#include "datamodel/KrdDOID.h"
#include "foundation/KruText.h"
#include "foundation/PackedCounterText.h"
#include "library/KrdBookDO.h"
#include "library/KrdHostObject.h"
#include "library/KrdHostObjects.h"
#include "library/KrdLibrary.h"
#include "library/KrdOpenTable.h"
#include "library/testsupport/MediaFixtureBook.h"
#include "pages/KrdPageFields.h"
#include "pages/KrdQLMediaDO.h"
#include "storage/KrdTable.h"

namespace {

using quillora::testing::DiskAnswer;
using quillora::testing::kFixtureDiskName;
using quillora::testing::MediaFixtureBookTest;

class MediaServicesTest : public MediaFixtureBookTest {
protected:
    std::unique_ptr<KrdQLMediaDO> Media(std::uint32_t in_lID) {
        return std::make_unique<KrdQLMediaDO>(Book(), KrdLocalMOID(in_lID));
    }

    // A table of the data folder opened at its base path (relative to the data folder).
    std::unique_ptr<KrdTable> DataTable(const std::string& in_Name) {
        std::unique_ptr<KrdTable> pTable =
            OpenExistingTable(1, quillora::testing::WinPath(DataFolder() / in_Name));
        EXPECT_TRUE(pTable) << in_Name;
        return pTable;
    }
};

TEST(MediaObjectIDTest, FormatObjectIDKeepsEveryDigit) {
    struct Case {
        std::uint32_t m_lOwnID;
        std::uint32_t m_lID;
        const char16_t* m_pText;
    };
    const Case cases[] = {
        {12, 0, u"000000012"},           {1234567890, 0, u"1234567890"},
        {234567890, 0, u"234567890"},    {5, 77, u"000000077"},
        {999999999, 0, u"999999999"},    {1000000000, 0, u"1000000000"},
        {4294967295u, 0, u"4294967295"}, {5, 1234567890, u"1234567890"},
    };
    for (const Case& test : cases) {
        KrdQLMediaDO media;
        ASSERT_TRUE(media.SetID(KrdLocalMOID(test.m_lOwnID)));
        wstring text = u"stale";
        EXPECT_EQ(test.m_pText, media.FormatObjectID(text, test.m_lID)) << test.m_lOwnID;
    }
    // Ten-digit ids that differ only in their first digit stay apart.
    KrdQLMediaDO first;
    KrdQLMediaDO second;
    first.SetID(KrdLocalMOID(1234567890));
    second.SetID(KrdLocalMOID(234567890));
    wstring a;
    wstring b;
    EXPECT_NE(first.FormatObjectID(a, 0), second.FormatObjectID(b, 0));
    // No own id: 0.
    EXPECT_EQ(u"000000000", KrdQLMediaDO().FormatObjectID(a, 0));
}

TEST(MediaObjectTextTest, GetTextCounterPartTakesTheLastUnderscoredPart) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"page_12_", u"_12_"}, {u"a_b_c", u"_b_"}, {u"p_1_2_3", u"_2_"},
        {u"_a_", u"_a_"},       {u"__", u"__"},     {u"x_y", u""},
        {u"plain", u""},        {u"", u""},         {u"_", u""},
    };
    for (const auto& [pText, pPart] : cases) {
        KrdQLMediaDO media;
        media.SetExtraText(pText);
        wstring part = u"stale";
        EXPECT_EQ(pPart, media.GetTextCounterPart(part)) << NarrowText(pText);
    }
}

// The book-media URL: each value is escaped for its place, so that an id or a book id text
// cannot change the address; the tokens that have no value stay.
TEST_F(MediaServicesTest, BuildBookMediaURLEscapesEveryValue) {
    WriteBookAttribute(
        false, u"URL Base",
        u"http://media.example/get?isbn=**isbn**&id=**bookmediaaidee**&reg=**aidee**&embedded="
        u"**kenOlo**&format=**Sug**");
    Book()->FreeAttributeCache();
    struct Case {
        const char* m_pName;
        bool m_bEmbedded;
        bool m_bSecond;
        const char16_t* m_pIDText;
        const char16_t* m_pURL;
    };
    const Case cases[] = {
        {"own id, first medium", false, false, u"ignored",
         u"http://media.example/get?isbn=0-00-000001-X&id=000000005&reg=**aidee**&embedded=false"
         u"&format=2"},
        {"own id, second medium", false, true, u"ignored",
         u"http://media.example/get?isbn=0-00-000001-X&id=000000005&reg=**aidee**&embedded=false"
         u"&format=1"},
        {"embedded id text", true, false, u"42",
         u"http://media.example/get?isbn=0-00-000001-X&id=42&reg=**aidee**&embedded=true"
         u"&format=2"},
        {"an id text with address characters", true, false, u"1&reg=evil#x y",
         u"http://media.example/get?isbn=0-00-000001-X&id=1%26reg%3Devil%23x%20y&reg=**aidee**"
         u"&embedded=true&format=2"},
        {"an id text holding a token", true, false, u"**aidee**",
         u"http://media.example/get?isbn=0-00-000001-X&id=%2A%2Aaidee%2A%2A&reg=**aidee**"
         u"&embedded=true&format=2"},
    };
    InsertDisk();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pName);
        std::unique_ptr<KrdQLMediaDO> pMedia = Media(5);
        int lLocation = 0;
        int lWhere = 0;
        ASSERT_NE(nullptr, pMedia->LocateViewData(5, &lLocation, &lWhere));
        ASSERT_NE(nullptr, pMedia->LoadMediaRecord(502, true, &lLocation, &lWhere));
        pMedia->SetEmbedded(test.m_bEmbedded);
        wstring url;
        EXPECT_EQ(test.m_pURL, pMedia->BuildBookMediaURL(test.m_bSecond, test.m_pIDText, url));
    }
}

// The section title and text come from the ancestor at the book's merging level, when the
// object lies deeper than it.
TEST_F(MediaServicesTest, SectionTitlesFollowTheMergingLevel) {
    struct Case {
        std::uint32_t m_lID;
        std::uint16_t m_wMerging;
        const char16_t* m_pTitle;
        const char16_t* m_pSection;
    };
    const Case cases[] = {
        {8, 0, u"Shelf marks - The Librarian's Handbook", u"The Librarian's Handbook"},
        {8, 1, u"Shelf marks - The Librarian's Handbook", u"The Librarian's Handbook"},
        {8, 2, u"Shelf marks - Shelving", u"Shelving"},
        {8, 3, u"Shelf marks", u""},
        {8, 4, u"Shelf marks", u""},
        {3, 1, u"Shelving - The Librarian's Handbook", u"The Librarian's Handbook"},
        {3, 2, u"Shelving", u""},
        {1, 0, u"The Librarian's Handbook - The Librarian's Handbook", u"The Librarian's Handbook"},
        {1, 1, u"The Librarian's Handbook", u""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.m_lID) + " at " + std::to_string(test.m_wMerging));
        Book()->SetCachedMergingLevel(test.m_wMerging);
        std::unique_ptr<KrdQLMediaDO> pMedia = Media(test.m_lID);
        wstring text;
        EXPECT_EQ(test.m_pTitle, pMedia->GetNumberedTitle(text, false));
        EXPECT_EQ(test.m_pSection, pMedia->GetNumberedTitle(text, true));
        EXPECT_EQ(test.m_pSection, *pMedia->GetSecondaryText());
        EXPECT_EQ(test.m_pTitle, pMedia->GetNumberedText(text, false));
        EXPECT_EQ(test.m_pSection, pMedia->GetNumberedText(text, true));
    }
    // A section title set from outside stands until replaced.
    Book()->SetCachedMergingLevel(2);
    std::unique_ptr<KrdQLMediaDO> pMedia = Media(8);
    EXPECT_TRUE(pMedia->SetSecondaryText(u"Elsewhere"));
    wstring text;
    EXPECT_EQ(u"Shelf marks - Elsewhere", pMedia->GetNumberedTitle(text, false));
    // The search title pairs the sort keys.
    wstring key;
    wstring sectionKey;
    pMedia->GetSortKey(key);
    Media(3)->GetSortKey(sectionKey);
    EXPECT_EQ(key + u" - " + sectionKey, pMedia->GetSearchTitle(text));
}

// The disk status and the disk's name, from the view data at hand and the library's swap
// table.
TEST_F(MediaServicesTest, DiskStatusAndNameFollowTheSwapTable) {
    EXPECT_EQ(kQLMediaDiskAvailable, Media(1)->CheckDiskNeeded());
    EXPECT_EQ(kQLMediaDiskNeeded, Media(8)->CheckDiskNeeded());
    EXPECT_TRUE(m_Requests.empty());
    InsertDisk();
    EXPECT_EQ(kQLMediaDiskAvailable, Media(8)->CheckDiskNeeded());
    EXPECT_EQ(kQLMediaBookNotLoaded, KrdQLMediaDO().CheckDiskNeeded());

    wstring name = u"stale";
    EXPECT_EQ(kFixtureDiskName, Media(8)->GetInsertDiskText(name));
    EXPECT_EQ(u"", KrdQLMediaDO().GetInsertDiskText(name));

    // A book that the swap table does not hold: its display name, and no disk is needed.
    {
        std::unique_ptr<KrdTable> pSwap = DataTable("swap");
        ASSERT_EQ(0, pSwap->SeekString(u"0-00-000001-X", "ISBN", true));
        ASSERT_EQ(0, pSwap->AssignString("ISBN", u"0-00-000009-9"));
        ASSERT_EQ(0, pSwap->Flush());
    }
    EjectDisk();
    wstring display;
    Book()->GetBookDO()->GetDisplayName(display, 0);
    EXPECT_EQ(display, Media(8)->GetInsertDiskText(name));
    EXPECT_EQ(kQLMediaDiskAvailable, Media(8)->CheckDiskNeeded());
    EXPECT_TRUE(m_Requests.empty());
}

// The annotation counter of the record, and the children it adds in the annotated tree.
TEST_F(MediaServicesTest, NoteCountReadsThePackedCounter) {
    EXPECT_EQ(0, Media(8)->GetNoteCount());
    EXPECT_EQ(0, KrdQLMediaDO().GetNoteCount());
    {
        std::unique_ptr<KrdTable> pTree = DataTable("Books/0-00-000001-X/tree");
        ASSERT_EQ(0, pTree->SeekUInt32(3, "ID", true));
        PackedCounterText counter;
        counter.InitFromText(u"");
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(counter.Increment());
        }
        ASSERT_EQ(0, pTree->AssignString("USERNOTE", counter.GetText()));
        ASSERT_EQ(0, pTree->Flush());
    }
    std::unique_ptr<KrdQLMediaDO> pMedia = Media(3);
    EXPECT_EQ(3, pMedia->GetNoteCount());
    EXPECT_EQ(2u, pMedia->GetNumChildren());
    pMedia->SetChildDSType(19);
    EXPECT_EQ(5u, pMedia->GetNumChildren());
}

// Identity: the same book and id; the parent test by the parent id.
TEST_F(MediaServicesTest, IdentityAndParentTests) {
    std::unique_ptr<KrdQLMediaDO> pShelfMarks = Media(8);
    EXPECT_TRUE(pShelfMarks->IsSame(*Media(8)));
    EXPECT_FALSE(pShelfMarks->IsSame(*Media(9)));
    KrdQLMediaDO lone;
    lone.SetID(KrdLocalMOID(8));
    EXPECT_FALSE(pShelfMarks->IsSame(lone));
    EXPECT_FALSE(lone.IsSame(*pShelfMarks));

    EXPECT_TRUE(pShelfMarks->IsSameInBook(*Media(3)));
    EXPECT_FALSE(pShelfMarks->IsSameInBook(*Media(1)));
    EXPECT_FALSE(Media(1)->IsSameInBook(*Media(1)));
    EXPECT_FALSE(pShelfMarks->IsSameInBook(lone));
}

// The template set and user preferences are attached once; the page folder gets one backslash.
TEST_F(MediaServicesTest, EnsureTemplatePrefsAttachesOnce) {
    std::unique_ptr<KrdQLMediaDO> pMedia = Media(1);
    pMedia->GetExporter().SetPageFolder(u"C:\\pages");
    pMedia->EnsureTemplatePrefs();
    EXPECT_EQ(u"C:\\pages\\", pMedia->GetExporter().GetPageFolder());
    EXPECT_EQ(Book()->GetTemplatePrefs(), pMedia->GetAttachedTemplatePrefs());
    EXPECT_EQ(&m_Library.GetUserPreferences(), pMedia->GetAttachedUserPreferences());
    pMedia->EnsureTemplatePrefs();
    EXPECT_EQ(u"C:\\pages\\", pMedia->GetExporter().GetPageFolder());
    pMedia->GetExporter().SetPageFolder(u"");
    pMedia->EnsureTemplatePrefs();
    EXPECT_EQ(u"", pMedia->GetExporter().GetPageFolder());
}

// Second media: a linked record, a link to nothing, stored media and other codes.
TEST_F(MediaServicesTest, SelectSecondMediumByLocation) {
    InsertDisk();
    struct Case {
        std::uint32_t m_lID;
        int m_lLocation;
        bool m_bResult;
        int m_lLocationAfter;
        std::int16_t m_sFormat;
        bool m_bLinked;
        std::uint32_t m_lTableID;  // the record the handle is on afterwards; 0: not checked
    };
    const Case cases[] = {
        {9, 1, true, 1, -1, true, 5},   // linked to record 5
        {10, 1, true, 4, 1, true, 0},   // linked to a record that no table holds
        {8, 1, false, 1, 0, false, 8},  // no link
        {9, 2, true, 2, 2, false, 9},   // stored: FORMAT2
        {9, 4, true, 4, 2, false, 9},
        {9, 7, true, 7, -1, false, 9},  // another code: nothing changes
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.m_lID) + " " + std::to_string(test.m_lLocation));
        std::unique_ptr<KrdQLMediaDO> pMedia = Media(test.m_lID);
        int lLocation = 0;
        int lWhere = 0;
        KrdTable* pTable = pMedia->LocateViewData(test.m_lID, &lLocation, &lWhere);
        ASSERT_NE(nullptr, pTable);
        const std::int16_t sBefore = pMedia->GetSecondMediumFormat();
        int lSecond = test.m_lLocation;
        EXPECT_EQ(test.m_bResult, pMedia->SelectSecondMedium(pTable, lSecond, false));
        EXPECT_EQ(test.m_lLocationAfter, lSecond);
        EXPECT_EQ(test.m_sFormat < 0 ? sBefore : test.m_sFormat, pMedia->GetSecondMediumFormat());
        EXPECT_EQ(test.m_bLinked, pMedia->IsSecondMediumLinked());
        if (test.m_lTableID != 0) {
            std::uint32_t lRecord = 0;
            EXPECT_EQ(0, pTable->GetUInt32("ID", lRecord));
            EXPECT_EQ(test.m_lTableID, lRecord);
        }
    }
    EXPECT_TRUE(m_Requests.empty());
}

}  // namespace

namespace {

// A host's page filter that marks the page it sees and notes what it was told.
class MarkingHost : public KrdHostObject {
public:
    bool FilterPage(std::uint32_t in_lID, wstring& io_Page, int in_lOption,
                    bool in_bArticle) override {
        m_Calls.push_back(std::to_string(in_lID) + " option " + std::to_string(in_lOption) +
                          (in_bArticle ? " article type" : " other type"));
        io_Page += u"<!--filtered-->";
        return true;
    }
    std::vector<std::string> m_Calls;
};

// The page filter runs over the page's body only while the generator allows it and the host
// object lent to the media object is one the library has registered; a host object the
// library no longer knows is never called, and the media object forgets it.
TEST_F(MediaServicesTest, ThePageFilterCallsOnlyARegisteredHostObject) {
    struct Case {
        const char* m_pName;
        bool m_bLent;
        bool m_bRegistered;
        int m_lFilterAllowed;
        bool m_bCalled;
        bool m_bStillLent;
    } const kCases[] = {
        {"registered and allowed", true, true, 1, true, true},
        {"no longer registered", true, false, 1, false, false},
        {"filter not allowed", true, true, 0, false, true},
        {"nothing lent", false, true, 1, false, false},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.m_pName);
        MarkingHost host;
        KrdHostObjects& registered = m_Library.GetHostObjects();
        if (test.m_bRegistered) {
            registered.Register(&host);
        }
        std::unique_ptr<KrdQLMediaDO> pMedia = Media(1);
        pMedia->SetMediaFlags(pMedia->GetMediaFlags() | kMediaFlagPageFilter);
        if (test.m_bLent) {
            pMedia->SetAssociatedObject(static_cast<KrdHostObject*>(&host));
        }
        wstring text;
        wstring name;
        bool bOwnPage = false;
        pMedia->GetPageText(text, u"C:\\pages", name, 0, bOwnPage, test.m_lFilterAllowed);
        registered.Unregister(&host);

        // Article 1 is an HTML article (media type 9), which is not of an article type.
        EXPECT_EQ(test.m_bCalled ? std::vector<std::string>{"1 option 0 other type"}
                                 : std::vector<std::string>{},
                  host.m_Calls);
        EXPECT_EQ(test.m_bCalled, text.find(u"<!--filtered-->") != wstring::npos)
            << NarrowText(text);
        EXPECT_NE(wstring::npos, text.find(u"The handbook, updated.")) << NarrowText(text);
        EXPECT_EQ(
            test.m_bStillLent ? static_cast<void*>(static_cast<KrdHostObject*>(&host)) : nullptr,
            pMedia->GetAssociatedObject());
    }
}

// The page text keeps the folder it is asked for and gives the resolved medium; an object
// without a book gives nothing and asks nobody.
TEST_F(MediaServicesTest, GetPageTextGivesTheResolvedMediumOrNothing) {
    // Article 1's medium is HTML view data (the update's): its text, then a line break that
    // clears the floating media, in the page frame. While the page text is asked for, the
    // frame's heading marker stays for the caller.
    std::unique_ptr<KrdQLMediaDO> pMedia = Media(1);
    wstring text = u"stale";
    wstring name;
    bool bOwnPage = false;
    pMedia->GetPageText(text, u"C:\\pages", name, 0, bOwnPage, 1);
    EXPECT_TRUE(text.starts_with(u"<HTML><HEAD>")) << NarrowText(text);
    EXPECT_TRUE(
        text.ends_with(u"<!**HosafaElyona**><p>The handbook, updated.</p>"
                       u"<BR CLEAR=\"ALL\"></BODY></HTML>"))
        << NarrowText(text);
    EXPECT_EQ(u"C:\\pages\\", pMedia->GetExporter().GetPageFolder());
    EXPECT_EQ(Book()->GetTemplatePrefs(), pMedia->GetAttachedTemplatePrefs());
    for (std::size_t i = 0; i < KrdQLMediaLocator::kCachedTableCount; ++i) {
        EXPECT_EQ(nullptr, pMedia->GetLocator().GetCachedTable(
                               static_cast<KrdQLMediaLocator::CachedTable>(i)));
    }
    KrdQLMediaDO lone;
    text = u"stale";
    EXPECT_EQ(u"", lone.GetPageText(text, u"C:\\pages", name, 0, bOwnPage, 1));
    EXPECT_TRUE(m_Requests.empty());
}

}  // namespace
