// The native media object's record over the fixture book: reading and writing the tree table
// and the briefcase, the check against another object, ids, texts inherited down the tree
// (and a damaged tree whose parents run in a circle), and the lookups of other articles.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/files/FilesTestSupport.h"
#include "library/KrdBookDO.h"
#include "library/KrdBriefCase.h"
#include "library/KrdLibrary.h"
#include "library/KrdOpenTable.h"
#include "library/KrdQLBook.h"
#include "library/testsupport/MediaFixtureBook.h"
#include "pages/KrdMediaDBDO.h"
#include "pages/KrdQLMediaDO.h"
#include "storage/KrdTable.h"
#include "storage/KrdThreadTableState.h"

namespace {

using quillora::testing::kFixtureBookID;
using quillora::testing::MediaFixtureArticles;
using quillora::testing::MediaFixtureBookTest;
using quillora::testing::ReadFileBytes;
using quillora::testing::WinPath;
using quillora::testing::WriteFileBytes;

// The placements of the fixture's articles.
constexpr std::uint8_t kMC = 1;
constexpr std::uint8_t kME = 2;
constexpr std::uint8_t kAMI = 3;
constexpr std::uint8_t kMB = 5;

// A book whose attributes are not loaded (the library marks its books loaded as it loads them).
class UnloadedBook : public KrdQLBook {
public:
    bool IsAttributesLoaded() const override { return false; }
};

class QLMediaRecordTest : public MediaFixtureBookTest {
protected:
    std::unique_ptr<KrdQLMediaDO> Article(std::uint32_t in_lID) {
        return std::make_unique<KrdQLMediaDO>(Book(), KrdLocalMOID(in_lID));
    }

    // The book's tree table positioned on the article (the test fails when it is not there).
    std::unique_ptr<KrdTable> TreeAt(std::uint32_t in_lID) {
        std::unique_ptr<KrdTable> pTree = Book()->OpenTreeTable(0);
        EXPECT_TRUE(pTree);
        if (pTree) {
            EXPECT_EQ(0, pTree->SeekUInt32(in_lID, "ID", true)) << in_lID;
        }
        return pTree;
    }

    // Rewrites the article's "PARENTID" in the tree table, as a damaged table would hold it.
    void SetStoredParent(std::uint32_t in_lID, std::uint32_t in_lParent) {
        std::unique_ptr<KrdTable> pTree = TreeAt(in_lID);
        ASSERT_EQ(0, pTree->AssignUInt32("PARENTID", in_lParent));
        ASSERT_EQ(0, pTree->Flush());
    }

