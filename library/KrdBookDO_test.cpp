// The book record: its identifiers, the library record and the bookcase entries it reads and
// writes (checked with an independent xBase reader), the status protocol and the bookcase
// count, and the forwarding of the book's attributes to the loaded book, over the sample
// library.
#include "library/KrdBookDO.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "attributes/KrdBookAttribKeys.h"
#include "attributes/KrdTemplatePrefs.h"
#include "datamodel/KrdBookShelfDO.h"
#include "datamodel/KrdFactory.h"
#include "datamodel/KrdLibraryKind.h"
#include "datamodel/KrdLibraryNames.h"
#include "foundation/KruText.h"
#include "foundation/config/ConfigTestSupport.h"
#include "foundation/drives/KruDisk.h"
#include "foundation/files/FilesTestSupport.h"
#include "library/KrdLibrary.h"
#include "library/KrdQLBook.h"
#include "library/testsupport/SampleLibrary.h"
#include "pages/KrdQLMediaDO.h"
#include "platform/fs/File.h"
#include "platform/removable/RemovableTestSupport.h"
#include "preferences/KrdPreferences.h"
#include "storage/KrdTable.h"
#include "storage/tables/KrdLibraryTable.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::CommandResult;
using quillora::testing::ConfigTest;
using quillora::testing::ReadFileBytes;
using quillora::testing::RunCommand;
using quillora::testing::WinPath;

TEST(KrdBookDOTest, EachTableGetsItsOwnIdentifier) {
    KrdBookDO book;
    EXPECT_EQ(nullptr, book.GetID(nullptr, true));  // without a name none is made
    const wstring library = u"library";
    KrdDOID* pBookId = book.GetID(&library, true);
    ASSERT_NE(nullptr, pBookId);
    EXPECT_NE(nullptr, dynamic_cast<KrdBookID*>(pBookId));
    EXPECT_EQ(kNoDOID, pBookId->GetValue());
    KrdDOID* pEntryId = book.GetID(&BookcaseTableName, true);
    ASSERT_NE(nullptr, pEntryId);
    EXPECT_NE(nullptr, dynamic_cast<KrdBookShelfID*>(pEntryId));
    EXPECT_NE(pBookId, pEntryId);
    EXPECT_EQ(pBookId, book.GetID(nullptr, false));
    EXPECT_EQ(pBookId, book.GetBookID());

    // Only a book identifier replaces the record's.
    EXPECT_FALSE(book.SetID(KrdDOID(4)));
    EXPECT_TRUE(book.SetID(KrdBookID(4)));
    EXPECT_EQ(4u, book.GetBookID()->GetValue());
    std::unique_ptr<KrdDO> pCopy = book.Clone();
    EXPECT_EQ(4u, pCopy->GetBookID()->GetValue());
    EXPECT_NE(book.GetBookID(), pCopy->GetBookID());
    EXPECT_EQ(kNoDOID, pCopy->GetID(&BookcaseTableName, false)->GetValue());

    // A record without a library reaches no book.
    EXPECT_EQ(nullptr, book.GetBook());
    EXPECT_FALSE(book.IsAttributesLoaded());
}

TEST(KrdBookDOTest, AnUnattachedBookMakesNoSourcesAndOpensNoTable) {
    KrdQLBook book;
    EXPECT_EQ(nullptr, book.CreateDS(5, nullptr));
    EXPECT_EQ(nullptr, book.GetBookDO());
    EXPECT_FALSE(book.IsAttributesLoaded());
    EXPECT_EQ(1, book.GetTableType());
    EXPECT_FALSE(book.OpenMediaTable());
}

TEST(KrdBookDOTest, WithoutALibraryEveryBookAnswerIsEmpty) {
    KrdBookDO book;
    ASSERT_TRUE(book.SetID(KrdBookID(1)));
    EXPECT_EQ(KrdBookDO::kNoStatusRequest, book.GetRequestedStatus());
    EXPECT_EQ(1, book.GetBookType());
    EXPECT_EQ(u"", book.GetLibraryFilePath(KrdLibraryKind::kLibraryTable));
    EXPECT_EQ(u"", book.GetUserFilePath(u"1"));
    EXPECT_EQ(u"", book.GetBookFolder(KrdPathLocation::kDataOnly));
    wstring icon = u"old";
    EXPECT_FALSE(book.GetBookIconPath(icon));
    EXPECT_EQ(u"", icon);
    EXPECT_FALSE(book.SetLibraryStatus(1));
    EXPECT_EQ(0u, book.CountShelfEntries());
    EXPECT_EQ(0u, book.CountRecords(KrdLibraryKind::kAnnotationTable));
    EXPECT_FALSE(book.HasAnnotations());
    EXPECT_FALSE(book.HasAnnotationPackets());
    std::vector<wstring> files = {u"kept"};
    EXPECT_FALSE(book.ListAnnotationPacketFiles(files));
    EXPECT_EQ(1u, files.size());
    EXPECT_EQ(nullptr, book.GetOverviewMediaDO());
    EXPECT_EQ(nullptr, book.GetBookShelf());
    // The forwarding family answers for a book that is not loaded.
    wstring shelf = u"kept";
    EXPECT_FALSE(book.ReadDefaultBookshelf(shelf));
    EXPECT_EQ(u"kept", shelf);
    EXPECT_EQ(u"", book.GetSubscriptionSite());
    EXPECT_EQ(0u, book.GetUpdateStatus());
    EXPECT_FALSE(book.SetUpdateVersion(u"2"));
    EXPECT_FALSE(book.IsBookLoaded());
    EXPECT_TRUE(book.CheckBookUsable(u""));
    EXPECT_TRUE(book.IsSearchLanguageAvailable());
}

// One row of the library table, every field given.
struct BookDORow {
    std::uint32_t m_lId;
    const char16_t* m_pName;
    std::uint8_t m_BookStat;
    std::uint8_t m_NewStat;
    const char16_t* m_pPath;
    std::uint8_t m_BookType;
    std::uint8_t m_DOType;
    const char16_t* m_pTemplate;
    std::uint8_t m_TableType;
    const char16_t* m_pISBN;
};

// A loaded book that finds its files in its folder of the library.
class FolderBook : public KrdQLBook {
public:
    FolderBook(KrdLibrary& io_Library, const wstring& in_Folder)
        : m_Library(io_Library), m_Folder(in_Folder) {}
    bool IsAttributesLoaded() const override { return true; }
    bool GetKindPath(wstring& io_Path, int in_lKind, int in_lLocation, bool in_bNoCheck) override {
        return m_Library.GetBookKindPath(io_Path, in_lKind, m_Folder, in_lLocation, in_bNoCheck);
    }

private:
    KrdLibrary& m_Library;
    wstring m_Folder;
};

