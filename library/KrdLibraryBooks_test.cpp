// The book registry: the vector of books by ID as the library table fills it, lookups, the
// removal of a book through the status protocol and during the load, a book added, the
// hyper-search list, the engine-version refresh and the collections of records.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdIdList.h"
#include "foundation/config/KruLocations.h"
#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibraryBooks.h"
#include "library/LibraryRegistryTestSupport.h"
#include "pages/KrdQLMediaDO.h"
#include "platform/version/VersionTestSupport.h"
#include "storage/KrdTable.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::LibraryRegistryTest;
using quillora::testing::LibraryRow;
using quillora::testing::WinPath;

class BookRegistryTest : public LibraryRegistryTest {
protected:
    // The loaded IDs in walk order, as "1,2,5".
    std::string LoadedIds() {
        std::string ids;
        KrdLibraryBooks& books = *m_pLibrary->GetBooks();
        for (KrdBook* pBook = books.First(); pBook != nullptr; pBook = books.Next()) {
            ids += (ids.empty() ? "" : ",") + std::to_string(pBook->GetBookID()->GetValue());
        }
        return ids;
    }

    // The stored hyper-search list as IDs, or "absent".
    std::string StoredHyperSearchList() {
        std::unique_ptr<std::uint8_t[]> pBytes;
        std::int32_t lLength = -1;
        if (!m_pLibrary->GetUserPreferences().GetHyperSearchBooks(pBytes, lLength)) {
            return "absent";
        }
        KrdIdList list;
        list.SetBuffer(pBytes.get(), lLength, lLength, 4);
        std::string ids;
        for (std::uint32_t lID = list.First(); lID != 0; lID = list.Next()) {
            ids += (ids.empty() ? "" : ",") + std::to_string(lID);
        }
        return ids;
    }

    // Removes the book of the ISBN as the installer does: pending, BOOKSTAT 2, commit.
    bool RemoveThroughStatus(const wstring& in_Isbn) {
        KrdBookDO* pRecord = m_pLibrary->GetBookDO(in_Isbn);
        return pRecord != nullptr && pRecord->SetStatusChangePending(true) &&
               pRecord->MarkStatus2IfPending() && pRecord->CommitStatus();
    }
};

TEST_F(BookRegistryTest, SlotsFollowTheIDsOfTheLibraryTable) {
    WriteLibrary({{1, kInstalledBookIsbn}, {2, IsbnOf(2)}, {5, IsbnOf(5)}});
    OpenLibrary(4);
    EXPECT_EQ(m_pLibrary->GetBooks(), nullptr);  // the installer loads them itself
    ASSERT_TRUE(m_pLibrary->LoadBooks());
    KrdLibraryBooks& books = *m_pLibrary->GetBooks();
    EXPECT_EQ(m_pLibrary->GetBookCount(), 6u);
    EXPECT_EQ(books.CountLoaded(), 3u);
    for (std::uint32_t lID : {0u, 3u, 4u, 6u, 100u}) {
        EXPECT_EQ(books.Get(lID), nullptr) << lID;
    }
    for (std::uint32_t lID : {1u, 2u, 5u}) {
        KrdBook* pBook = books.Get(lID);
        ASSERT_NE(pBook, nullptr) << lID;
        EXPECT_EQ(pBook->GetBookID()->GetValue(), lID);
        const KrdBookID id(lID);
        EXPECT_EQ(m_pLibrary->GetBook(&id), pBook);
    }
    EXPECT_EQ(LoadedIds(), "1,2,5");
    const KrdBookID none(kNoDOID);
    EXPECT_EQ(m_pLibrary->GetBook(&none), nullptr);
    EXPECT_EQ(m_pLibrary->GetBook(nullptr), nullptr);

    // A second load makes a fresh vector from the table as it is now.
    ASSERT_TRUE(m_pLibrary->LoadBooks());
    EXPECT_EQ(m_pLibrary->GetBookCount(), 6u);
    EXPECT_EQ(m_pLibrary->GetBooks()->CountLoaded(), 3u);
}