    // The briefcase table positioned on the entry.
    std::unique_ptr<KrdTable> BriefcaseAt(std::uint32_t in_lEntry) {
        std::unique_ptr<KrdTable> pTable = m_Library.GetBriefCase()->OpenTable();
        EXPECT_TRUE(pTable);
        if (pTable) {
            EXPECT_EQ(0, pTable->SeekUInt32(in_lEntry, "ID", true)) << in_lEntry;
        }
        return pTable;
    }
};

// Every article of the fixture reads back with the fields it was written with.
TEST_F(QLMediaRecordTest, EveryArticleReadsItsRecord) {
    for (const auto& article : MediaFixtureArticles()) {
        SCOPED_TRACE(article.m_lID);
        const std::unique_ptr<KrdQLMediaDO> pMedia = Article(article.m_lID);
        EXPECT_EQ(article.m_lID, pMedia->GetLocalIDValue());
        ASSERT_NE(nullptr, pMedia->GetBookID());
        EXPECT_EQ(kFixtureBookID, pMedia->GetBookID()->GetValue());
        EXPECT_EQ(article.m_Placement, pMedia->GetPlacement());
        EXPECT_EQ(article.m_MediaType, KindNumber(pMedia->GetMediaType()));
        EXPECT_EQ(article.m_HtmlLevel, pMedia->GetHtmlLevel());
        EXPECT_EQ(article.m_lMediaDBID, pMedia->GetMediaDBID());
        ASSERT_NE(nullptr, pMedia->GetParentID());
        EXPECT_EQ(article.m_lParent, pMedia->GetParentID()->GetValue());
        EXPECT_EQ(article.m_lChildNumber, pMedia->GetChildNumber());
        EXPECT_EQ(article.m_lChildren, pMedia->GetNumChildren());
        wstring name;
        EXPECT_EQ(
            wstring(article.m_pDisplayName != nullptr ? article.m_pDisplayName : article.m_pName),
            pMedia->GetDisplayName(name, 0));
        EXPECT_EQ(Book()->GetBookDO(), pMedia->GetBookDO());
    }
}

// An id that is not in the tree, or no book at all, leaves every record field at its default.
TEST_F(QLMediaRecordTest, AnArticleThatIsNotThereKeepsTheDefaults) {
    const KrdQLMediaDO missing(Book(), KrdLocalMOID(99));
    const KrdQLMediaDO bookless(nullptr, KrdLocalMOID(5));
    for (const KrdQLMediaDO* pMedia : {&missing, &bookless}) {
        EXPECT_EQ(0, pMedia->GetPlacement());
        EXPECT_EQ(KrdMediaType::kUndefined, pMedia->GetMediaType());
        EXPECT_EQ(1, pMedia->GetHtmlLevel());
        EXPECT_EQ(0u, pMedia->GetMediaDBID());
        EXPECT_EQ(0u, pMedia->GetVersion());
        wstring name = u"stale";
        EXPECT_EQ(u"", pMedia->GetDisplayName(name, 0));
    }
    EXPECT_EQ(99u, missing.GetLocalIDValue());
    EXPECT_EQ(5u, bookless.GetLocalIDValue());
}

// Only the first "ql:" is taken out of a link, and only 1 to 10 digits name an article.
TEST(QLMediaLinkTest, TheLinkConstructorReadsAtMostTenDigits) {
    const struct {
        const char16_t* m_pLink;
        std::uint32_t m_lID;
    } cases[] = {
        {u"ql:1234", 1234},     {u"1234", 1234}, {u"ql:000001234", 1234},
        {u"ql:ql:5", 0},        {u"ql:12x", 0},  {u"ql:4294967295", 4294967295u},
        {u"ql:12345678901", 0}, {u"", 0},        {u"ql:", 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.m_pLink, test.m_pLink + wstring(test.m_pLink).size()));
        const KrdQLMediaDO media{wstring(test.m_pLink)};
        EXPECT_EQ(test.m_lID, media.GetLocalIDValue());
        EXPECT_EQ(KrdDOType::kQLMedia, media.GetDOType());
    }
}

// The fields written into the tree table come back when the record is read again; the HTML
// level and the tree fields are left as the table holds them.
TEST_F(QLMediaRecordTest, FieldsRoundTripThroughTheTreeTable) {
    const std::unique_ptr<KrdQLMediaDO> pMedia = Article(8);
    pMedia->SetMediaType(static_cast<KrdMediaType>(0x1234));  // kept in 16 bits, stored as one byte
    pMedia->SetPlacement(5);
    pMedia->SetName(u"Shelf marks, revised");
    {
        std::unique_ptr<KrdTable> pTree = TreeAt(8);
        // A level and a parent that must not reach the table.
        KrdQLMediaDO changed(*pMedia);
        changed.SetParentID(KrdLocalMOID(4));
        ASSERT_TRUE(changed.WriteRecord(*pTree));
        ASSERT_EQ(0, pTree->Flush());
    }
    const std::unique_ptr<KrdQLMediaDO> pRead = Article(8);
    EXPECT_EQ(static_cast<KrdMediaType>(52), pRead->GetMediaType());
    EXPECT_EQ(5, pRead->GetPlacement());
    EXPECT_EQ(3, pRead->GetHtmlLevel());
    ASSERT_NE(nullptr, pRead->GetParentID());
    EXPECT_EQ(3u, pRead->GetParentID()->GetValue());
    EXPECT_EQ(1u, pRead->GetChildNumber());
    wstring name;
    EXPECT_EQ(u"Shelf marks, revised", pRead->GetDisplayName(name, 0));
    // The untouched fields read as they were written.
    EXPECT_EQ(0u, pRead->GetMediaDBID());
}

