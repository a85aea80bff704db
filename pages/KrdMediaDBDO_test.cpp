// Media-table records over the sample library: its media table holds records 5, 6 and 9; the
// installed book's items 2 and 1 show records 5 and 6, and no item shows record 9 (a record
// whose medium is missing).
#include "pages/KrdMediaDBDO.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdIdListDS.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruText.h"
#include "foundation/files/KruWholeFile.h"
#include "library/BookTestSupport.h"
#include "library/KrdMediaDB.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/MediaTestSupport.h"
#include "platform/ByteOrder.h"
#include "storage/KrdTable.h"
#include "storage/tables/KrdTreeTable.h"

namespace {

using quillora::testing::WinPath;

// One record of the media table.
struct MediaRecord {
    // The holder ids follow the record id (51 and 52 for record 5, 91 and 92 for record 9), so a
    // value read from the wrong record or the wrong field shows up in a failed comparison.
    std::uint32_t m_lID;
    std::uint32_t m_lCopyrightHolder;
    std::uint32_t m_lPhotographer;
    std::uint8_t m_Format;
    std::uint8_t m_Location;
    const char16_t* m_pViewData;
};

const MediaRecord kRecords[] = {
    {5, 51, 52, 2, 3, u"<p>Five</p>"},
    {6, 61, 62, 1, 2, u"six.gif"},
    {9, 91, 92, 8, 3, u"<p>Nine</p>"},
};

// What a page-generating medium was handed, seen from outside its clones.
struct PageLog {
    // The starting values differ from what the page test expects after one call (flags 0x24,
    // alternate true, count 1), so a medium that was not asked leaves a visible trace.
    MediaFlags m_lFlags = 0;
    bool m_bAlternate = false;
    int m_lCalls = 0;
};

// A medium whose page text and file state the test chooses.
class PageMedia : public KrdMediaDO {
public:
    // The log is borrowed and must outlive the medium and its clones; the two texts are owned by
    // the medium.
    PageMedia(PageLog* in_pLog, wstring in_Text, wstring in_FileName, bool in_bUpToDate)
        : m_pLog(in_pLog),
          m_Text(std::move(in_Text)),
          m_FileName(std::move(in_FileName)),
          m_bUpToDate(in_bUpToDate) {}
    // The copy carries the same log pointer, so a call on a clone is recorded in the log the test
    // holds. The Clone of KrdMediaDO gives null, which would leave nothing to attach.
    std::unique_ptr<KrdDO> Clone() const override { return std::make_unique<PageMedia>(*this); }
    // Flags and the alternate setting are read at the time of the call, so the log shows what the
    // medium had been given by then, not what it was built with.
    wstring& GetPageText(wstring& io_Text, const wstring&, wstring& io_FileName, int,
                         bool& io_bUpToDate, int) override {
        m_pLog->m_lFlags = GetMediaFlags();
        m_pLog->m_bAlternate = IsAlternatePage();
        ++m_pLog->m_lCalls;
        io_Text = m_Text;
        io_FileName = m_FileName;
        io_bUpToDate = m_bUpToDate;
        return io_Text;
    }

private:
    PageLog* m_pLog;
    wstring m_Text;
    wstring m_FileName;
    bool m_bUpToDate;
};

class MediaDBDOTest : public quillora::testing::SampleBookTest {
protected:
    // The order matters: the tree rows are changed and reindexed first, the media records are
    // added next, then the library's media database is reopened, and the book is attached last,
    // over tables that no longer change.
    void SetUp() override {
        SampleBookTest::SetUp();
        ShowRecord(2, 5);
        ShowRecord(1, 6);
        {
            // The reindexing follows both ShowRecord calls, so it covers both changed rows. The
            // block ends the tree object before the next table is opened.
            KrdTreeTable tree;
            tree.Attach(WinPath(BookFolder() / "tree"), 1, nullptr);
            ASSERT_TRUE(tree.Reindex(false));
        }
        {
            // The table object ends with this block, before the library reopens its media database
            // on the same data.
            std::unique_ptr<KrdTable> pTable = OpenMediaTable();
            for (const MediaRecord& record : kRecords) {
                // Each table call gives 0 on success, and the chain stops at the first failure.
                // The fields are assigned between Blank and Append, so Append comes last and adds
                // a complete row.
                ASSERT_TRUE(pTable->AppendStart() == 0 && pTable->Blank() == 0 &&
                            pTable->AssignUInt32("ID", record.m_lID) == 0 &&
                            pTable->AssignUInt32("CPYRGHTID", record.m_lCopyrightHolder) == 0 &&
                            pTable->AssignUInt32("PHOTOGRID", record.m_lPhotographer) == 0 &&
                            pTable->AssignByte("FORMAT", record.m_Format) == 0 &&
                            pTable->AssignByte("LOCATION", record.m_Location) == 0 &&
                            pTable->AssignString("VIEWDATA", record.m_pViewData) == 0 &&
                            pTable->Append() == 0);
            }
        }
        ASSERT_NE(nullptr, m_Library.GetMediaDB());
        m_Library.GetMediaDB()->Reopen();
        m_pBook = AttachBook();
    }