TEST_F(BookRegistryTest, BookTypeZeroIsTheProductsBookAndAnUnknownTypeLeavesTheSlotEmpty) {
    WriteLibrary({{1, IsbnOf(1), 0}, {2, IsbnOf(2), 7}, {3, IsbnOf(3), 1}});
    OpenLibrary(4);
    ASSERT_TRUE(m_pLibrary->LoadBooks());
    KrdLibraryBooks& books = *m_pLibrary->GetBooks();
    ASSERT_NE(books.Get(1), nullptr);
    EXPECT_EQ(books.Get(1)->GetBookKind(), 1);
    EXPECT_EQ(books.Get(2), nullptr);
    EXPECT_NE(books.Get(3), nullptr);
    EXPECT_EQ(m_pLibrary->GetBookCount(), 4u);

    // Loading a slot again (as the book operator's registration does) makes a new book of
    // type 0 too, in place of the old one; a slot whose record makes no book keeps its book.
    KrdBook* pOld = books.Get(1);
    ASSERT_TRUE(books.LoadBook(1));
    ASSERT_NE(books.Get(1), nullptr);
    EXPECT_NE(books.Get(1), pOld);
    EXPECT_EQ(books.Get(1)->GetBookDO()->GetBookType(), 0);
    EXPECT_FALSE(books.LoadBook(2));
    EXPECT_EQ(books.Get(2), nullptr);
    // A book added after the load, on an ID past the vector.
    EXPECT_TRUE(books.LoadBook(9));  // no record: an empty slot
    EXPECT_EQ(m_pLibrary->GetBookCount(), 10u);
    EXPECT_EQ(books.Get(9), nullptr);
}

TEST_F(BookRegistryTest, IsbnLookupIgnoresLetterCase) {
    WriteLibrary({{1, kInstalledBookIsbn}, {2, IsbnOf(2)}});
    OpenLibrary(4);
    ASSERT_TRUE(m_pLibrary->LoadBooks());
    KrdBookDO* pRecord = m_pLibrary->GetBookDO(u"0-00-000001-x");
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->GetISBN(), kInstalledBookIsbn);
    EXPECT_EQ(pRecord, m_pLibrary->GetBookOfID(1)->GetBookDO());  // the book's own record
    EXPECT_EQ(m_pLibrary->GetBookDO(IsbnOf(2))->GetIDValue(), 2u);
    for (const wstring& isbn : {wstring(u"0-00-000001"), wstring(u""), wstring(u"0-00-000001-Y")}) {
        EXPECT_EQ(m_pLibrary->GetBookDO(isbn), nullptr) << NarrowText(isbn);
    }
}

// A removal reaches the book's folder, its shelf and binder entries, its row and its slot;
// the status protocol is the way the installer and the navigator ask for it.
TEST_F(BookRegistryTest, RemovingABookThroughTheStatusProtocol) {
    WriteLibrary({{1, kInstalledBookIsbn}, {2, IsbnOf(2)}, {5, IsbnOf(5)}});
    OpenLibrary(4);
    ASSERT_TRUE(m_pLibrary->LoadBooks());
    ASSERT_TRUE(fs::is_directory(BookFolder(IsbnOf(2))));

    // A book in the middle: its slot stays, empty.
    EXPECT_TRUE(RemoveThroughStatus(IsbnOf(2)));
    EXPECT_FALSE(fs::exists(BookFolder(IsbnOf(2))));
    EXPECT_EQ(FieldValues("library", "ID"), (std::vector<std::uint32_t>{1, 5}));
    EXPECT_EQ(BookIdsOf("bookcase"), (std::vector<std::uint32_t>{1, 5}));
    EXPECT_EQ(BookIdsOf("briefcase"), (std::vector<std::uint32_t>{1, 5}));
    EXPECT_EQ(m_pLibrary->GetBookCount(), 6u);
    EXPECT_EQ(LoadedIds(), "1,5");

    // The highest ID: its slot and the empty ones before it go.
    EXPECT_TRUE(RemoveThroughStatus(IsbnOf(5)));
    EXPECT_EQ(m_pLibrary->GetBookCount(), 2u);
    EXPECT_EQ(LoadedIds(), "1");
    EXPECT_EQ(FieldValues("library", "ID"), (std::vector<std::uint32_t>{1}));
    EXPECT_FALSE(fs::exists(BookFolder(IsbnOf(5))));

    // The last book: the vector is empty.
    EXPECT_TRUE(RemoveThroughStatus(kInstalledBookIsbn));
    EXPECT_EQ(m_pLibrary->GetBookCount(), 0u);
    EXPECT_EQ(FieldValues("library", "ID"), (std::vector<std::uint32_t>{}));
    EXPECT_EQ(BookIdsOf("bookcase"), (std::vector<std::uint32_t>{}));
}