// A briefcase entry names its book and article: the owner book comes from the library and the
// article's fields from the book's tree; the entry's own position stays the entry's.
TEST_F(QLMediaRecordTest, ABriefcaseEntryReadsTheArticleItPointsTo) {
    KrdQLMediaDO entry;
    entry.SetOwner(&m_Library);
    std::unique_ptr<KrdTable> pTable = BriefcaseAt(3);
    ASSERT_TRUE(entry.ReadRecord(*pTable));
    EXPECT_EQ(Book(), entry.GetOwner());
    ASSERT_NE(nullptr, entry.GetBinderID());
    EXPECT_EQ(3u, entry.GetBinderID()->GetValue());
    ASSERT_NE(nullptr, entry.GetBookID());
    EXPECT_EQ(kFixtureBookID, entry.GetBookID()->GetValue());
    EXPECT_EQ(8u, entry.GetLocalIDValue());
    EXPECT_EQ(kMC, entry.GetPlacement());
    EXPECT_EQ(KrdMediaType::kText, entry.GetMediaType());
    EXPECT_EQ(2u, entry.GetChildNumber());  // the entry's place in the briefcase
    wstring text;
    EXPECT_EQ(u"Shelf marks", entry.GetDisplayName(text, 0));
    EXPECT_EQ(u"Ben Binder", entry.GetAuthor(text));  // from the article's parent

    const wstring briefcase = u"briefcase";
    const wstring articles = u"articles";
    EXPECT_EQ(entry.GetBinderID(), entry.GetID(&briefcase, false));
    EXPECT_EQ(8u, entry.GetID(&articles, false)->GetValue());
    EXPECT_EQ(8u, entry.GetID(nullptr, false)->GetValue());
}

// An entry of a book that the library does not hold fails and leaves no owner book.
TEST_F(QLMediaRecordTest, AnEntryOfABookThatLeftFails) {
    KrdQLMediaDO entry(Book(), KrdLocalMOID(2));
    entry.SetOwner(&m_Library);
    std::unique_ptr<KrdTable> pTable = BriefcaseAt(4);
    EXPECT_FALSE(entry.ReadRecord(*pTable));
    EXPECT_EQ(nullptr, entry.GetOwner());
    EXPECT_EQ(nullptr, entry.GetBookDO());
    ASSERT_NE(nullptr, entry.GetBookID());
    EXPECT_EQ(quillora::testing::kFixtureMissingBookID, entry.GetBookID()->GetValue());
}

// An entry of a book whose attributes are not loaded keeps its stored name and reads no
// article fields.
TEST_F(QLMediaRecordTest, AnEntryOfAnUnloadedBookKeepsItsStoredName) {
    auto pBook = std::make_unique<UnloadedBook>();
    pBook->Attach(Book()->GetBookDO(), &m_Library);
    const std::uint32_t lBookID = m_Library.AddBook(std::move(pBook));
    std::unique_ptr<KrdTable> pTable = m_Library.GetBriefCase()->OpenTable();
    ASSERT_TRUE(pTable);
    ASSERT_TRUE(
        pTable->AppendStart() == 0 && pTable->Blank() == 0 && pTable->AssignUInt32("ID", 9) == 0 &&
        pTable->AssignString("NAME", u"Shelving, as filed") == 0 &&
        pTable->AssignUInt32("PARENTID", 1) == 0 && pTable->AssignUInt32("CHILDNUM", 4) == 0 &&
        pTable->AssignUInt32("BOOKID", lBookID) == 0 && pTable->AssignUInt32("MOID", 3) == 0 &&
        pTable->Append() == 0);
    ASSERT_EQ(0, pTable->SeekUInt32(9, "ID", true));

    // The buffer read an article of the loaded book first.
    KrdQLMediaDO entry;
    entry.SetOwner(&m_Library);
    ASSERT_TRUE(entry.ReadRecord(*BriefcaseAt(3)));
    EXPECT_EQ(3, entry.GetHtmlLevel());
    ASSERT_TRUE(entry.ReadRecord(*pTable));
    EXPECT_EQ(m_Library.GetBookOfID(lBookID), entry.GetOwner());
    EXPECT_EQ(3u, entry.GetLocalIDValue());
    EXPECT_EQ(4u, entry.GetChildNumber());
    wstring name;
    EXPECT_EQ(u"Shelving, as filed", entry.GetDisplayName(name, 0));
    EXPECT_EQ(0, entry.GetPlacement());
    EXPECT_EQ(KrdMediaType::kUndefined, entry.GetMediaType());
    EXPECT_EQ(0u, entry.GetMediaDBID());
    EXPECT_EQ(1, entry.GetHtmlLevel());
}