    // Seeking makes the item's row the current one, the assignment changes it and the flush writes
    // it out. A failing assertion leaves this helper alone, not SetUp, which goes on with the
    // failure recorded.
    void ShowRecord(std::uint32_t in_lItem, std::uint32_t in_lRecord) {
        std::unique_ptr<KrdTable> pTree = OpenTable(BookFolder() / "tree.dbf");
        ASSERT_EQ(0, pTree->SeekUInt32(in_lItem, "ID", true));
        ASSERT_EQ(0, pTree->AssignUInt32("MEDIADBID", in_lRecord));
        ASSERT_EQ(0, pTree->Flush());
    }

    // The library's media table, opened shareable.
    std::unique_ptr<KrdTable> OpenMediaTable() {
        // The checks here are EXPECT ones because ASSERT returns without a value and cannot stand
        // in a function that gives a pointer back.
        wstring path;
        EXPECT_TRUE(m_Library.GetKindPath(path, KrdLibraryKind::kMediaDBTable,
                                          KrdPathLocation::kDataOnly, true));
        std::unique_ptr<KrdTable> pTable = KrdFactory().CreateTable(1);
        EXPECT_EQ(0, pTable->Open(path, 0, 0, 0, 1)) << NarrowText(path);
        return pTable;
    }

    // The record of that id read from the media table.
    std::unique_ptr<KrdMediaDBDO> ReadFromMediaTable(std::uint32_t in_lID) {
        // The table is local and ends on return, so the record handed back must hold its values by
        // itself. It has no owner and no medium; a test that needs either sets it afterwards.
        std::unique_ptr<KrdTable> pTable = OpenMediaTable();
        EXPECT_EQ(0, pTable->SeekUInt32(in_lID, "ID", true));
        auto pRecord = std::make_unique<KrdMediaDBDO>();
        EXPECT_TRUE(pRecord->ReadRecord(*pTable));
        return pRecord;
    }

    // A list over the book's tree of the given ids.
    std::unique_ptr<KrdIdListDS> OpenList(const std::vector<std::uint32_t>& in_Ids) {
        auto pList = std::make_unique<KrdIdListDS>(0);
        EXPECT_TRUE(pList->Open(WinPath(BookFolder() / "tree"), 1, 0, KrdDOType::kPerRecord, true));
        pList->SetOwner(m_pBook.get());
        pList->SetSortKind(kMediaSortByType);
        // The list takes its ids as packed bytes, four for each id: three ids make 12 bytes, and
        // the entry i starts at byte i * 4.
        std::vector<std::uint8_t> bytes(in_Ids.size() * 4);
        for (std::size_t i = 0; i < in_Ids.size(); ++i) {
            // The lowest byte goes first on every platform, so 0x80000005 is stored as 05 00 00
            // 80.
            plat::StoreLe32(bytes.data() + i * 4, in_Ids[i]);
        }
        pList->SetSource(static_cast<std::uint32_t>(in_Ids.size()), bytes);
        return pList;
    }