class BookDOTest : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        m_Root = TempPath("sample");
        SampleLibraryCounts counts;
        std::string error;
        ASSERT_TRUE(MakeSampleLibrary(m_Root.string(), false, counts, error)) << error;
        ResetLocationsForTest();
        ResetSettingsForTest();
        WriteIni(m_Root / "Program" / "product.ini", "[ProductInformation]\nProduct=Alpha\n");
        SetAppFolderFromPath(WinPath(m_Root / "Program" / "ShelfLoader.exe"));
        const wstring secondary = WinPath(m_Root / "Disk" / "Data") + u"\\";
        ASSERT_TRUE(m_Library.Open(WinPath(m_Root / "Program"), WinPath(m_Root / "User"), 4,
                                   nullptr, &secondary));
    }

    fs::path DataFolder() const { return m_Root / "Program" / "Data"; }
    fs::path LibraryFile() const { return DataFolder() / "library.dbf"; }
    fs::path BookcaseFile() const { return DataFolder() / "bookcase.dbf"; }

    // Removes a table's files (data, index, memo) and lets the library forget the path.
    void RemoveTable(const std::string& in_Base) {
        for (const char* pExtension : {".dbf", ".cdx", ".fpt"}) {
            fs::remove(DataFolder() / (in_Base + pExtension));
        }
        m_Library.ForgetPathsContaining(WidenText(in_Base));
    }

    // Replaces the library table by one holding the rows.
    void WriteLibrary(const std::vector<BookDORow>& in_Rows) {
        KrdLibraryTable library;
        library.Attach(WinPath(DataFolder() / "library"), 1, nullptr);
        ASSERT_TRUE(library.CreateTable());
        KrdTable& table = *library.GetTable();
        for (const BookDORow& row : in_Rows) {
            ASSERT_EQ(0, table.AppendStart());
            ASSERT_EQ(0, table.Blank());
            ASSERT_EQ(0, table.AssignUInt32("ID", row.m_lId));
            ASSERT_EQ(0, table.AssignString("NAME", row.m_pName));
            ASSERT_EQ(0, table.AssignByte("BOOKSTAT", row.m_BookStat));
            ASSERT_EQ(0, table.AssignByte("NEWSTAT", row.m_NewStat));
            ASSERT_EQ(0, table.AssignString("BOOKPATH", row.m_pPath));
            ASSERT_EQ(0, table.AssignByte("BOOKTYPE", row.m_BookType));
            ASSERT_EQ(0, table.AssignByte("BOOKCHANGE", 7));
            ASSERT_EQ(0, table.AssignByte("DOTYPE", KrdKindByte::Copied(row.m_DOType)));
            ASSERT_EQ(0, table.AssignString("TEMPNAME", row.m_pTemplate));
            ASSERT_EQ(0, table.AssignByte("TBLTYPE", row.m_TableType));
            ASSERT_EQ(0, table.AssignString("ISBN", row.m_pISBN));
            ASSERT_EQ(0, table.Append());
        }
    }

    // A table of the library's folder, opened shareable.
    std::unique_ptr<KrdTable> OpenTable(const fs::path& in_DbfPath) {
        auto pTable = KrdFactory().CreateTable(1);
        fs::path base = in_DbfPath;
        base.replace_extension();
        EXPECT_EQ(0, pTable->Open(WinPath(base), 0, 0, 0, 1));
        return pTable;
    }

    // A record of the library's, read from the row of that identifier.
    std::unique_ptr<KrdBookDO> ReadBook(std::uint32_t in_lId) {
        auto pBook = std::make_unique<KrdBookDO>(&m_Library);
        auto pTable = OpenTable(LibraryFile());
        EXPECT_EQ(0, pTable->SeekUInt32(in_lId, "ID", true));
        EXPECT_TRUE(pBook->ReadRecord(*pTable));
        return pBook;
    }

    // Every record of the table as the independent reader sees it: one line per record, each
    // field as "name=value", C4 numbers as big-endian unsigned values, one-byte fields as
    // their byte value, texts without trailing blanks.
    static std::string DumpWithPython(const fs::path& in_Dbf,
                                      const std::vector<std::string>& in_Numbers,
                                      const std::vector<std::string>& in_Bytes,
                                      const std::vector<std::string>& in_Texts) {
        auto list = [](const std::vector<std::string>& in_Names) {
            std::string text = "[";
            for (const std::string& name : in_Names) {
                text += "'" + name + "',";
            }
            return text + "]";
        };
        const std::string script =
            "import dbf, sys\n"
            "t = dbf.Table(sys.argv[1])\n"
            "t.open(dbf.READ_ONLY)\n"
            "for r in t:\n"
            "    if dbf.is_deleted(r):\n"
            "        continue\n"
            "    out = []\n"
            "    for f in " +
            list(in_Numbers) +
            ":\n"
            "        out.append('%s=%d' % (f, int.from_bytes(r[f].encode('latin-1'), 'big')))\n"
            "    for f in " +
            list(in_Bytes) +
            ":\n"
            "        out.append('%s=%d' % (f, ord(r[f][0])))\n"
            "    for f in " +
            list(in_Texts) +
            ":\n"
            "        out.append('%s=%s' % (f, r[f].rstrip()))\n"
            "    print(' '.join(out))\n"
            "t.close()\n";
        const CommandResult result =
            RunCommand({"/usr/bin/python3", "-c", script, in_Dbf.string()});
        EXPECT_EQ(0, result.m_lExitCode) << result.m_Output;
        return result.m_Output;
    }

    KrdLibrary m_Library;
    fs::path m_Root;
};

TEST_F(BookDOTest, LibraryRowsReadTheirFieldsAndWriteBackOnlyTheirOwn) {
    WriteLibrary({
        {0x01020304u, u"Atlas of Birds", 0, 1, u"ATLAS", 0, 1, u"Basic", 255, u"0-12-345678-9"},
        {0xFFFFFFFEu, u"Zoology", 1, 0, u"C:\\Books\\ZOO", 2, 1, u"", 0, u"0-99-000000-1"},
    });

    auto pAtlas = ReadBook(0x01020304u);
    EXPECT_EQ(0x01020304u, pAtlas->GetIDValue());
    EXPECT_EQ(u"Atlas of Birds", pAtlas->GetName());
    EXPECT_TRUE(pAtlas->IsNew());
    EXPECT_EQ(u"ATLAS", pAtlas->GetBookPath());
    EXPECT_EQ(KrdBookLocationKind::kPlainPath, pAtlas->GetLocationKind());
    EXPECT_EQ(0, pAtlas->GetBookType());  // raw: the registry reads 0 as 1
    EXPECT_EQ(255, pAtlas->GetTableType());
    EXPECT_EQ(u"Basic", pAtlas->GetTempName());
    EXPECT_EQ(u"0-12-345678-9", pAtlas->GetISBN());
    EXPECT_EQ(u"0-12-345678-9-U1.qxu", pAtlas->GetUserFileName(u"1"));
    EXPECT_EQ(WinPath(DataFolder() / "Books") + u"\\0-12-345678-9-U1.qxu",
              pAtlas->GetUserFilePath(u"1"));

    auto pZoology = ReadBook(0xFFFFFFFEu);
    EXPECT_FALSE(pZoology->IsNew());
    EXPECT_EQ(2, pZoology->GetBookType());
    EXPECT_EQ(u"C:\\Books\\ZOO", pZoology->GetBookPath());

    // Taken onto a shelf, the record stores NEWSTAT 0 and its name; nothing else changes.
    pAtlas->ClearBookFlag();
    pAtlas->SetName(u"Atlas of Sea Birds");
    {
        auto pTable = OpenTable(LibraryFile());
        ASSERT_EQ(0, pTable->SeekUInt32(0x01020304u, "ID", true));
        EXPECT_TRUE(pAtlas->WriteRecord(*pTable));
        EXPECT_EQ(0, pTable->Unlock());
    }
    EXPECT_EQ(
        "id=16909060 bookstat=0 newstat=0 booktype=0 bookchange=7 dotype=1 tbltype=255 "
        "name=Atlas of Sea Birds bookpath=ATLAS tempname=Basic isbn=0-12-345678-9\n"
        "id=4294967294 bookstat=1 newstat=0 booktype=2 bookchange=7 dotype=1 tbltype=0 "
        "name=Zoology bookpath=C:\\Books\\ZOO tempname= isbn=0-99-000000-1\n",
        DumpWithPython(LibraryFile(), {"id"},
                       {"bookstat", "newstat", "booktype", "bookchange", "dotype", "tbltype"},
                       {"name", "bookpath", "tempname", "isbn"}));

    // The same ISBN and name make the same book whatever the identifiers; another ISBN not.
    auto pCopy = ReadBook(0x01020304u);
    pCopy->SetName(u"Atlas of Sea Birds");
    pCopy->SetID(KrdBookID(99));
    EXPECT_TRUE(pAtlas->IsSame(*pCopy));
    EXPECT_FALSE(pAtlas->IsSameBookID(*pCopy));
    EXPECT_TRUE(pAtlas->IsOtherBook(*pCopy));
    EXPECT_FALSE(pAtlas->IsOtherBook(*pAtlas->Clone()));
    pCopy->SetName(u"Zoology");
    EXPECT_FALSE(pZoology->IsSame(*pCopy));
}