// Writing into the briefcase stores the book and the article (and the name), nothing of the
// article's own fields; reading the entry again brings the new article.
TEST_F(QLMediaRecordTest, AnEntryRoundTripsThroughTheBriefcase) {
    KrdQLMediaDO entry;
    entry.SetOwner(&m_Library);
    ASSERT_TRUE(entry.ReadRecord(*BriefcaseAt(2)));
    EXPECT_EQ(3u, entry.GetLocalIDValue());

    ASSERT_TRUE(entry.SetID(KrdLocalMOID(10)));
    entry.SetName(u"Loan slip");
    {
        std::unique_ptr<KrdTable> pTable = BriefcaseAt(2);
        ASSERT_TRUE(entry.WriteRecord(*pTable));
        ASSERT_EQ(0, pTable->Flush());
    }
    {
        std::unique_ptr<KrdTable> pTable = BriefcaseAt(2);
        std::uint32_t lValue = 0;
        EXPECT_EQ(0, pTable->GetUInt32("MOID", lValue));
        EXPECT_EQ(10u, lValue);
        EXPECT_EQ(0, pTable->GetUInt32("BOOKID", lValue));
        EXPECT_EQ(kFixtureBookID, lValue);
        EXPECT_EQ(0, pTable->GetUInt32("CHILDNUM", lValue));
        EXPECT_EQ(1u, lValue);
        EXPECT_FALSE(pTable->HasField("MEDIATYP"));
    }
    KrdQLMediaDO reloaded(entry);
    reloaded.SetID(KrdLocalMOID(3));
    ASSERT_TRUE(reloaded.ReloadFromBriefcase());
    EXPECT_EQ(10u, reloaded.GetLocalIDValue());
    EXPECT_EQ(kME, reloaded.GetPlacement());
    wstring name;
    EXPECT_EQ(u"Loan slip", reloaded.GetDisplayName(name, 0));

    // Without a binder id or an owner book there is nothing to reload.
    const std::unique_ptr<KrdQLMediaDO> pArticle = Article(3);
    EXPECT_FALSE(pArticle->ReloadFromBriefcase());
    KrdQLMediaDO bookless;
    bookless.SetBinderID(entry.GetBinderID());
    EXPECT_FALSE(bookless.ReloadFromBriefcase());
}

// Ids by table: the briefcase's is the binder id, every other table's the article's own; only
// a named table creates one.
TEST(QLMediaIDTest, IdsAreCreatedOnlyForANamedTable) {
    const wstring briefcase = u"briefcase";
    const wstring articles = u"articles";
    KrdQLMediaDO media;
    EXPECT_EQ(nullptr, media.GetID(nullptr, true));
    EXPECT_EQ(nullptr, media.GetID(&briefcase, false));
    KrdDOID* pBinder = media.GetID(&briefcase, true);
    ASSERT_NE(nullptr, pBinder);
    EXPECT_EQ(0xFFFFFFFFu, pBinder->GetValue());
    EXPECT_NE(nullptr, dynamic_cast<KrdBinderID*>(pBinder));
    EXPECT_EQ(nullptr, media.GetID(nullptr, false));
    KrdDOID* pOwn = media.GetID(&articles, true);
    ASSERT_NE(nullptr, pOwn);
    EXPECT_EQ(0xFFFFFFFFu, pOwn->GetValue());
    EXPECT_EQ(pOwn, media.GetID(nullptr, true));

    EXPECT_FALSE(media.SetID(KrdBookID(5)));
    EXPECT_TRUE(media.SetID(KrdLocalMOID(5)));
    EXPECT_EQ(5u, media.GetID(nullptr, false)->GetValue());
}