    // Lists and records get this book as a plain pointer through SetOwner, so it has to stay alive
    // while a test uses them.
    std::unique_ptr<KrdQLBook> m_pBook;
};

TEST_F(MediaDBDOTest, AListEntryWithTheHighBitGivesTheRecordWithItsMedium) {
    // The high bit tells the two kinds of entry apart: 0x80000005 names record 5 of the media
    // table, while a plain 2 names item 2 of the tree.
    std::unique_ptr<KrdIdListDS> pList = OpenList({0x80000005, 0x80000009, 2});

    // Positions count from 1, so GoTo(1) answers for the first id, 0x80000005.
    std::unique_ptr<KrdDO> pEntry = pList->GoTo(1);
    auto* pRecord = dynamic_cast<KrdMediaDBDO*>(pEntry.get());
    ASSERT_NE(nullptr, pRecord);
    EXPECT_EQ(KrdDOType::kMediaDB, pRecord->GetDOType());
    EXPECT_EQ(5u, pRecord->GetMediaDBID());
    EXPECT_EQ(5u, pRecord->GetID(nullptr, false)->GetValue());
    EXPECT_TRUE(pRecord->IsMediaTableRecord());
    // The mode was set on the list in OpenList; the record has to receive it from there, since
    // nothing here sets it.
    EXPECT_EQ(kMediaSortByType, pRecord->GetMediaSortMode());
    const auto* pInner = dynamic_cast<const KrdQLMediaDO*>(pRecord->GetAttachedMediaDO());
    ASSERT_NE(nullptr, pInner);
    // SetUp pointed item 2 at record 5, which is how the list finds this medium. The name below
    // comes from the item, as the media record itself carries none.
    EXPECT_EQ(2u, pInner->GetLocalIDValue());
    EXPECT_EQ(u"Introduction", pRecord->GetName());
    wstring title;
    EXPECT_EQ(u"Introduction", pRecord->GetDisplayName(title, 0));

    // The object that stands for the record in a list of its own is the medium.
    std::unique_ptr<KrdDO> pObject = pRecord->CloneObject();
    auto* pMedium = dynamic_cast<KrdQLMediaDO*>(pObject.get());
    ASSERT_NE(nullptr, pMedium);
    EXPECT_EQ(2u, pMedium->GetLocalIDValue());
    EXPECT_NE(pInner, pMedium);

    // A copy of the record has its own medium.
    std::unique_ptr<KrdDO> pCopy = pRecord->Clone();
    auto* pCopied = dynamic_cast<KrdMediaDBDO*>(pCopy.get());
    ASSERT_NE(nullptr, pCopied);
    EXPECT_EQ(5u, pCopied->GetMediaDBID());
    ASSERT_NE(nullptr, pCopied->GetAttachedMediaDO());
    EXPECT_NE(pRecord->GetAttachedMediaDO(), pCopied->GetAttachedMediaDO());
    EXPECT_TRUE(pCopied->IsSame(*pRecord));

    // No item shows record 9; id 2 is the medium itself.
    EXPECT_EQ(nullptr, pList->GoTo(2));
    // Both this item and the first entry lead to item 2, yet they do not count as the same: one is
    // the medium, the other the record that it shows.
    std::unique_ptr<KrdDO> pItem = pList->GoTo(3);
    ASSERT_NE(nullptr, dynamic_cast<KrdQLMediaDO*>(pItem.get()));
    EXPECT_FALSE(pItem->IsSame(*pRecord));
}

TEST_F(MediaDBDOTest, MediaTableRecordsReadTheirFieldsAndOtherTablesGoToTheMedium) {
    for (const MediaRecord& expected : kRecords) {
        SCOPED_TRACE(expected.m_lID);
        std::unique_ptr<KrdMediaDBDO> pRecord = ReadFromMediaTable(expected.m_lID);
        EXPECT_EQ(expected.m_lID, pRecord->GetMediaDBID());
        EXPECT_EQ(expected.m_lCopyrightHolder, pRecord->GetCopyrightHolderID());
        EXPECT_EQ(expected.m_lPhotographer, pRecord->GetPhotographerID());
        EXPECT_EQ(expected.m_Format, pRecord->GetFormat());
        EXPECT_EQ(expected.m_Location, pRecord->GetLocation());
        EXPECT_EQ(expected.m_pViewData, pRecord->GetViewData());
        EXPECT_EQ(u"", pRecord->GetName());  // the media base's fields are not read here
    }

    // Read from the book's tree, the record reads into its medium.
    std::unique_ptr<KrdMediaDBDO> pRecord = ReadFromMediaTable(5);
    // Item 2 is merely the starting medium. Reading row 1 below must turn its local id from 2 into
    // 1, while the record keeps id 5 even though row 1 shows record 6.
    KrdQLMediaDO item(m_pBook.get(), KrdLocalMOID(2));
    ASSERT_TRUE(pRecord->AttachMediaDO(item));
    std::unique_ptr<KrdTable> pTree = OpenTable(BookFolder() / "tree.dbf");
    ASSERT_EQ(0, pTree->SeekUInt32(1, "ID", true));
    EXPECT_TRUE(pRecord->ReadRecord(*pTree));
    EXPECT_EQ(1u, pRecord->GetAttachedMediaDO()->GetLocalIDValue());
    EXPECT_EQ(5u, pRecord->GetMediaDBID());
    wstring title;
    // Item 1 bears the book's own name, so the title proves that the fields of the new row reached
    // the medium.
    EXPECT_EQ(m_pBook->GetBookDO()->GetName(), pRecord->GetDisplayName(title, 0));
}

TEST_F(MediaDBDOTest, WrittenRecordsReadBackTheSame) {
    KrdMediaDBDO written(KrdDOID(12));
    {
        // Record 6 serves as the source: renumbered to 12 and appended, it must come back with
        // holder ids 61 and 62, format 1 and location 2.
        std::unique_ptr<KrdMediaDBDO> pSource = ReadFromMediaTable(6);
        std::unique_ptr<KrdTable> pTable = OpenMediaTable();
        ASSERT_EQ(0, pTable->AppendStart());
        ASSERT_EQ(0, pTable->Blank());
        // The new id has to be set before WriteRecord, or the added row would carry 6 a second
        // time and the seek for 12 would fail.
        ASSERT_TRUE(pSource->SetID(KrdDOID(12)));
        ASSERT_TRUE(pSource->WriteRecord(*pTable));
        ASSERT_EQ(0, pTable->Append());
    }
    std::unique_ptr<KrdMediaDBDO> pRead = ReadFromMediaTable(12);
    EXPECT_EQ(12u, pRead->GetMediaDBID());
    EXPECT_EQ(61u, pRead->GetCopyrightHolderID());
    EXPECT_EQ(62u, pRead->GetPhotographerID());
    EXPECT_EQ(1, pRead->GetFormat());
    EXPECT_EQ(2, pRead->GetLocation());
    EXPECT_EQ(u"six.gif", pRead->GetViewData());
}

TEST_F(MediaDBDOTest, ARecordWithoutMediumAnswersAsTheMediaBase) {
    std::unique_ptr<KrdMediaDBDO> pRecord = ReadFromMediaTable(9);
    KrdMediaDBDO& record = *pRecord;
    ASSERT_EQ(nullptr, record.GetAttachedMediaDO());
    // The text starts filled so that a method which leaves its output untouched is caught: the
    // display name must come back empty, not as the old word.
    wstring text = u"stale";
    std::vector<wstring> texts;
    int lOffset = 0;

    EXPECT_EQ(u"", record.GetDisplayName(text, 0));
    EXPECT_EQ(nullptr, record.GetBookID());
    EXPECT_FALSE(record.ExtractArticleText(u"C:\\Pages", text, &lOffset));
    EXPECT_EQ(0, record.GetIndexFieldText(u"TITLE", texts));
    EXPECT_EQ(KrdMediaType::kUndefined, record.GetMediaType());
    EXPECT_EQ(0, record.GetMediaFormat());
    // Nothing reads these two values back; the calls merely have to work with no medium to pass
    // them to.
    record.SetMediaType(KrdMediaType::kPhoto);
    record.SetMediaFormat(2);
    EXPECT_EQ(0, record.GetPlacement());
    quillora::testing::ExpectNoCreditsOrTree(record);
    record.SetScore(40);
    EXPECT_EQ(40, record.GetScore());
    // The title itself is empty, so all that remains is the score part, with its leading blank.
    // The numbered title asks for no decoration and stays empty.
    EXPECT_EQ(u" (40%)", record.GetTitle(text, kMediaTextWithScore, 0));
    EXPECT_EQ(u"", record.GetNumberedTitle(text, false));
    record.SetNumberedTitles(true);
    // Format 8 is in both fixed tables of KrdMediaDO, but this record has no owner, and without
    // one the media base refuses before it looks at the format.
    EXPECT_EQ(kNotPrintable, record.IsPrintable(8, false));
    EXPECT_FALSE(record.SetOverridePlayable(8, true));
    EXPECT_FALSE(record.GeneratePage(u"C:\\Pages", text, 0, true, nullptr));
    EXPECT_FALSE(record.WriteInnerPage(u"page", text));
    std::unique_ptr<KrdDO> pObject = record.CloneObject();
    // With a medium attached, CloneObject gives the medium; with none, the record has to stand for
    // itself.
    ASSERT_NE(nullptr, dynamic_cast<KrdMediaDBDO*>(pObject.get()));
    EXPECT_EQ(9u, dynamic_cast<KrdMediaDBDO&>(*pObject).GetMediaDBID());

    // Tables other than the media table are neither read nor written.
    std::unique_ptr<KrdTable> pTree = OpenTable(BookFolder() / "tree.dbf");
    ASSERT_EQ(0, pTree->SeekUInt32(1, "ID", true));
    EXPECT_FALSE(record.ReadRecord(*pTree));
    EXPECT_FALSE(record.WriteRecord(*pTree));
    EXPECT_EQ(9u, record.GetMediaDBID());

    // Ordering needs no medium either.
    KrdMediaDBDO other(KrdDOID(3));
    // Ids 9 and 3 differ but take no part: names and types are equally empty on both sides, so the
    // result is equal under either mode.
    EXPECT_EQ(kDOEqual, record.Compare(other, true));
    record.SetMediaSortMode(kMediaSortByType);
    EXPECT_EQ(kDOEqual, record.Compare(other, true));

    // A holder that is no media object leaves none.
    KrdBookDO book;
    EXPECT_FALSE(record.AttachMediaDO(book));
    EXPECT_EQ(nullptr, record.GetAttachedMediaDO());
}

TEST_F(MediaDBDOTest, CreditsLoadFromTheLibrarysMediaTable) {
    // An id alone is not enough to load credits. The media database is reached through the owner,
    // so the same call fails before SetOwner and succeeds after it.
    KrdMediaDBDO record(KrdDOID(5));
    EXPECT_FALSE(record.LoadCredits());  // no media database yet
    record.SetOwner(m_pBook.get());
    ASSERT_EQ(m_Library.GetMediaDB(), record.GetMediaDB());
    ASSERT_TRUE(record.LoadCredits());
    EXPECT_TRUE(record.IsCreditsLoaded());
    EXPECT_EQ(51u, record.GetCopyrightHolderID());
    EXPECT_EQ(52u, record.GetPhotographerID());

    std::unique_ptr<KrdMediaDBDO> pKnown = ReadFromMediaTable(9);
    pKnown->SetOwner(m_pBook.get());
    // The record holds 91 and 92 from record 9 when its id is changed to 77. The failed load must
    // neither clear these ids nor mark the credits as loaded.
    ASSERT_TRUE(pKnown->SetID(KrdDOID(77)));  // no such record: the ids stay
    EXPECT_FALSE(pKnown->LoadCredits());
    EXPECT_FALSE(pKnown->IsCreditsLoaded());
    EXPECT_EQ(91u, pKnown->GetCopyrightHolderID());

    // A record built without an id has nothing to look up. Asked to create one, GetID gives the
    // value 0xFFFFFFFF and not null.
    KrdMediaDBDO none;
    none.SetOwner(m_pBook.get());
    EXPECT_FALSE(none.LoadCredits());
    EXPECT_EQ(0xFFFFFFFFu, none.GetID(nullptr, true)->GetValue());
}

TEST_F(MediaDBDOTest, UnderTheTypeModeTheMediaTypeDecidesBeforeTheName) {
    struct Case {
        int m_lMode;
        const char16_t* m_pThisName;
        int m_lThisType;
        const char16_t* m_pOtherName;
        int m_lOtherType;
        int m_lExpected;
    };
    // The expected result is that of the first object compared with the second. The rows cover
    // both directions, equal types, a missing type on one side and the modes under which names
    // come first.
    const Case cases[] = {
        {kMediaSortByType, u"zulu", 6, u"alpha", 4, kDOBefore},  // PHOTO before SOUND
        {kMediaSortByType, u"alpha", 4, u"zulu", 6, kDOAfter},
        {kMediaSortByType, u"alpha", 6, u"zulu", 6, kDOBefore},   // equal types: names
        {kMediaSortByType, u"zulu", 0, u"alpha", 4, kDOAfter},    // no type: names
        {kMediaSortOrdinary, u"zulu", 6, u"alpha", 4, kDOAfter},  // names first
        {kMediaSortOrdinary, u"same", 6, u"same", 4, kDOBefore},  // equal names: types
        {kMediaSortByScore, u"same", 4, u"same", 4, kDOEqual},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.m_lMode) + " " + std::to_string(test.m_lThisType));
        KrdQLMediaDO mine;
        mine.SetName(test.m_pThisName);
        mine.SetMediaType(static_cast<KrdMediaType>(test.m_lThisType));
        mine.SetScore(10);
        KrdQLMediaDO theirs;
        theirs.SetName(test.m_pOtherName);
        theirs.SetMediaType(static_cast<KrdMediaType>(test.m_lOtherType));
        theirs.SetScore(90);  // scores play no part
        KrdMediaDBDO record(KrdDOID(1));
        // The media are filled before they are attached, because the record keeps a clone and
        // later changes to the local object would not reach it.
        ASSERT_TRUE(record.AttachMediaDO(mine));
        // The mode is set on the left record alone, and that one decides how the pair is compared.
        record.SetMediaSortMode(test.m_lMode);
        KrdMediaDBDO other(KrdDOID(2));
        ASSERT_TRUE(other.AttachMediaDO(theirs));
        EXPECT_EQ(test.m_lExpected, record.Compare(other, true));
    }
    KrdBookDO book;
    EXPECT_EQ(kDONotComparable, KrdMediaDBDO().Compare(book, true));
}