TEST_F(BookDOTest, BookcaseEntriesCarryTheirBooksRecordOrNone) {
    WriteLibrary({
        {1, u"The Librarian's Handbook", 0, 0, u"0-00-000001-X", 1, 1, u"Basic", 1,
         u"0-00-000001-X"},
        {2, u"A Small Herbal", 0, 1, u"0-00-000002-7", 1, 1, u"Herbal", 1, u"0-00-000002-7"},
    });
    // Through the book record: an entry of book 2 and one of a book the library does not hold.
    {
        auto pTable = OpenTable(BookcaseFile());
        const std::pair<std::uint32_t, std::uint32_t> entries[] = {{5, 2}, {6, 0xA1B2C3D4u}};
        for (const auto& [lEntry, lBook] : entries) {
            KrdBookDO book(&m_Library);
            book.SetID(KrdBookID(lBook));
            book.SetName(u"Entry " + WidenText(std::to_string(lEntry)));
            ASSERT_EQ(0, pTable->AppendStart());
            ASSERT_EQ(0, pTable->Blank());
            ASSERT_EQ(0, pTable->AssignUInt32("ID", lEntry));
            ASSERT_EQ(0, pTable->AssignUInt32("PARENTID", 3));
            ASSERT_EQ(0, pTable->AssignUInt32("CHILDNUM", lEntry - 4));
            ASSERT_EQ(0, pTable->AssignUInt32("NUMCHILD", 0));
            EXPECT_TRUE(book.WriteRecord(*pTable));
            ASSERT_EQ(0, pTable->Append());
        }
    }
    const std::string dump =
        DumpWithPython(BookcaseFile(), {"id", "bookid", "parentid"}, {"dotype"}, {"name"});
    EXPECT_NE(dump.find("id=5 bookid=2 parentid=3 dotype=1 name=Entry 5\n"), std::string::npos)
        << dump;
    EXPECT_NE(dump.find("id=6 bookid=2712847316 parentid=3 dotype=1 name=Entry 6\n"),
              std::string::npos)
        << dump;

    // Read back, an entry takes its book's name and fields from the library record.
    auto pTable = OpenTable(BookcaseFile());
    KrdBookDO entry(&m_Library);
    ASSERT_EQ(0, pTable->SeekUInt32(5, "ID", true));
    ASSERT_TRUE(entry.ReadRecord(*pTable));
    EXPECT_EQ(5u, entry.GetID(&BookcaseTableName, false)->GetValue());
    EXPECT_EQ(2u, entry.GetIDValue());
    EXPECT_EQ(u"A Small Herbal", entry.GetName());
    EXPECT_EQ(u"0-00-000002-7", entry.GetISBN());
    EXPECT_EQ(u"Herbal", entry.GetTempName());
    EXPECT_TRUE(entry.IsNew());
    EXPECT_EQ(1u, entry.GetChildNumber());
    EXPECT_EQ(3u, entry.GetParentID()->GetValue());

    // The same object read from an entry without a library record keeps the entry's name and
    // takes no other book's fields.
    ASSERT_EQ(0, pTable->SeekUInt32(6, "ID", true));
    ASSERT_TRUE(entry.ReadRecord(*pTable));
    EXPECT_EQ(0xA1B2C3D4u, entry.GetIDValue());
    EXPECT_EQ(u"Entry 6", entry.GetName());
    EXPECT_EQ(u"", entry.GetISBN());
    EXPECT_EQ(u"", entry.GetTempName());
    EXPECT_EQ(u"", entry.GetBookPath());
    EXPECT_FALSE(entry.IsNew());
    EXPECT_EQ(1, entry.GetBookType());
    EXPECT_EQ(0, entry.GetTableType());

    // The sample's entry of book 1 and the new one of book 2 are counted per book.
    EXPECT_EQ(1u, ReadBook(1)->CountShelfEntries());
    EXPECT_EQ(1u, ReadBook(2)->CountShelfEntries());
    KrdBookDO unknown(&m_Library);
    unknown.SetID(KrdBookID(77));
    EXPECT_EQ(0u, unknown.CountShelfEntries());
}

// One case of the status protocol, on a row of its own: the stored status before, the
// operations in order with their results, and the BOOKSTAT byte after.
struct StatusCase {
    const char* m_pName;
    std::uint8_t m_Before;
    // r0 / r1 / r2 / r3: RequestStatus; p / u: SetStatusChangePending set or clear;
    // m: MarkStatus2IfPending; c: CommitStatus; 4: SetLibraryStatus4
    const char* m_pSteps;
    const char* m_pResults;  // '1' true, '0' false, one per step
    std::uint8_t m_After;
    // The request left in the object: a commit that writes nothing keeps it.
    std::int32_t m_lRequestAfter = KrdBookDO::kNoStatusRequest;
    // A removal marked but not committed stays pending.
    bool m_bPendingAfter = false;
};

const StatusCase kStatusCases[] = {
    {"request 1 on active", 0, "r1 c", "11", 1},
    {"request 0 on inactive", 1, "r0 c", "11", 0},
    {"request equal to stored", 1, "r1 c", "10", 1, 1},
    {"request 2 or 3 refused", 0, "r2 r3 c", "000", 0},
    {"commit without request", 0, "c", "0", 0},
    {"commit clears the request", 0, "r1 c c", "110", 1},
    {"mark without pending", 0, "m", "0", 0},
    {"pending cleared again", 0, "p u m", "110", 0},
    {"pending then mark", 0, "p m", "11", 2, KrdBookDO::kNoStatusRequest, true},
    {"being removed refuses", 2, "r0 p c", "000", 2},
    {"status 4", 0, "4", "1", 4},
    {"removal not done by the library yet", 0, "p m c", "110", 2},
};