// Verify reports the first difference by its code, in the fixed order.
TEST_F(QLMediaRecordTest, VerifyGivesTheCodeOfTheFirstDifference) {
    const std::unique_ptr<KrdQLMediaDO> pBase = Article(5);
    struct Case {
        const char* m_pWhat;
        void (*m_Change)(KrdQLMediaDO&);
        int m_lCode;
    };
    const Case cases[] = {
        {"same", [](KrdQLMediaDO&) {}, 0},
        {"name", [](KrdQLMediaDO& io) { io.SetName(u"Another"); }, KrdVerifyError::kNamesDiffer},
        {"id", [](KrdQLMediaDO& io) { io.SetID(KrdLocalMOID(6)); }, kQLMediaVerifyIDsDiffer},
        {"type", [](KrdQLMediaDO& io) { io.SetMediaType(ListedMediaType(2)); },
         kQLMediaVerifyMediaTypesDiffer},
        {"type before level",
         [](KrdQLMediaDO& io) {
             io.SetMediaType(ListedMediaType(2));
             io.SetID(KrdLocalMOID(5));
         },
         kQLMediaVerifyMediaTypesDiffer},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pWhat);
        KrdQLMediaDO other(*pBase);
        test.m_Change(other);
        int lError = 0;
        EXPECT_EQ(test.m_lCode == 0, pBase->Verify(&other, &lError));
        EXPECT_EQ(test.m_lCode, lError);
    }

    // The fields no setter reaches: the media DB id and the HTML level of other articles.
    const std::unique_ptr<KrdQLMediaDO> pSeven = Article(7);  // 502, level 3
    pSeven->SetID(KrdLocalMOID(5));
    pSeven->SetName(u"Card catalogue picture");
    int lError = 0;
    EXPECT_FALSE(pBase->Verify(pSeven.get(), &lError));
    EXPECT_EQ(kQLMediaVerifyMediaDBIDsDiffer, lError);

    const std::unique_ptr<KrdQLMediaDO> pEight = Article(8);  // type 9, level 3
    const std::unique_ptr<KrdQLMediaDO> pTwo = Article(2);    // type 9, level 2
    pTwo->SetID(KrdLocalMOID(8));
    pTwo->SetName(u"Shelf marks");
    EXPECT_FALSE(pEight->Verify(pTwo.get(), &lError));
    EXPECT_EQ(kQLMediaVerifyHtmlLevelsDiffer, lError);

    // Ids held on one side only.
    KrdQLMediaDO noID;
    noID.SetName(u"Card catalogue picture");
    noID.SetMediaType(ListedMediaType(1));
    EXPECT_FALSE(pBase->Verify(&noID, &lError));
    EXPECT_EQ(kQLMediaVerifyOnlyThisHasID, lError);
    EXPECT_FALSE(noID.Verify(pBase.get(), &lError));
    EXPECT_EQ(kQLMediaVerifyOnlyOtherHasID, lError);

    // Another class, no other object, no place for the code.
    KrdMediaDBDO record(KrdDOID(501));
    record.SetName(u"Card catalogue picture");
    EXPECT_FALSE(pBase->Verify(&record, &lError));
    EXPECT_EQ(kQLMediaVerifyNotQLMedia, lError);
    EXPECT_FALSE(pBase->Verify(nullptr, &lError));
    EXPECT_EQ(KrdVerifyError::kNoOther, lError);
    EXPECT_FALSE(pBase->Verify(pBase.get(), nullptr));
}

// Author, copy date and copy owner come from the nearest article up the tree that has them.
TEST_F(QLMediaRecordTest, InheritedTextsComeFromTheNearestAncestor) {
    const struct {
        std::uint32_t m_lID;
        const char16_t* m_pAuthor;
        const char16_t* m_pCopyDate;
        const char16_t* m_pCopyOwner;
    } cases[] = {
        {1, u"Ada Archer", u"1999", u"Quillora Sample Press"},  // its own
        {3, u"Ben Binder", u"1999", u"Quillora Sample Press"},  // own author, the rest above
        {8, u"Ben Binder", u"1999", u"Quillora Sample Press"},  // parent
        {5, u"Ada Archer", u"1999", u"Quillora Sample Press"},  // grandparent
        {12, u"Ada Archer", u"1999", u"Quillora Sample Press"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_lID);
        const std::unique_ptr<KrdQLMediaDO> pMedia = Article(test.m_lID);
        wstring text;
        EXPECT_EQ(test.m_pAuthor, pMedia->GetAuthor(text));
        EXPECT_EQ(test.m_pCopyDate, pMedia->GetCopyDate(text));
        EXPECT_EQ(test.m_pCopyOwner, pMedia->GetCopyOwner(text));
    }
    // No book: no texts.
    KrdQLMediaDO bookless(nullptr, KrdLocalMOID(5));
    wstring text = u"stale";
    EXPECT_EQ(u"", bookless.GetAuthor(text));

    // A table without the field gives the empty text.
    const std::unique_ptr<KrdQLMediaDO> pFive = Article(5);
    std::unique_ptr<KrdTable> pTree = TreeAt(5);
    EXPECT_EQ(u"", pFive->ReadInheritedField(*pTree, "NOSUCHFIELD"));
}