// A folder that cannot be deleted (here: a file whose name has no code page 1252 form, which
// the file layer refuses to touch) keeps the book's row, its entries and its place among the
// loaded books, and the reason names the folder; the next load, with the file gone, finishes
// the removal.
TEST_F(BookRegistryTest, AFolderThatCannotGoKeepsItsRowForTheNextLoad) {
    WriteLibrary({{1, kInstalledBookIsbn}, {2, IsbnOf(2)}});
    OpenLibrary(4);
    ASSERT_TRUE(m_pLibrary->LoadBooks());
    const fs::path stuck = BookFolder(IsbnOf(2)) / "\xE6\xBC\xA2.txt";
    std::ofstream(stuck) << "no code page 1252 name";
    ASSERT_TRUE(fs::exists(stuck));

    EXPECT_FALSE(RemoveThroughStatus(IsbnOf(2)));
    EXPECT_TRUE(fs::exists(stuck));
    EXPECT_EQ(FieldValues("library", "ID"), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(BookIdsOf("bookcase"), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(LoadedIds(), "1,2");
    const plat::Status& reason = m_pLibrary->GetLastRemovalStatus();
    EXPECT_FALSE(reason.IsOk());
    EXPECT_NE(std::string::npos, reason.Message().find(BookFolder(IsbnOf(2)).string()))
        << reason.Message();

    // The row still says the book is being removed: the next load removes it.
    fs::remove(stuck);
    OpenLibrary(4);
    ASSERT_TRUE(m_pLibrary->LoadBooks());
    EXPECT_FALSE(fs::exists(BookFolder(IsbnOf(2))));
    EXPECT_EQ(FieldValues("library", "ID"), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(LoadedIds(), "1");
    EXPECT_TRUE(m_pLibrary->GetLastRemovalStatus().IsOk());
}

// The row is looked for before anything goes: a book whose row is missing keeps its folder and
// its entries; a record whose book is not loaded changes nothing.
TEST_F(BookRegistryTest, ARemovalWithoutItsRowTakesNothingAway) {
    WriteLibrary({{1, kInstalledBookIsbn}, {2, IsbnOf(2)}});
    OpenLibrary(4);
    ASSERT_TRUE(m_pLibrary->LoadBooks());
    {
        std::unique_ptr<KrdTable> pTable = KrdFactory().CreateTable(1);
        ASSERT_EQ(0, pTable->Open(WinPath(DataFolder() / "library"), 0, 0, 0, 1));
        ASSERT_EQ(0, pTable->SeekUInt32(2, "ID", true));
        ASSERT_EQ(0, pTable->DeleteRecord(-1));
        ASSERT_EQ(0, pTable->Pack(1));
    }
    KrdBookDO* pRecord = m_pLibrary->GetBookDO(IsbnOf(2));
    ASSERT_NE(pRecord, nullptr);
    EXPECT_FALSE(m_pLibrary->ApplyBookStatus(pRecord));
    EXPECT_TRUE(fs::is_directory(BookFolder(IsbnOf(2))));
    EXPECT_EQ(BookIdsOf("bookcase"), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(BookIdsOf("briefcase"), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(m_pLibrary->GetBookOfID(2)->GetBookDO(), pRecord);

    KrdBookDO stranger(m_pLibrary.get());
    stranger.SetID(KrdBookID(7));
    EXPECT_FALSE(m_pLibrary->ApplyBookStatus(&stranger));
    EXPECT_FALSE(m_pLibrary->ApplyBookStatus(nullptr));
    EXPECT_EQ(LoadedIds(), "1,2");
}

// Rows left at BOOKSTAT 2 by a removal cut short are removed while the books load, also two
// in a row and the last one of the table.
TEST_F(BookRegistryTest, RowsBeingRemovedGoDuringTheLoad) {
    struct Case {
        const char* m_pName;
        std::vector<std::uint8_t> m_Status;  // of IDs 1, 2, 3, 4
        std::string m_Loaded;
        std::uint32_t m_lSlots;
    };
    const Case cases[] = {
        {"two adjacent rows", {0, 2, 2, 0}, "1,4", 5},
        {"the last rows", {0, 0, 2, 2}, "1,2", 3},
        {"every row", {2, 2, 2, 2}, "", 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pName);
        m_pLibrary.reset();
        std::vector<LibraryRow> rows;
        for (std::uint32_t lID = 1; lID <= 4; ++lID) {
            rows.push_back({lID, IsbnOf(lID), 1, test.m_Status[lID - 1]});
        }
        WriteLibrary(rows);
        OpenLibrary(4);
        ASSERT_TRUE(m_pLibrary->LoadBooks());
        EXPECT_EQ(LoadedIds(), test.m_Loaded);
        EXPECT_EQ(m_pLibrary->GetBookCount(), test.m_lSlots);
        std::vector<std::uint32_t> kept;
        std::vector<std::uint32_t> keptRows;
        for (std::uint32_t lID = 1; lID <= 4; ++lID) {
            const bool bKept = test.m_Status[lID - 1] != 2;
            EXPECT_EQ(fs::exists(BookFolder(IsbnOf(lID))), bKept) << lID;
            if (bKept) {
                kept.push_back(lID);
                keptRows.push_back(lID);
            }
        }
        EXPECT_EQ(FieldValues("library", "ID"), keptRows);
        EXPECT_EQ(BookIdsOf("bookcase"), kept);
        EXPECT_EQ(BookIdsOf("briefcase"), kept);
    }
}

TEST_F(BookRegistryTest, TheHyperSearchList) {
    WriteLibrary({{1, IsbnOf(1), 1, 0, {{u"Hyper-Query Status", u"1"}}},
                  {2, IsbnOf(2), 1, 0, {{u"Hyper-Query Status", u"1"}}},
                  {4, IsbnOf(4), 1, 0, {{u"Hyper-Query Status", u"1"}}}});
    OpenLibrary(4);
    ASSERT_TRUE(m_pLibrary->LoadBooks());
    auto statuses = [&] {
        std::string text;
        KrdLibraryBooks& books = *m_pLibrary->GetBooks();
        for (KrdBook* pBook = books.First(); pBook != nullptr; pBook = books.Next()) {
            text += std::to_string(pBook->GetLastHyperQueryStatus());
        }
        return text;
    };
    for (KrdBook* pBook :
         {m_pLibrary->GetBookOfID(1), m_pLibrary->GetBookOfID(2), m_pLibrary->GetBookOfID(4)}) {
        pBook->GetHyperQueryStatus();
    }
    EXPECT_EQ(statuses(), "111");

    // Nothing stored: every loaded book takes part, and their IDs are stored.
    EXPECT_EQ(StoredHyperSearchList(), "absent");
    EXPECT_TRUE(m_pLibrary->LoadHyperSearchList());
    EXPECT_EQ(statuses(), "000");
    EXPECT_EQ(StoredHyperSearchList(), "1,2,4");

    // A stored list is applied once per library: only the listed books take part.
    m_pLibrary->GetBookOfID(2)->SetHyperQueryStatus(1);
    EXPECT_TRUE(m_pLibrary->SaveHyperSearchList(false, nullptr, nullptr));
    EXPECT_EQ(StoredHyperSearchList(), "1,4");
    OpenLibrary(4);
    ASSERT_TRUE(m_pLibrary->LoadBooks());
    EXPECT_EQ(statuses(), "111");
    EXPECT_TRUE(m_pLibrary->LoadHyperSearchList());
    EXPECT_EQ(statuses(), "010");
    m_pLibrary->GetBookOfID(1)->SetHyperQueryStatus(1);
    EXPECT_TRUE(m_pLibrary->LoadHyperSearchList());  // applied already: nothing changes
    EXPECT_EQ(statuses(), "110");

    // A reset makes every book take part and hands the stored bytes out.
    std::unique_ptr<std::uint8_t[]> pBytes;
    std::int32_t lLength = -1;
    EXPECT_TRUE(m_pLibrary->SaveHyperSearchList(true, &pBytes, &lLength));
    EXPECT_EQ(statuses(), "000");
    ASSERT_EQ(lLength, 12);
    std::uint32_t ids[3] = {};
    std::memcpy(ids, pBytes.get(), 12);
    EXPECT_EQ(ids[0], 1u);
    EXPECT_EQ(ids[1], 2u);
    EXPECT_EQ(ids[2], 4u);
    EXPECT_EQ(StoredHyperSearchList(), "1,2,4");
}

// A book whose row the book operator has just written joins the library; a new book that takes
// part in hyper-search joins the stored list, applied or not.
TEST_F(BookRegistryTest, BookAddedLoadsTheBookAndKeepsTheHyperSearchList) {
    WriteLibrary({{1, IsbnOf(1), 1, 0, {{u"Hyper-Query Status", u"0"}}},
                  {2, IsbnOf(2), 1, 0, {{u"Hyper-Query Status", u"0"}}},
                  {3, IsbnOf(3), 1, 0, {{u"Hyper-Query Status", u"1"}}},
                  {4, IsbnOf(4), 7}});
    OpenLibrary(4);
    // The library as it was before books 2 to 4 were added.
    ASSERT_TRUE(m_pLibrary->LoadBooks());
    ASSERT_FALSE(m_pLibrary->GetBooks()->Remove(4));  // its type makes no book
    ASSERT_TRUE(m_pLibrary->GetBooks()->Remove(3));
    ASSERT_TRUE(m_pLibrary->GetBooks()->Remove(2));
    ASSERT_TRUE(m_pLibrary->GetUserPreferences().SetHyperSearchBooks(nullptr, 0));
    EXPECT_EQ(StoredHyperSearchList(), "");

    EXPECT_TRUE(m_pLibrary->BookAdded(2, IsbnOf(2), true));
    EXPECT_NE(m_pLibrary->GetBookOfID(2), nullptr);
    EXPECT_TRUE(m_pLibrary->GetBookOfID(2)->IsLoaded());
    EXPECT_EQ(StoredHyperSearchList(), "2");
    EXPECT_TRUE(m_pLibrary->BookAdded(3, IsbnOf(3), true));  // status 1: the list stays
    EXPECT_EQ(StoredHyperSearchList(), "2");
    // A record whose book cannot be made: nothing to register.
    EXPECT_FALSE(m_pLibrary->BookAdded(4, IsbnOf(4), true));
    EXPECT_EQ(m_pLibrary->GetBookOfID(4), nullptr);
    EXPECT_EQ(m_pLibrary->GetBookCount(), 5u);
    // A book loaded again (not new) with status 0: the list is applied and stored again.
    EXPECT_TRUE(m_pLibrary->BookAdded(1, IsbnOf(1), false));
    EXPECT_EQ(StoredHyperSearchList(), "2");
}

TEST_F(BookRegistryTest, RecordsWithStatusFourOrFiveAndWithAMissingFolder) {
    WriteLibrary({{1, kInstalledBookIsbn, 1, 4},
                  {2, IsbnOf(2), 1, 0},
                  {3, IsbnOf(3), 1, 5},
                  {6, IsbnOf(6), 1, 1}});
    fs::remove_all(BookFolder(IsbnOf(3)));
    fs::remove_all(BookFolder(IsbnOf(6)));
    OpenLibrary(4);
    std::vector<std::unique_ptr<KrdBookDO>> records;
    EXPECT_TRUE(m_pLibrary->CollectBooksWithStatus4Or5(records));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->GetIDValue(), 1u);
    EXPECT_EQ(records[1]->GetIDValue(), 3u);
    records.clear();
    EXPECT_TRUE(m_pLibrary->CollectBooksWithMissingFolder(records));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->GetISBN(), IsbnOf(3));
    EXPECT_EQ(records[1]->GetISBN(), IsbnOf(6));

    // Without a library table there is nothing to walk.
    fs::remove(DataFolder() / "library.dbf");
    fs::remove(DataFolder() / "library.cdx");
    OpenLibrary(5);
    records.clear();
    EXPECT_FALSE(m_pLibrary->CollectBooksWithStatus4Or5(records));
    EXPECT_FALSE(m_pLibrary->LoadBooks());
    EXPECT_EQ(m_pLibrary->GetBookCount(), 0u);
}

TEST_F(BookRegistryTest, MediaObjectsAndTreeRecordsOfLoadedBooks) {
    WriteLibrary({{1, kInstalledBookIsbn}, {3, IsbnOf(3)}});
    OpenLibrary(4);
    ASSERT_TRUE(m_pLibrary->LoadBooks());
    std::unique_ptr<KrdDO> pMedia = m_pLibrary->CreateMediaDO(2, 3);
    ASSERT_NE(pMedia, nullptr);
    EXPECT_NE(dynamic_cast<KrdQLMediaDO*>(pMedia.get()), nullptr);
    EXPECT_EQ(pMedia->GetName(), u"Introduction");
    EXPECT_EQ(m_pLibrary->CreateMediaDO(2, 2), nullptr);
    KrdBookDO* pRecord = nullptr;
    pMedia = m_pLibrary->CreateMediaDOByISBN(1, IsbnOf(3), pRecord);
    ASSERT_NE(pMedia, nullptr);
    EXPECT_NE(dynamic_cast<KrdQLMediaDO*>(pMedia.get()), nullptr);
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->GetIDValue(), 3u);
    EXPECT_EQ(m_pLibrary->CreateMediaDOByISBN(1, u"9-99", pRecord), nullptr);
    EXPECT_EQ(pRecord, nullptr);

    std::unique_ptr<KrdDO> pTree = m_pLibrary->GetTreeDOOfBook(2, m_pLibrary->GetBookDO(IsbnOf(3)));
    ASSERT_NE(pTree, nullptr);
    EXPECT_EQ(pTree->GetName(), u"Introduction");
    EXPECT_EQ(m_pLibrary->GetTreeDOOfBook(2, nullptr), nullptr);

    // The installer's mode has no full-text control: no collections to open.
    EXPECT_FALSE(m_pLibrary->OpenNextBookCollection());
    // A folder that holds no book is not registered; Books folders without archives list
    // nothing.
    std::vector<wstring> paths;
    std::vector<wstring> names;
    EXPECT_EQ(m_pLibrary->RegisterBookFolder(u"Atlas", 9, nullptr), nullptr);
    EXPECT_TRUE(m_pLibrary->ListUninstalledArchives(paths, names));
    EXPECT_TRUE(paths.empty());
}

// The books are refreshed once per newer reader engine.
TEST_F(BookRegistryTest, SyncBooksWithEngineRunsOnceForANewerEngine) {
    WriteLibrary({{1, IsbnOf(1), 1, 0, {{u"Body attributes", u"bgcolor=\"#FFFFFF\""}}}});
    fs::create_directories(TempPath("engine"));
    const fs::path engine = quillora::testing::BuildLibrary(
        TempPath("engine"), "engine", quillora::testing::VersionScript("4,0,0,2", "4,0,0,2"),
        quillora::testing::PeBits::k32);
    OpenLibrary(4);
    ASSERT_TRUE(m_pLibrary->LoadBooks());
    KrdUserPreferences& preferences = m_pLibrary->GetUserPreferences();
    auto body = [&] {
        wstring text;
        m_pLibrary->GetBookOfID(1)->ReadBodyAttributes(text);
        return text;
    };
    const wstring before = body();
    // The highlight query rows of the book's template set.
    const fs::path query = DataFolder() / "Template" / "Basic" / "English" / "query";
    auto highlightRows = [&] {
        int lRows = 0;
        std::unique_ptr<KrdTable> pTable = KrdFactory().CreateTable(1);
        EXPECT_EQ(0, pTable->Open(WinPath(query), 0, 0, 0, 1));
        for (std::int16_t sAt = pTable->Top(nullptr); sAt == 0 && !pTable->IsEof();
             sAt = pTable->Skip(nullptr, 1)) {
            wstring name;
            EXPECT_EQ(0, pTable->GetString("QRYNAME", name));
            lRows += name.rfind(u"HIGH", 0) == 0 ? 1 : 0;
        }
        EXPECT_TRUE(pTable->IsEof()) << "the walk stopped on a failed step";
        return lRows;
    };
    ASSERT_EQ(highlightRows(), 0);

    // No engine program registered: nothing.
    ASSERT_TRUE(preferences.SetLastDataEngineSync(u"4.0.0.1"));
    m_pLibrary->SyncBooksWithEngine();
    EXPECT_EQ(preferences.GetLastDataEngineSync(), u"4.0.0.1");

    SetEnginePath(WidenText(quillora::testing::WindowsFormPath(engine)));
    // A book whose attributes cannot be written (its attribute table is gone) leaves the
    // version unstored and says why, so that the next open refreshes again.
    const fs::path book = BookFolder(IsbnOf(1));
    const fs::path kept = TempPath("attributes-kept");
    fs::create_directories(kept);
    for (const char* pExtension : {".dbf", ".cdx", ".fpt"}) {
        if (const fs::path file = book / (std::string("attributes") + pExtension);
            fs::exists(file)) {
            fs::rename(file, kept / file.filename());
        }
    }
    m_pLibrary->ForgetPathsContaining(u"attributes");
    m_pLibrary->SyncBooksWithEngine();
    EXPECT_EQ(preferences.GetLastDataEngineSync(), u"4.0.0.1");
    const std::string cause = m_pLibrary->GetLastSyncStatus().Message();
    EXPECT_NE(cause.find(NarrowText(IsbnOf(1))), std::string::npos) << cause;
    EXPECT_NE(cause.find("attributes.dbf"), std::string::npos) << cause;
    for (const auto& entry : fs::directory_iterator(kept)) {
        fs::rename(entry.path(), book / entry.path().filename());
    }
    m_pLibrary->ForgetPathsContaining(u"attributes");
    // The next open reads the attributes afresh.
    m_pLibrary->GetBookOfID(1)->FreeAttributeCache();
    EXPECT_EQ(body(), before);

    m_pLibrary->SyncBooksWithEngine();
    EXPECT_TRUE(m_pLibrary->GetLastSyncStatus().IsOk())
        << m_pLibrary->GetLastSyncStatus().Message();
    EXPECT_EQ(preferences.GetLastDataEngineSync(), u"4.0.0.2");
    // The book repaired its display attributes, and its set got the highlight query.
    EXPECT_EQ(body(), before + u" TEXT = black");
    EXPECT_EQ(highlightRows(), 1);
    // Another refresh adds no second row.
    ASSERT_TRUE(preferences.SetLastDataEngineSync(u"4.0.0.1"));
    m_pLibrary->SyncBooksWithEngine();
    EXPECT_EQ(preferences.GetLastDataEngineSync(), u"4.0.0.2");
    EXPECT_EQ(highlightRows(), 1);

    // The same version again: nothing.
    ASSERT_TRUE(preferences.SetLastDataEngineSync(u"4.0.0.2"));
    m_pLibrary->SyncBooksWithEngine();
    EXPECT_EQ(preferences.GetLastDataEngineSync(), u"4.0.0.2");
    // A newer stamp than the engine: nothing either.
    ASSERT_TRUE(preferences.SetLastDataEngineSync(u"5.0.0.0"));
    m_pLibrary->SyncBooksWithEngine();
    EXPECT_EQ(preferences.GetLastDataEngineSync(), u"5.0.0.0");
    SetEnginePath(u"");
}

}  // namespace