TEST_F(BookDOTest, TheStatusProtocolStoresExactlyTheRequestedBytes) {
    // Each row its own ISBN: the tag "ISBN" is unique.
    std::vector<wstring> isbns;
    std::vector<BookDORow> rows;
    std::string expected;
    for (std::size_t i = 0; i < std::size(kStatusCases); ++i) {
        isbns.push_back(u"ISBN-" + WidenText(std::to_string(i)));
    }
    for (std::size_t i = 0; i < std::size(kStatusCases); ++i) {
        const auto lId = static_cast<std::uint32_t>(i + 1);
        rows.push_back(
            {lId, u"Book", kStatusCases[i].m_Before, 0, u"B", 1, 1, u"", 1, isbns[i].c_str()});
        expected += "id=" + std::to_string(lId) +
                    " bookstat=" + std::to_string(kStatusCases[i].m_After) + "\n";
    }
    WriteLibrary(rows);

    for (std::size_t i = 0; i < std::size(kStatusCases); ++i) {
        const StatusCase& c = kStatusCases[i];
        SCOPED_TRACE(c.m_pName);
        auto pBook = ReadBook(static_cast<std::uint32_t>(i + 1));
        EXPECT_EQ(c.m_Before, pBook->GetStoredStatus());
        std::istringstream steps(c.m_pSteps);
        std::string results;
        for (std::string step; steps >> step;) {
            bool bResult = false;
            switch (step[0]) {
                case 'r': {
                    const std::int32_t lStatus = step[1] - '0';
                    bResult = pBook->RequestStatus(lStatus);
                    break;
                }
                case 'p':
                    bResult = pBook->SetStatusChangePending(true);
                    break;
                case 'u':
                    bResult = pBook->SetStatusChangePending(false);
                    break;
                case 'm':
                    bResult = pBook->MarkStatus2IfPending();
                    break;
                case 'c':
                    bResult = pBook->CommitStatus();
                    break;
                case '4':
                    bResult = pBook->SetLibraryStatus4();
                    break;
                default:
                    FAIL() << step;
            }
            results += bResult ? '1' : '0';
        }
        EXPECT_EQ(c.m_pResults, results);
        EXPECT_EQ(c.m_After, pBook->GetStoredStatus());
        EXPECT_EQ(c.m_lRequestAfter, pBook->GetRequestedStatus());
        EXPECT_EQ(c.m_bPendingAfter, pBook->IsStatusChangePending());
    }
    EXPECT_EQ(expected, DumpWithPython(LibraryFile(), {"id"}, {"bookstat"}, {}));
}

// A record read from its library row answers the status it read; a copy of it, and a record
// that read no row, ask the table, so they see a status written since.
TEST_F(BookDOTest, OnlyTheRecordReadFromItsRowAnswersTheStatusItRead) {
    WriteLibrary({{1, u"One", 1, 0, u"ONE", 1, 1, u"", 1, u"1"}});
    auto pRead = ReadBook(1);
    EXPECT_EQ(1, pRead->GetStatusOfFreshRow());
    const std::unique_ptr<KrdDO> pCopy = pRead->Clone();
    KrdBookDO unread(&m_Library);
    unread.SetID(KrdBookID(1));
    {
        auto pTable = OpenTable(LibraryFile());
        ASSERT_EQ(0, pTable->SeekUInt32(1, "ID", true));
        ASSERT_EQ(0, pTable->AssignByte("BOOKSTAT", 4));
        ASSERT_EQ(0, pTable->Flush());
    }
    EXPECT_EQ(4, dynamic_cast<const KrdBookDO&>(*pCopy).GetStatusOfFreshRow());
    EXPECT_EQ(4, unread.GetStatusOfFreshRow());
    EXPECT_EQ(4, ReadBook(1)->GetStatusOfFreshRow());
}

TEST_F(BookDOTest, ARecordWhoseRowIsMissingWritesNothing) {
    WriteLibrary({
        {1, u"One", 0, 0, u"ONE", 1, 1, u"", 1, u"1"},
        {3, u"Three", 0, 0, u"THREE", 1, 1, u"", 1, u"3"},
    });
    const std::string before = ReadFileBytes(LibraryFile());
    KrdBookDO missing(&m_Library);
    missing.SetID(KrdBookID(2));
    EXPECT_EQ(KrdBookDO::kStatusUnknown, missing.GetStoredStatus());
    EXPECT_FALSE(missing.SetLibraryStatus(1));
    EXPECT_EQ(plat::ErrorCode::NotFound, missing.GetLastStatus().Code())
        << missing.GetLastStatus().Message();
    EXPECT_TRUE(missing.RequestStatus(1));
    EXPECT_FALSE(missing.CommitStatus());
    EXPECT_TRUE(missing.SetStatusChangePending(true));
    EXPECT_FALSE(missing.MarkStatus2IfPending());
    missing.MarkInactiveIfUnusable();
    EXPECT_EQ(before, ReadFileBytes(LibraryFile()));

    // Without a library table at all, the same answers.
    RemoveTable("library");
    KrdBookDO orphan(&m_Library);
    orphan.SetID(KrdBookID(1));
    EXPECT_EQ(KrdBookDO::kStatusUnknown, orphan.GetStoredStatus());
    EXPECT_FALSE(orphan.SetLibraryStatus(1));
    EXPECT_FALSE(orphan.GetLastStatus().IsOk());
    EXPECT_NE(std::string::npos, orphan.GetLastStatus().Message().find("library"))
        << orphan.GetLastStatus().Message();
}

// A status that cannot be written (the disk runs full) is no success, says why, and leaves the
// row as it was.
TEST_F(BookDOTest, AStatusThatCannotBeWrittenSaysWhy) {
    WriteLibrary({{1, u"One", 0, 0, u"ONE", 1, 1, u"", 1, u"1"}});
    const std::string before = ReadFileBytes(LibraryFile());
    KrdBookDO book(&m_Library);
    book.SetID(KrdBookID(1));
    EXPECT_TRUE(book.GetLastStatus().IsOk());
    plat::fs::File::FailWritesAfterForTesting(0);
    const bool bWritten = book.SetLibraryStatus(KrdBookDO::kStatusRemoving);
    plat::fs::File::FailWritesAfterForTesting(-1);
    EXPECT_FALSE(bWritten);
    EXPECT_NE(std::string::npos, book.GetLastStatus().Message().find("No space left on device"))
        << book.GetLastStatus().Message();
    EXPECT_EQ(before, ReadFileBytes(LibraryFile()));
}

TEST_F(BookDOTest, TheDefaultBookshelfComesFromTheTemplateSetAndIsKept) {
    WriteLibrary({{1, u"Handbook", 0, 0, u"0-00-000001-X", 1, 1, u"Basic", 1, u"0-00-000001-X"}});
    auto pBook = ReadBook(1);
    // The set names no shelf.
    EXPECT_EQ(nullptr, pBook->GetBookShelf());

    KrdTemplatePrefs templates;
    ASSERT_TRUE(templates.Init(&m_Library, u"Basic", nullptr, false));
    ASSERT_TRUE(templates.SetLanguageDefaultBookshelf(u"Reference"));
    KrdBookShelfDO* pShelf = pBook->GetBookShelf();
    ASSERT_NE(nullptr, pShelf);
    EXPECT_EQ(u"Reference", pShelf->GetName());
    wstring internalName;
    EXPECT_EQ(u"Reference", pShelf->GetInternalName(internalName));
    EXPECT_EQ(pShelf, pBook->GetBookShelf());
    // A copy has its own.
    auto pCopy = pBook->Clone();
    KrdBookShelfDO* pCopyShelf = static_cast<KrdBookDO&>(*pCopy).GetBookShelf();
    ASSERT_NE(nullptr, pCopyShelf);
    EXPECT_NE(pShelf, pCopyShelf);
    EXPECT_EQ(u"Reference", pCopyShelf->GetName());
}