// A damaged tree whose parents lead round in a circle: the walks up the tree end.
TEST_F(QLMediaRecordTest, AParentCycleEnds) {
    // 2's parent becomes 5, whose parent is 2: neither has an author.
    SetStoredParent(2, 5);
    const std::unique_ptr<KrdQLMediaDO> pSix = Article(6);
    wstring text = u"stale";
    EXPECT_EQ(u"", pSix->GetAuthor(text));
    EXPECT_GE(pSix->GetTreeLevel(), 1);
    pSix->GetAncestorAtLevel(1);
    EXPECT_EQ((std::vector<std::uint32_t>{5, 2, 6}), pSix->GetAncestorChain());

    // An article that is its own parent.
    SetStoredParent(4, 4);
    const std::unique_ptr<KrdQLMediaDO> pTwelve = Article(12);
    EXPECT_EQ(u"", pTwelve->GetCopyDate(text));
    const std::unique_ptr<KrdQLMediaDO> pFour = Article(4);
    EXPECT_EQ(u"", pFour->GetCopyOwner(text));
    EXPECT_GE(pFour->GetTreeLevel(), 1);
}

// Tree levels count the book's title as 1 (the length of the ancestor list from the top
// down), and the ancestor at a level is that entry of the list.
TEST_F(QLMediaRecordTest, LevelsAndAncestorChainsFollowTheTree) {
    const struct {
        std::uint32_t m_lID;
        std::uint16_t m_wLevel;
        std::vector<std::uint32_t> m_Chain;
        std::uint32_t m_lAtLevel[4];  // at levels 0 to 3; 0: none
    } cases[] = {
        {1, 1, {1}, {0, 0, 0, 0}},
        {3, 2, {1, 3}, {0, 1, 0, 0}},
        {8, 3, {1, 3, 8}, {0, 1, 3, 0}},
        {12, 3, {1, 4, 12}, {0, 1, 4, 0}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_lID);
        const std::unique_ptr<KrdQLMediaDO> pMedia = Article(test.m_lID);
        EXPECT_EQ(test.m_wLevel, pMedia->GetTreeLevel());
        EXPECT_EQ(test.m_Chain, pMedia->GetAncestorChain());
        for (std::uint16_t wLevel = 0; wLevel < 4; ++wLevel) {
            std::unique_ptr<KrdQLMediaDO> pPage = pMedia->GetAncestorAtLevel(wLevel);
            EXPECT_EQ(test.m_lAtLevel[wLevel], pPage ? pPage->GetLocalIDValue() : 0) << wLevel;
            EXPECT_EQ(test.m_lAtLevel[wLevel], pMedia->GetAncestorIDAtLevel(wLevel)) << wLevel;
        }
    }
    const KrdQLMediaDO bookless(nullptr, KrdLocalMOID(8));
    EXPECT_EQ(std::vector<std::uint32_t>{8}, bookless.GetAncestorChain());
}

// The parent is read afresh from the tree; the book's title has none.
TEST_F(QLMediaRecordTest, TheParentIsTheArticleOfParentID) {
    const std::unique_ptr<KrdQLMediaDO> pFive = Article(5);
    std::unique_ptr<KrdDO> pParent = pFive->GetParent();
    auto* pMedia = dynamic_cast<KrdQLMediaDO*>(pParent.get());
    ASSERT_NE(nullptr, pMedia);
    EXPECT_EQ(2u, pMedia->GetLocalIDValue());
    EXPECT_EQ(Book(), pMedia->GetOwner());
    wstring name;
    EXPECT_EQ(u"Cataloguing", pMedia->GetDisplayName(name, 0));
    EXPECT_EQ(nullptr, Article(1)->GetParent());
    EXPECT_EQ(nullptr, Article(99)->GetParent());
}

// The lookups of other articles by id.
TEST_F(QLMediaRecordTest, OtherArticlesAreLookedUpByID) {
    const std::unique_ptr<KrdQLMediaDO> pMedia = Article(2);
    const struct {
        std::uint32_t m_lID;
        bool m_bFound;
        const char16_t* m_pName;
        std::uint8_t m_Placement;
        std::uint32_t m_lCategory;
    } cases[] = {
        {5, true, u"Card catalogue picture", kAMI, 101},
        {9, true, u"Shelf plan", kMB, 3},
        {99, false, u"", 0, 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_lID);
        wstring text = u"stale";
        EXPECT_EQ(test.m_pName, pMedia->GetArticleName(text, test.m_lID));
        EXPECT_EQ(test.m_Placement, pMedia->GetArticlePlacement(test.m_lID));
        EXPECT_EQ(test.m_bFound, pMedia->ReadCategoryOf(test.m_lID));
        EXPECT_EQ(test.m_lCategory, KindNumber(pMedia->GetLocator().GetCategory()));
    }
    wstring sortName;
    pMedia->GetArticleSortName(sortName, 5);
    EXPECT_EQ(u"Card catalogue picture", sortName);  // no markup to take out
}