TEST_F(MediaDBDOTest, GeneratedPagesAreWrittenUnlessUpToDate) {
    const wstring file = WinPath(TempPath("pages") / "p000000005.htm");
    std::filesystem::create_directories(TempPath("pages"));
    struct Case {
        const char* m_pWhat;
        const char16_t* m_pText;
        wstring m_FileName;
        bool m_bUpToDate;
        bool m_bExpected;
        bool m_bWritten;
    };
    // A false result has two causes here, a missing file name and an empty text. An up-to-date
    // page gives true without a write, so the result alone does not tell whether a file was made.
    const Case cases[] = {
        {"up to date: nothing written", u"<p>5</p>", file, true, true, false},
        {"no file name", u"<p>5</p>", u"", false, false, false},
        {"empty text", u"", file, false, false, false},
        {"written", u"<p>5</p>", file, false, true, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pWhat);
        // The file is removed before each case, so whatever is read at the end was written by this
        // very case. Removing a file that does not exist is no error.
        std::filesystem::remove(TempPath("pages") / "p000000005.htm");
        PageLog log;
        KrdMediaDBDO record(KrdDOID(5));
        // The medium is a temporary that ends with this statement; the generation below works on
        // the clone the record has kept.
        ASSERT_TRUE(
            record.AttachMediaDO(PageMedia(&log, test.m_pText, test.m_FileName, test.m_bUpToDate)));
        // These are set on the record after the medium was attached, so the 0x24 in the log proves
        // that they are passed on to the medium.
        record.SetMediaFlags(0x4 | 0x20);
        record.SetAlternatePage(true);
        wstring reference;
        EXPECT_EQ(test.m_bExpected, record.GeneratePage(u"folder", reference, 0, true, nullptr));
        EXPECT_EQ(1, log.m_lCalls);
        EXPECT_EQ(0x24u, log.m_lFlags);
        EXPECT_TRUE(log.m_bAlternate);
        // The reference is expected whenever a file name came back, even for the empty text, where
        // GeneratePage gives false.
        if (!test.m_FileName.empty()) {
            EXPECT_TRUE(reference.starts_with(u"file:///")) << NarrowText(reference);
            EXPECT_TRUE(reference.ends_with(u"/p000000005.htm")) << NarrowText(reference);
        }
        wstring written;
        EXPECT_EQ(test.m_bWritten, ReadTextFile(file, written));
        if (test.m_bWritten) {
            EXPECT_EQ(test.m_pText, written);
        }
    }
}

}  // namespace