TEST_F(BookDOTest, LibraryFilesAreFoundInTheDataFolderThenOnTheDisk) {
    KrdBookDO book(&m_Library);
    EXPECT_EQ(WinPath(DataFolder() / "library"),
              book.GetLibraryFilePath(KrdLibraryKind::kLibraryTable));
    RemoveTable("bookcase");
    EXPECT_EQ(WinPath(m_Root / "Disk" / "Data") + u"\\bookcase",
              book.GetLibraryFilePath(KrdLibraryKind::kBookcaseTable));
    EXPECT_EQ(u"", book.GetLibraryFilePath(KrdLibraryKind::kNetworkUsersTable));

    // The book's icon, once it is in the book's folder.
    auto pBook = ReadBook(1);
    const fs::path icon = DataFolder() / "Books" / "0-00-000001-X" / "BookIcon.bmp";
    wstring path;
    EXPECT_FALSE(pBook->GetBookIconPath(path));
    quillora::testing::WriteFileBytes(icon, "BM");
    m_Library.ForgetPathsContaining(u"BookIcon");
    EXPECT_TRUE(pBook->GetBookIconPath(path));
    EXPECT_EQ(WinPath(icon), path);
}

TEST_F(BookDOTest, AnnotationCountsTakeDeletedRecordsAndPacketFilesTheirFolder) {
    WriteLibrary({{1, u"Handbook", 0, 0, u"0-00-000001-X", 1, 1, u"Basic", 1, u"0-00-000001-X"}});
    auto pBook = ReadBook(1);
    std::vector<wstring> files = {u"old"};
    EXPECT_FALSE(pBook->ListAnnotationPacketFiles(files));  // not loaded
    EXPECT_EQ(std::vector<wstring>{u"old"}, files);
    ASSERT_EQ(1u, m_Library.AddBook(std::make_unique<FolderBook>(m_Library, u"0-00-000001-X")));
    ASSERT_NE(nullptr, pBook->GetBook());
    EXPECT_TRUE(pBook->IsBookLoaded());
    const fs::path folder = DataFolder() / "Books" / "0-00-000001-X";
    EXPECT_EQ(WinPath(folder) + u"\\", pBook->GetBookFolder(KrdPathLocation::kDataOnly));

    // The sample book has one packet.
    EXPECT_FALSE(pBook->HasSeveralAnnotationPackets());
    EXPECT_EQ(1u, pBook->CountRecords(KrdLibraryKind::kAnnotationPacketsTable));
    EXPECT_EQ(0u, pBook->CountRecords(0));
    // A deleted annotation still counts; a second packet makes several.
    for (const char* pTable : {"annotation", "anpackets"}) {
        auto pOpen = OpenTable(folder / (std::string(pTable) + ".dbf"));
        ASSERT_EQ(0, pOpen->AppendStart());
        ASSERT_EQ(0, pOpen->Blank());
        ASSERT_EQ(0, pOpen->AssignUInt32("ID", 2));
        ASSERT_EQ(0, pOpen->Append());
    }
    {
        // The table object that deletes a record packs the table when it goes, so the count
        // is taken while it lives.
        auto pOpen = OpenTable(folder / "annotation.dbf");
        ASSERT_EQ(0, pOpen->Top(nullptr));
        ASSERT_EQ(0, pOpen->DeleteRecord(-1));
        EXPECT_NE(0, pOpen->Top(nullptr));  // no live record left
        EXPECT_EQ(1u, pBook->CountRecords(KrdLibraryKind::kAnnotationTable));
        EXPECT_TRUE(pBook->HasAnnotations());
    }
    EXPECT_FALSE(pBook->HasAnnotations());
    EXPECT_TRUE(pBook->HasSeveralAnnotationPackets());

    // Packet files are the ".qxa" entries of the book's "AnnotationPackets" folder; the
    // sample book has one.
    EXPECT_TRUE(pBook->ListAnnotationPacketFiles(files));
    EXPECT_EQ(std::vector<wstring>{u"one"}, files);
    quillora::testing::WriteFileBytes(folder / "AnnotationPackets" / "Notes.qxa", "x");
    quillora::testing::WriteFileBytes(folder / "AnnotationPackets" / "Notes.txt", "x");
    EXPECT_TRUE(pBook->ListAnnotationPacketFiles(files));
    EXPECT_EQ((std::vector<wstring>{u"Notes", u"one"}), files);
    EXPECT_TRUE(pBook->HasAnnotationPacketFiles());
    // No such folder: an empty list, and true.
    fs::remove_all(folder / "AnnotationPackets");
    m_Library.ForgetPathsContaining(u"AnnotationPackets");
    EXPECT_TRUE(pBook->ListAnnotationPacketFiles(files));
    EXPECT_TRUE(files.empty());
    EXPECT_FALSE(pBook->HasAnnotationPacketFiles());
}

TEST_F(BookDOTest, SyncWithLibraryNamesTheBookTableAndTakesBackTheLibraryRecord) {
    WriteLibrary(
        {{1, u"Stored Title", 0, 0, u"0-00-000001-X", 1, 1, u"Basic", 1, u"0-00-000001-X"}});
    auto pBook = ReadBook(1);
    pBook->SetName(u"Updated Title");
    auto pLibrary = OpenTable(LibraryFile());
    const fs::path entry = DataFolder() / "Books" / "0-00-000001-X" / "libentry.dbf";
    {
        auto pEntry = OpenTable(entry);
        EXPECT_TRUE(pBook->SyncWithLibrary(*pLibrary, *pEntry));
    }
    EXPECT_EQ(u"Stored Title", pBook->GetName());
    EXPECT_EQ(u"Basic", pBook->GetTempName());
    auto pEntry = OpenTable(entry);
    ASSERT_EQ(0, pEntry->Top(nullptr));
    wstring name;
    EXPECT_EQ(0, pEntry->GetString("NAME", name));
    EXPECT_EQ(u"Updated Title", name);

    // A book whose ISBN the library does not hold.
    KrdBookDO stranger(&m_Library);
    EXPECT_FALSE(stranger.SyncWithLibrary(*pLibrary, *pEntry));
}

// ---- the forwarding family

// A text attribute that the record answers through the book: the key written, the record's
// getter and the book's own answer for the same key.
struct ForwardedText {
    const char* m_pName;
    const wstring& m_Key;
    wstring (KrdBookDO::*m_pForward)() const;
    std::function<wstring(KrdQLBook&)> m_BookAnswer;
};

// The book's read of a key as a text, empty when it found nothing.
std::function<wstring(KrdQLBook&)> BookRead(bool (KrdBook::*in_pRead)(wstring&)) {
    return [in_pRead](KrdQLBook& io_Book) {
        wstring text;
        return (io_Book.*in_pRead)(text) ? text : wstring();
    };
}