// Article types: 1 to 8 and from 100 up.
TEST(QLMediaTypeTest, ArticleTypesAreOneToEightAndFromHundred) {
    const struct {
        int m_lType;
        bool m_bArticle;
    } cases[] = {{0, false},  {1, true},   {8, true},   {9, false},
                 {99, false}, {100, true}, {255, true}, {0xFFFF, true}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_lType);
        KrdQLMediaDO media;
        media.SetMediaType(static_cast<KrdMediaType>(test.m_lType));
        EXPECT_EQ(test.m_bArticle, media.IsArticleType());
    }
    KrdQLMediaDO media;
    media.SetMediaFormat(8);
    EXPECT_EQ(8, media.GetFirstMediumFormat());
}

// A book kept on a removable drive or a rewritable CD whose attributes are not loaded shows
// the type of its place instead of the article's.
TEST_F(QLMediaRecordTest, AnUnloadedBookOnARemovableDriveShowsItsPlace) {
    const struct {
        const char16_t* m_pBookPath;
        int m_lType;
    } cases[] = {
        {u"<IOM>\\Books\\0-00-000001-X", 105},
        {u"<CDW>\\Books\\0-00-000001-X", 18},
        {u"0-00-000001-X", 9},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.m_pBookPath, test.m_pBookPath + 5));
        wstring path;
        ASSERT_TRUE(m_Library.GetKindPath(path, KrdLibraryKind::kLibraryTable, 0, false));
        std::unique_ptr<KrdTable> pTable = OpenExistingTable(1, path);
        ASSERT_TRUE(pTable);
        ASSERT_EQ(0, pTable->SeekUInt32(kFixtureBookID, "ID", true));
        // Changed in the record buffer only: the library's file keeps its path.
        ASSERT_EQ(0, pTable->AssignString("BOOKPATH", test.m_pBookPath));
        KrdBookDO record(&m_Library);
        ASSERT_TRUE(record.ReadRecord(*pTable));
        UnloadedBook book;
        book.Attach(&record, &m_Library);

        KrdQLMediaDO media;
        media.SetOwner(&book);
        media.SetMediaType(KrdMediaType::kText);
        EXPECT_EQ(test.m_lType, KindNumber(media.GetMediaType()));
        // A loaded book shows the article's own type wherever it lies.
        media.SetOwner(Book());
        EXPECT_EQ(KrdMediaType::kText, media.GetMediaType());
    }
}

// An index field that the tree table has is read from the own record.
TEST_F(QLMediaRecordTest, AnIndexFieldOfTheTableIsReadFromTheRecord) {
    const std::unique_ptr<KrdQLMediaDO> pMedia = Article(3);
    std::vector<wstring> texts;
    EXPECT_EQ(0, pMedia->GetIndexFieldText(u"AUTHOR", texts));
    EXPECT_EQ(std::vector<wstring>{u"Ben Binder"}, texts);
}

// An index field whose memo cannot be read is kept as the object's read failure (with the
// table's cause), not taken silently as an empty text.
TEST_F(QLMediaRecordTest, AnIndexFieldThatCannotBeReadIsTheReadFailure) {
    const std::unique_ptr<KrdQLMediaDO> pMedia = Article(3);
    const std::filesystem::path memos = BookFolder() / "tree.fpt";
    ASSERT_TRUE(std::filesystem::exists(memos)) << memos;
    // Every memo block after the file's header becomes bytes of no meaning.
    constexpr std::size_t kHeader = 512;
    std::string bytes = ReadFileBytes(memos);
    for (std::size_t l = kHeader; l < bytes.size(); ++l) {
        bytes[l] = static_cast<char>(0xA5 ^ (l * 7));
    }
    WriteFileBytes(memos, bytes);
    NotifyFileReplaced(WinPath(BookFolder() / "tree"));

    std::vector<wstring> texts;
    EXPECT_EQ(0, pMedia->GetIndexFieldText(u"AUTHOR", texts));
    const plat::Status& failure = pMedia->GetReadFailure();
    EXPECT_FALSE(failure.IsOk());
    EXPECT_NE(std::string::npos, failure.Message().find("tree.fpt")) << failure.Message();
}

// A library as owner keeps the book; a book replaces it.
TEST_F(QLMediaRecordTest, AnOwnerIsALibraryOrABook) {
    KrdQLMediaDO media;
    media.SetOwner(Book());
    EXPECT_EQ(Book(), media.GetOwner());
    media.SetOwner(&m_Library);
    EXPECT_EQ(Book(), media.GetOwner());
    EXPECT_EQ(&m_Library, media.GetLibrary());
}

// A copy owns its own book id, texts and media records and starts with the page state of a
// new object.
TEST_F(QLMediaRecordTest, ACopyStartsAFreshPageState) {
    const std::unique_ptr<KrdQLMediaDO> pMedia = Article(5);
    wstring text;
    pMedia->GetAuthor(text);
    pMedia->SetMayLoad(false);
    pMedia->SetEmbedded(true);
    pMedia->GetExporter().SetPageFolder(u"C:\\Pages\\");
    pMedia->GetLocator().SetViewDataSuffix(u"new", true);
    pMedia->SetSecondaryText(u"Section");
    pMedia->SetMediaFormat(2);

    KrdQLMediaDO copy(*pMedia);
    EXPECT_TRUE(copy.IsMayLoad());
    EXPECT_FALSE(copy.IsEmbedded());
    EXPECT_TRUE(copy.GetLocator().IsFirstLoad());
    EXPECT_TRUE(copy.IsConnected());
    EXPECT_FALSE(copy.GetLocator().IsDiskRequested());
    EXPECT_EQ(u"", copy.GetExporter().GetPageFolder());
    EXPECT_EQ(2, copy.GetFirstMediumFormat());
    for (std::size_t i = 0; i < KrdQLMediaLocator::kCachedTableCount; ++i) {
        EXPECT_EQ(nullptr,
                  copy.GetLocator().GetCachedTable(static_cast<KrdQLMediaLocator::CachedTable>(i)));
    }
    ASSERT_NE(nullptr, copy.GetBookID());
    EXPECT_NE(pMedia->GetBookID(), copy.GetBookID());
    EXPECT_EQ(kFixtureBookID, copy.GetBookID()->GetValue());
    ASSERT_NE(nullptr, copy.GetSecondaryText());
    EXPECT_EQ(u"Section", *copy.GetSecondaryText());
    EXPECT_EQ(u"Ada Archer", copy.GetAuthor(text));
    EXPECT_EQ(pMedia->GetHtmlLevel(), copy.GetHtmlLevel());

    std::unique_ptr<KrdDO> pClone = pMedia->Clone();
    EXPECT_NE(nullptr, dynamic_cast<KrdQLMediaDO*>(pClone.get()));
    std::unique_ptr<KrdDO> pDuplicate = pMedia->CloneObject();
    EXPECT_NE(nullptr, dynamic_cast<KrdQLMediaDO*>(pDuplicate.get()));
    EXPECT_EQ(0, pMedia->GetReserved());
    EXPECT_EQ(u"", pMedia->GetQueryValue(text));
}

// The defaults of the media base that this class keeps.
TEST(QLMediaDefaultsTest, ANewObjectAnswersTheBaseDefaults) {
    KrdQLMediaDO media;
    EXPECT_EQ(0, media.GetScore());
    EXPECT_EQ(nullptr, media.GetAssociatedObject());
    EXPECT_FALSE(media.ReservedCheck(nullptr, 0));
    EXPECT_FALSE(media.IsMergedIntoParent());
    EXPECT_FALSE(media.IsMediaTableRecord());
    wstring text = u"stale";
    EXPECT_EQ(u"", media.GetPageFileName(text));
    EXPECT_EQ(nullptr, media.GetContainingPage(false, false));
    EXPECT_EQ(1, media.GetHtmlLevel());
    EXPECT_TRUE(media.IsMayLoad());
    EXPECT_TRUE(media.GetLocator().IsFirstLoad());
    EXPECT_TRUE(media.IsConnected());
    EXPECT_EQ(KrdDSType::kBookTree, media.GetChildDSType());
}

}  // namespace