#define FORWARDED_GETTER(Id, KeyId) \
    { #Id, BookAttrib##KeyId##Key, &KrdBookDO::Get##Id, std::mem_fn(&KrdBook::Get##Id) }
#define FORWARDED_READ(Id) \
    { #Id, BookAttrib##Id##Key, &KrdBookDO::Get##Id, BookRead(&KrdBook::Read##Id) }

const ForwardedText kForwardedTexts[] = {
    FORWARDED_GETTER(SubscriptionSite, SubscriptionSite),
    FORWARDED_GETTER(UpdateServerName, UpdateServerName),
    FORWARDED_GETTER(OriginalVersion, OriginalVersion),
    FORWARDED_GETTER(LastLookedForPacket, LastLookedForPacket),
    FORWARDED_GETTER(CaptionBackground, CaptionBackgrnd),
    FORWARDED_GETTER(UpdatePacketCreated, UpdatePacketCreated),
    FORWARDED_GETTER(UpdateVersion, UpdateVersion),
    FORWARDED_GETTER(UpdateLastChecked, UpdateLastChecked),
    FORWARDED_GETTER(HowOftenToCheck, HowOftenToCheck),
    FORWARDED_GETTER(HowOftenToRecheck, HowOftenToRecheck),
    FORWARDED_GETTER(UpdatesUrl, UrlForUpdates),
    FORWARDED_GETTER(UpdatesSiteUser, UpdatesSiteUser),
    FORWARDED_GETTER(UpdatesSitePassword, UpdatesSitePasswrd),
    FORWARDED_GETTER(UpdatesCgiPath, UpdatesCgiPath),
    FORWARDED_GETTER(UpdatesRegistInfo, UpdatesRegistInfo),
    FORWARDED_GETTER(UpdateNextExpected, UpdateNextExpected),
    FORWARDED_READ(BodyAttributes),
    FORWARDED_READ(Java),
    FORWARDED_READ(TableAttributes),
    FORWARDED_READ(AfterBody),
    FORWARDED_READ(BeforeH1),
    FORWARDED_READ(AfterH1),
    FORWARDED_READ(EndH1),
    FORWARDED_READ(BeforeH2To6),
    FORWARDED_READ(AfterH2To6),
    FORWARDED_READ(EndH2To6),
    FORWARDED_READ(H1Attributes),
    FORWARDED_READ(H2Attributes),
    FORWARDED_READ(H3Attributes),
    FORWARDED_READ(H4Attributes),
    FORWARDED_READ(H5Attributes),
    FORWARDED_READ(H6Attributes),
    FORWARDED_READ(Border),
    FORWARDED_READ(CaptionColor),
    FORWARDED_READ(CopyrightsPage),
    FORWARDED_GETTER(DeweyDecimal, DeweyDecimal),
    FORWARDED_GETTER(Publisher, Publisher),
    FORWARDED_GETTER(Author, Author),
    FORWARDED_GETTER(Copyright, Copyright),
    FORWARDED_GETTER(CopyrightHLinkTxt, CopyrightHLinkTxt),
    FORWARDED_GETTER(LocNumber, LocNumber),
    FORWARDED_GETTER(BookVersion, BookVersion),
    FORWARDED_GETTER(MinPcEngineVersion, MinPcEngineVersion),
    FORWARDED_GETTER(TextDate, TextDate),
    FORWARDED_GETTER(CompileDate, CompileDate),
    FORWARDED_GETTER(WebSiteName, WebSiteName),
    FORWARDED_GETTER(WebSiteUrl, WebSiteUrl),
};

#undef FORWARDED_GETTER
#undef FORWARDED_READ

// A number or flag attribute: the key, the text written, the record's answer and the answer
// expected from it.
struct ForwardedNumber {
    const char* m_pName;
    const wstring& m_Key;
    const char16_t* m_pStored;
    std::function<std::int64_t(KrdBookDO&)> m_Forward;
    std::int64_t m_lExpected;
};

const ForwardedNumber kForwardedNumbers[] = {
    {"LastVersionFound", BookAttribLastVersionFoundKey, u"7", &KrdBookDO::GetLastVersionFound, 7},
    {"CurrentPacketVersion", BookAttribCurrentPacketVersionKey, u"8",
     &KrdBookDO::GetCurrentPacketVersion, 8},
    {"UpdatePacketSize", BookAttribUpdatePacketSizeKey, u"9000", &KrdBookDO::GetUpdatePacketSize,
     9000},
    {"UpdateStatus", BookAttribUpdateStatusKey, u"3", &KrdBookDO::GetUpdateStatus, 3},
    {"OverviewPage", BookAttribOverviewPageKey, u"12", &KrdBookDO::GetOverviewPage, 12},
    {"MergingLevel", BookAttribMergingLevelKey, u"4", &KrdBookDO::GetMergingLevel, 4},
    {"FullScreenWidth", BookAttribFullScreenWidthKey, u"80", &KrdBookDO::GetFullScreenWidth, 80},
    {"OpenLevel", BookAttribOpenLevelKey, u"3", &KrdBookDO::GetOpenLevel, 2},  // stored less one
    {"SearchLanguage", BookAttribSearchLanguageKey, u"5",
     [](KrdBookDO& io_Record) {
         std::int32_t lLanguage = -1;
         return io_Record.GetSearchLanguage(lLanguage) ? std::int64_t{lLanguage} : -1;
     },
     5},
};

// The byte flags, each answered by its own getter.
struct ForwardedFlag {
    const char* m_pName;
    const wstring& m_Key;
    std::uint8_t (KrdBookDO::*m_pForward)() const;
};

const ForwardedFlag kForwardedFlags[] = {
    {"PacketFree", BookAttribPacketFreeKey, &KrdBookDO::GetPacketFree},
    {"InvisibleUpdate", BookAttribInvisibleUpdateKey, &KrdBookDO::GetInvisibleUpdate},
    {"UpdateActiveStatus", BookAttribUpdateActiveStatusKey, &KrdBookDO::GetUpdateActiveStatus},
    {"TurnedUpdateOff", BookAttribTurnedUpdateOffKey, &KrdBookDO::GetTurnedUpdateOff},
    {"WebSiteAttached", BookAttribWebSiteAttachedKey, &KrdBookDO::IsWebSiteAttached},
};

// A write through the record and the book's fresh read of the same key afterwards.
struct ForwardedWrite {
    const char* m_pName;
    std::function<bool(KrdBookDO&)> m_Write;
    std::function<wstring(KrdQLBook&)> m_FreshRead;
    const char16_t* m_pExpected;
};

wstring NumberText(std::int64_t in_lValue) {
    return WidenText(std::to_string(in_lValue));
}

const ForwardedWrite kForwardedWrites[] = {
    {"TurnedUpdateOff", [](KrdBookDO& io_R) { return io_R.SetTurnedUpdateOff(1); },
     [](KrdQLBook& io_B) { return NumberText(io_B.GetTurnedUpdateOff()); }, u"1"},
    {"UpdateNextExpected", [](KrdBookDO& io_R) { return io_R.SetUpdateNextExpected(u"2027-3"); },
     [](KrdQLBook& io_B) { return io_B.GetUpdateNextExpected(); }, u"2027-3"},
    {"LastLookedForPacket", [](KrdBookDO& io_R) { return io_R.SetLastLookedForPacket(u"p6"); },
     [](KrdQLBook& io_B) { return io_B.GetLastLookedForPacket(); }, u"p6"},
    {"UpdateLastChecked", [](KrdBookDO& io_R) { return io_R.SetUpdateLastChecked(u"2026-12"); },
     [](KrdQLBook& io_B) { return io_B.GetUpdateLastChecked(); }, u"2026-12"},
    {"PacketFree", [](KrdBookDO& io_R) { return io_R.SetPacketFree(1); },
     [](KrdQLBook& io_B) { return NumberText(io_B.GetPacketFree()); }, u"1"},
    {"InvisibleUpdate", [](KrdBookDO& io_R) { return io_R.SetInvisibleUpdate(1); },
     [](KrdQLBook& io_B) { return NumberText(io_B.GetInvisibleUpdate()); }, u"1"},
    {"UpdateStatus", [](KrdBookDO& io_R) { return io_R.SetUpdateStatus(6); },
     [](KrdQLBook& io_B) { return NumberText(io_B.GetUpdateStatus()); }, u"6"},
    {"HowOftenToRecheck", [](KrdBookDO& io_R) { return io_R.SetHowOftenToRecheck(u"21"); },
     [](KrdQLBook& io_B) { return io_B.GetHowOftenToRecheck(); }, u"21"},
    {"UpdateActiveStatus", [](KrdBookDO& io_R) { return io_R.SetUpdateActiveStatus(1); },
     [](KrdQLBook& io_B) { return NumberText(io_B.GetUpdateActiveStatus()); }, u"1"},
    {"UpdateFilename", [](KrdBookDO& io_R) { return io_R.SetUpdateFilename(u"upd.qxp"); },
     [](KrdQLBook& io_B) {
         // The book has no getter of its own for this key: its store answers.
         KrdPreferences store;
         wstring text;
         wstring path;
         io_B.GetKindPath(path, KrdLibraryKind::kBookFolder, KrdPathLocation::kDataOnly, false);
         return store.Open(path + u"attributes") &&
                        store.GetString(BookAttribUpdateFilenameKey, text)
                    ? text
                    : wstring(u"<absent>");
     },
     u"upd.qxp"},
    {"UpdateVersion", [](KrdBookDO& io_R) { return io_R.SetUpdateVersion(u"4"); },
     [](KrdQLBook& io_B) { return io_B.GetUpdateVersion(); }, u"4"},
    {"LastVersionFound", [](KrdBookDO& io_R) { return io_R.SetLastVersionFound(11); },
     [](KrdQLBook& io_B) { return NumberText(io_B.GetLastVersionFound()); }, u"11"},
    {"CurrentPacketVersion", [](KrdBookDO& io_R) { return io_R.SetCurrentPacketVersion(12); },
     [](KrdQLBook& io_B) { return NumberText(io_B.GetCurrentPacketVersion()); }, u"12"},
    {"DefaultBookshelf", [](KrdBookDO& io_R) { return io_R.SetDefaultBookshelf(u"Herbs"); },
     BookRead(&KrdBook::ReadDefaultBookshelf), u"Herbs"},
    {"UpdatePacketSize", [](KrdBookDO& io_R) { return io_R.SetUpdatePacketSize(4096); },
     [](KrdQLBook& io_B) { return NumberText(io_B.GetUpdatePacketSize()); }, u"4096"},
};

// The installed book's record and, once Load is called, its book loaded in the library.
class ForwardingTest : public BookDOTest {
protected:
    void SetUp() override {
        BookDOTest::SetUp();
        if (!HasFatalFailure()) {
            m_pRecord = ReadBook(1);
        }
    }
    fs::path AttributesTable() const {
        return DataFolder() / "Books" / "0-00-000001-X" / "attributes";
    }
    void Write(const wstring& in_Key, const wstring& in_Value) {
        KrdPreferences store;
        ASSERT_TRUE(store.Open(WinPath(AttributesTable())));
        ASSERT_TRUE(store.SetString(in_Key, in_Value)) << NarrowText(in_Key);
    }
    // A value of its own for every text key, so that a getter asking the wrong key is seen,
    // and the numbers of the table.
    void WriteTextsAndNumbers() {
        int lNumber = 100;
        for (const ForwardedText& entry : kForwardedTexts) {
            Write(entry.m_Key, NumberText(++lNumber));
        }
        for (const ForwardedNumber& entry : kForwardedNumbers) {
            Write(entry.m_Key, entry.m_pStored);
        }
    }
    // The book attached to the record and added to the library, which then lends it to the
    // record.
    KrdQLBook& Load() {
        auto pBook = std::make_unique<KrdQLBook>();
        EXPECT_TRUE(pBook->Attach(m_pRecord.get(), &m_Library));
        KrdQLBook& book = *pBook;
        EXPECT_EQ(1u, m_Library.AddBook(std::move(pBook)));
        EXPECT_EQ(&book, m_pRecord->GetBook());
        return book;
    }

    std::unique_ptr<KrdBookDO> m_pRecord;
};

TEST_F(ForwardingTest, EachGetterAnswersTheLoadedBooksValueOfItsKey) {
    WriteTextsAndNumbers();
    KrdQLBook& book = Load();
    std::set<wstring> answers;
    for (const ForwardedText& entry : kForwardedTexts) {
        const wstring expected = entry.m_BookAnswer(book);
        EXPECT_FALSE(expected.empty()) << entry.m_pName;
        answers.insert(expected);
        EXPECT_EQ(expected, ((*m_pRecord).*entry.m_pForward)()) << entry.m_pName;
    }
    EXPECT_EQ(std::size(kForwardedTexts), answers.size());
    for (const ForwardedNumber& entry : kForwardedNumbers) {
        EXPECT_EQ(entry.m_lExpected, entry.m_Forward(*m_pRecord)) << entry.m_pName;
    }
    EXPECT_TRUE(m_pRecord->IsBookLoaded());

    // The two shelf names are read into the caller's variable.
    wstring shelf = u"old";
    EXPECT_FALSE(m_pRecord->ReadDefShelfInternal(shelf));
    Write(BookAttribDefaultBookshelfKey, u"Herbs");
    Write(BookAttribDefShelfInternalKey, u"herbs-internal");
    EXPECT_TRUE(m_pRecord->ReadDefaultBookshelf(shelf));
    EXPECT_EQ(u"Herbs", shelf);
    EXPECT_TRUE(m_pRecord->ReadDefShelfInternal(shelf));
    EXPECT_EQ(u"herbs-internal", shelf);

    // A merging level set through the record stands in the book's cache only.
    m_pRecord->SetMergingLevel(6);
    EXPECT_EQ(6, book.GetMergingLevel());
    book.FreeAttributeCache();
    EXPECT_EQ(4, m_pRecord->GetMergingLevel());
    EXPECT_FALSE(book.IsLocked());
}

TEST_F(ForwardingTest, EachFlagAnswersItsOwnKey) {
    KrdQLBook& book = Load();
    for (const ForwardedFlag& set : kForwardedFlags) {
        for (const ForwardedFlag& entry : kForwardedFlags) {
            Write(entry.m_Key, &entry == &set ? u"1" : u"0");
        }
        book.RefreshAttributes();  // "WebSiteAttached" is read with the basic attributes
        for (const ForwardedFlag& entry : kForwardedFlags) {
            EXPECT_EQ(&entry == &set ? 1 : 0, ((*m_pRecord).*entry.m_pForward)())
                << set.m_pName << " set, " << entry.m_pName << " asked";
        }
    }
}

TEST_F(ForwardingTest, EachSetterWritesThroughTheLoadedBook) {
    KrdQLBook& book = Load();
    for (const ForwardedWrite& entry : kForwardedWrites) {
        EXPECT_TRUE(entry.m_Write(*m_pRecord)) << entry.m_pName;
        EXPECT_EQ(entry.m_pExpected, entry.m_FreshRead(book)) << entry.m_pName;
    }
    EXPECT_FALSE(book.IsLocked());
}

TEST_F(ForwardingTest, WithoutALoadedBookTheFamilyAnswersNothingAndWritesNothing) {
    // The book's keys hold values, but the library has not loaded the book.
    WriteTextsAndNumbers();
    for (const ForwardedFlag& entry : kForwardedFlags) {
        Write(entry.m_Key, u"1");
    }
    Write(BookAttribDefaultBookshelfKey, u"Herbs");
    ASSERT_EQ(nullptr, m_pRecord->GetBook());
    for (const ForwardedText& entry : kForwardedTexts) {
        EXPECT_EQ(u"", ((*m_pRecord).*entry.m_pForward)()) << entry.m_pName;
    }
    for (const ForwardedNumber& entry : kForwardedNumbers) {
        EXPECT_LE(entry.m_Forward(*m_pRecord), 0) << entry.m_pName;
    }
    for (const ForwardedFlag& entry : kForwardedFlags) {
        EXPECT_EQ(0, ((*m_pRecord).*entry.m_pForward)()) << entry.m_pName;
    }
    std::int32_t lLanguage = 9;
    EXPECT_FALSE(m_pRecord->GetSearchLanguage(lLanguage));
    EXPECT_EQ(9, lLanguage);
    wstring shelf = u"kept";
    EXPECT_FALSE(m_pRecord->ReadDefaultBookshelf(shelf));
    EXPECT_FALSE(m_pRecord->ReadDefShelfInternal(shelf));
    EXPECT_EQ(u"kept", shelf);
    EXPECT_FALSE(m_pRecord->IsBookLoaded());
    m_pRecord->SetMergingLevel(6);

    // No write reaches the book's store.
    for (const ForwardedFlag& entry : kForwardedFlags) {
        Write(entry.m_Key, u"0");
    }
    Write(BookAttribDefaultBookshelfKey, u"Roots");
    for (const ForwardedWrite& entry : kForwardedWrites) {
        EXPECT_FALSE(entry.m_Write(*m_pRecord)) << entry.m_pName;
    }
    KrdQLBook& book = Load();
    EXPECT_EQ(4, book.GetMergingLevel());
    for (const ForwardedWrite& entry : kForwardedWrites) {
        EXPECT_NE(entry.m_pExpected, entry.m_FreshRead(book)) << entry.m_pName;
    }
}

TEST_F(ForwardingTest, TheShelfAndTheOverviewPageComeFromTheLoadedBook) {
    Write(BookAttribDefaultBookshelfKey, u"Herbs");
    Write(BookAttribOverviewPageKey, u"12");
    // Not loaded: the template set names no shelf, and there is no overview page.
    EXPECT_EQ(nullptr, m_pRecord->GetBookShelf());
    EXPECT_EQ(nullptr, m_pRecord->GetOverviewMediaDO());

    Load();
    // A shelf without an internal name of its own is known by its name.
    KrdBookShelfDO* pShelf = m_pRecord->GetBookShelf();
    ASSERT_NE(nullptr, pShelf);
    EXPECT_EQ(u"Herbs", pShelf->GetName());
    wstring internalName;
    EXPECT_EQ(u"Herbs", pShelf->GetInternalName(internalName));
    // A second record of the book takes the internal name the book gives.
    Write(BookAttribDefShelfInternalKey, u"herbs-internal");
    std::unique_ptr<KrdBookDO> pOther = ReadBook(1);
    pShelf = pOther->GetBookShelf();
    ASSERT_NE(nullptr, pShelf);
    EXPECT_EQ(u"Herbs", pShelf->GetName());
    EXPECT_EQ(u"herbs-internal", pShelf->GetInternalName(internalName));

    // An empty name names no shelf (the template set names none either).
    Write(BookAttribDefaultBookshelfKey, u"");
    EXPECT_EQ(nullptr, ReadBook(1)->GetBookShelf());

    KrdDO* pOverview = m_pRecord->GetOverviewMediaDO();
    ASSERT_NE(nullptr, pOverview);
    auto* pOverviewPage = dynamic_cast<KrdQLMediaDO*>(pOverview);
    ASSERT_NE(nullptr, pOverviewPage);
    EXPECT_EQ(12u, pOverviewPage->GetLocalIDValue());
    // The overview page goes without the copyright footer that a new media object shows.
    EXPECT_TRUE(KrdQLMediaDO().GetShowCopyright());
    EXPECT_FALSE(pOverviewPage->GetShowCopyright());
    EXPECT_EQ(pOverview, m_pRecord->GetOverviewMediaDO());
}

// The same over a machine of the test's own, whose drives the test mounts.
class BookPathTest : public BookDOTest {
protected:
    void SetUp() override {
        ResetDisksForTest();
        BookDOTest::SetUp();
    }
    void TearDown() override {
        ResetDisksForTest();
        BookDOTest::TearDown();
    }

    quillora::testing::FakeMachine m_Machine{m_Temp.Path() / "machine"};
};

TEST_F(BookPathTest, ARewritableCdPathKeepsItsMarkerUntilTheDriveAnswers) {
    WriteLibrary({
        {1, u"Atlas", 0, 0, u"<CDW>\\0-12-345678-9", 1, 1, u"", 1, u"0-12-345678-9"},
        {2, u"Zoology", 0, 0, u"<IOM>\\0-99-000000-1", 1, 1, u"", 1, u"0-99-000000-1"},
    });
    auto pAtlas = ReadBook(1);
    auto pZoology = ReadBook(2);
    EXPECT_EQ(KrdBookLocationKind::kRewritableCd, pAtlas->GetLocationKind());
    EXPECT_EQ(u"<CDW>\\0-12-345678-9", pAtlas->GetBookPath());
    EXPECT_EQ(KrdBookLocationKind::kIomegaDrive, pZoology->GetLocationKind());
    EXPECT_EQ(u"<IOM>\\0-99-000000-1", pZoology->GetBookPath());

    quillora::testing::FakeMount cd;
    cd.m_cLetter = 'E';
    cd.m_FileSystem = "udf";
    cd.m_Options = "rw";
    cd.m_Vendor = "HL-DT-ST";
    m_Machine.Mount(cd);
    EXPECT_EQ(u"E:\\QuilloraBooks\\0-12-345678-9", pAtlas->GetBookPath());
    EXPECT_EQ(KrdBookLocationKind::kRewritableCd, pAtlas->GetLocationKind());
    // Only a rewritable-CD path is tried again.
    EXPECT_EQ(u"<IOM>\\0-99-000000-1", pZoology->GetBookPath());
}

}  // namespace
