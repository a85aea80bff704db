// Registering a book on a copy of the suite's sample library: the library record written from
// the disk book's library entry, the IDs handed out, the shelf placement, the undoing of a
// failed registration, the sizes table's records, and the repairs of an installed book.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruText.h"
#include "foundation/files/FilesTestSupport.h"
#include "library/KrdBook.h"
#include "library/KrdBookAdder.h"
#include "library/KrdLibrary.h"
#include "library/KrdOpenTable.h"
#include "library/LibraryRegistryTestSupport.h"
#include "storage/KrdTable.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::LibraryRow;
using quillora::testing::WinPath;

class BookRegisterTest : public quillora::testing::LibraryRegistryTest {
protected:
    // The disk's new book folder, whose library entry the adder reads.
    wstring DiskBook() const { return m_Secondary + u"Books\\" + kNewBookIsbn + u"\\"; }

    // An adder on the library with the disk book's entry open.
    std::unique_ptr<KrdBookAdder> MakeAdder() {
        auto pAdder = std::make_unique<KrdBookAdder>(m_pLibrary.get());
        pAdder->SetArchive(false);
        const wstring source = DiskBook();
        EXPECT_TRUE(pAdder->Begin(&source));
        return pAdder;
    }

    // The live rows of the library table: ID and BOOKPATH.
    std::vector<std::pair<std::uint32_t, std::string>> Rows() {
        std::vector<std::pair<std::uint32_t, std::string>> rows;
        std::unique_ptr<KrdTable> pTable = OpenExistingTable(1, WinPath(DataFolder() / "library"));
        EXPECT_NE(pTable, nullptr);
        for (std::int16_t sAt = pTable->Top(nullptr); sAt == 0 && pTable && !pTable->IsEof();
             sAt = pTable->Skip(nullptr, 1)) {
            std::uint32_t lId = 0;
            wstring path;
            EXPECT_EQ(0, pTable->GetUInt32("ID", lId));
            EXPECT_EQ(0, pTable->GetString("BOOKPATH", path));
            rows.emplace_back(lId, NarrowText(path));
        }
        EXPECT_TRUE(pTable->IsEof()) << "the walk stopped on a failed step";
        return rows;
    }
};

// A new record gets one past the highest ID (a freed ID is never handed out again) and,
// without a book path, its ID in hex as BOOKPATH.
TEST_F(BookRegisterTest, ANewRecordTakesTheIdAfterTheHighest) {
    struct Case {
        std::vector<std::uint32_t> ids;
        std::uint32_t expected;
        const char* bookPath;
    };
    const Case cases[] = {
        {{}, 1, "00000001"},
        {{1, 2, 4}, 5, "00000005"},
        {{2, 3}, 4, "00000004"},
        {{1, 2, 3, 26}, 27, "0000001b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        std::vector<LibraryRow> rows;
        for (std::uint32_t lId : c.ids) {
            rows.emplace_back(lId, IsbnOf(lId));
        }
        WriteLibrary(rows);
        OpenLibrary(4);
        std::unique_ptr<KrdBookAdder> pAdder = MakeAdder();
        EXPECT_EQ(pAdder->GetNextBookId(), c.ids.empty() ? 1u : c.expected);
        ASSERT_TRUE(pAdder->WriteLibraryRecord(false));
        EXPECT_EQ(pAdder->GetBookId(), c.expected);
        pAdder.reset();
        const auto stored = Rows();
        ASSERT_EQ(stored.size(), c.ids.size() + 1);
        EXPECT_EQ(stored.back().first, c.expected);
        EXPECT_EQ(stored.back().second, c.bookPath);
    }
}

TEST_F(BookRegisterTest, ABookPathThatTheFieldWouldCutIsRefused) {
    WriteLibrary({{1, IsbnOf(1)}});
    OpenLibrary(4);
    std::unique_ptr<KrdBookAdder> pAdder = MakeAdder();
    pAdder->SetBook(wstring(31, u'a'), 0);
    EXPECT_FALSE(pAdder->WriteLibraryRecord(false));
    pAdder->SetBook(wstring(30, u'a'), 0);
    EXPECT_TRUE(pAdder->WriteLibraryRecord(false));
    pAdder.reset();
    ASSERT_EQ(Rows().size(), 2u);
    EXPECT_EQ(Rows().back().second, std::string(30, 'a'));
}

// Register writes the row, places the book on the "Librarian" shelf when asked and loads
// it; a failed shelf placement or load leaves the library table as before.
TEST_F(BookRegisterTest, ARegistrationThatFailsLeavesNoRowBehind) {
    // No "Librarian" shelf in this bookcase.
    WriteLibrary({{1, IsbnOf(1)}});
    OpenLibrary(4);
    {
        std::unique_ptr<KrdBookAdder> pAdder = MakeAdder();
        ASSERT_FALSE(pAdder->FindBookInLibrary(1));
        EXPECT_FALSE(pAdder->Register(false, true, true));
    }
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_EQ(m_pLibrary->GetBookDO(kNewBookIsbn), nullptr);

    // A book type the library cannot make: the library does not load the book.
    const fs::path entryFolder = m_Root / "entry";
    fs::create_directories(entryFolder);
    for (const auto& file :
         fs::directory_iterator(m_Root / "Disk" / "Data" / "Books" / NarrowText(kNewBookIsbn))) {
        if (file.path().stem() == "libentry") {
            fs::copy(file.path(), entryFolder / file.path().filename());
        }
    }
    {
        std::unique_ptr<KrdTable> pEntry = OpenExistingTable(1, WinPath(entryFolder / "libentry"));
        ASSERT_NE(pEntry, nullptr);
        ASSERT_EQ(pEntry->Top(nullptr), 0);
        ASSERT_EQ(pEntry->AssignByte("BOOKTYPE", 7), 0);
        ASSERT_EQ(pEntry->Flush(), 0);
    }
    {
        KrdBookAdder adder(m_pLibrary.get());
        ASSERT_TRUE(adder.PrepareFromFolder(WinPath(entryFolder)));
        ASSERT_FALSE(adder.FindBookInLibrary(1));
        EXPECT_FALSE(adder.Register(false, false, true));
    }
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_EQ(m_pLibrary->GetBookDO(kNewBookIsbn), nullptr);
}

// The display attributes the registration writes (the body's text colour) cannot be written:
// the registration fails with the attribute table's cause; once they can be, registering
// again writes them.
TEST_F(BookRegisterTest, ARegistrationWhoseAttributesCannotBeWrittenFailsAndIsMendedByTheNext) {
    const fs::path book = BookFolder(kNewBookIsbn);
    fs::copy(m_Root / "Disk" / "Data" / "Books" / NarrowText(kNewBookIsbn), book,
             fs::copy_options::recursive);
    const fs::path kept = m_Root / "attributes-kept";
    fs::create_directories(kept);
    for (const char* pExtension : {".dbf", ".cdx", ".fpt"}) {
        const fs::path file = book / (std::string("attributes") + pExtension);
        if (fs::exists(file)) {
            fs::rename(file, kept / file.filename());
        }
    }
    OpenLibrary(4);
    {
        std::unique_ptr<KrdBookAdder> pAdder = MakeAdder();
        ASSERT_FALSE(pAdder->FindBookInLibrary(1));
        EXPECT_FALSE(pAdder->Register(false, false, true));
        const std::string cause = pAdder->GetLastStatus().Message();
        EXPECT_NE(cause.find(NarrowText(kNewBookIsbn)), std::string::npos) << cause;
        EXPECT_NE(cause.find("attributes.dbf"), std::string::npos) << cause;
    }
    for (const auto& entry : fs::directory_iterator(kept)) {
        fs::rename(entry.path(), book / entry.path().filename());
    }
    m_pLibrary->ForgetPathsContaining(u"attributes");
    std::unique_ptr<KrdBookAdder> pAdder = MakeAdder();
    EXPECT_TRUE(pAdder->FindBookInLibrary(1));
    EXPECT_TRUE(pAdder->Register(true, false, true)) << pAdder->GetLastStatus().Message();
    KrdBook* pBook = m_pLibrary->GetBookOfID(pAdder->GetBookId());
    ASSERT_NE(pBook, nullptr);
    pBook->FreeAttributeCache();
    EXPECT_NE(ToLowerText(pBook->GetBodyAttributes()).find(u"text = black"), wstring::npos);
}

TEST_F(BookRegisterTest, ARegisteredBookIsLoadedAndOnTheLibrariansShelf) {
    // The suite's library: one book on "Librarian", an empty "Herbs". The book's files are in
    // place, as the copy leaves them.
    fs::copy(m_Root / "Disk" / "Data" / "Books" / NarrowText(kNewBookIsbn),
             BookFolder(kNewBookIsbn), fs::copy_options::recursive);
    OpenLibrary(4);
    std::uint32_t lId = 0;
    {
        std::unique_ptr<KrdBookAdder> pAdder = MakeAdder();
        ASSERT_FALSE(pAdder->FindBookInLibrary(1));
        ASSERT_TRUE(pAdder->Register(false, true, true));
        lId = pAdder->GetBookId();
        wstring name;
        wstring entryName;
        pAdder->GetLibraryName(name);
        pAdder->GetEntryName(entryName);
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(name, entryName);
        wstring isbn;
        pAdder->GetLibraryIsbn(isbn);
        EXPECT_EQ(isbn, kNewBookIsbn);
    }
    EXPECT_EQ(lId, 2u);
    KrdBookDO* pRecord = m_pLibrary->GetBookDO(kNewBookIsbn);
    ASSERT_NE(pRecord, nullptr);
    // Librarian's entries: the book that was there and the new one, last.
    const std::vector<std::uint32_t> books = BookIdsOf("bookcase");
    EXPECT_EQ(books, (std::vector<std::uint32_t>{1, 2}));

    // An ISBN the library does not hold: nothing deleted, nothing taken off the bookcase.
    std::unique_ptr<KrdBookAdder> pOther = MakeAdder();
    pOther->SetBook(u"elsewhere", 0);
    pOther->DeleteLibraryRecord();
    pOther->RemoveFromBookcase(nullptr);
    EXPECT_EQ(Rows().size(), 2u);
    EXPECT_EQ(BookIdsOf("bookcase").size(), 2u);
}

// The sizes table: records by archive name, the recorded size and rights ID, the archive of
// a rights ID, and removal.
TEST_F(BookRegisterTest, TheSizesTableRecordsEachArchive) {
    fs::remove_all(DataFolder() / "Books");  // a new library: no Books folder yet
    OpenLibrary(4);
    KrdBookAdder adder(m_pLibrary.get());
    ASSERT_TRUE(adder.Begin(nullptr));
    EXPECT_TRUE(fs::is_directory(DataFolder() / "Books"));
    ASSERT_TRUE(adder.WriteSizesRecord(u"Atlas", 1234, 77));
    ASSERT_TRUE(adder.WriteSizesRecord(u"my.atlas", 99, 78));
    ASSERT_TRUE(adder.WriteSizesRecord(u"Atlas", 4321, 79));  // replaces
    EXPECT_FALSE(adder.WriteSizesRecord(u"", 1, 1));

    std::uint32_t lValue = 7;
    EXPECT_FALSE(adder.GetRecordedSize(lValue));  // no source
    EXPECT_EQ(lValue, 0u);
    adder.SetSource(u"C:\\disk\\Atlas.qxb");
    ASSERT_TRUE(adder.GetRecordedSize(lValue));
    EXPECT_EQ(lValue, 4321u);
    ASSERT_TRUE(adder.GetRecordedRightsId(lValue));
    EXPECT_EQ(lValue, 79u);
    adder.SetSource(u"C:\\disk\\my.atlas.qxb");
    ASSERT_TRUE(adder.GetRecordedSize(lValue));
    EXPECT_EQ(lValue, 99u);

    wstring path;
    adder.GetArchiveForRightsId(path, 78);
    EXPECT_EQ(path, WinPath(DataFolder() / "Books" / "my.atlas.qxb"));
    adder.GetArchiveForRightsId(path, 12345);
    EXPECT_TRUE(path.empty());

    // The source's size: the file's, 0 for a missing one; no source at all: false.
    const fs::path file = m_Root / "sized.qxb";
    quillora::testing::WriteFileBytes(file, std::string(321, 'x'));
    EXPECT_TRUE(adder.GetSourceSize(lValue, nullptr));
    EXPECT_EQ(lValue, 0u);
    const wstring sized = WinPath(file);
    EXPECT_TRUE(adder.GetSourceSize(lValue, &sized));
    EXPECT_EQ(lValue, 321u);

    EXPECT_TRUE(adder.DeleteSizesRecord());
    EXPECT_FALSE(adder.GetRecordedSize(lValue));
    EXPECT_TRUE(adder.DeleteSizesRecord());  // nothing left to delete
    adder.SetSource(u"Atlas.qxb");
    EXPECT_TRUE(adder.GetRecordedSize(lValue));
    adder.SetSource(u"");
    EXPECT_FALSE(adder.GetSourceSize(lValue, nullptr));
}

// ---- repairs

TEST_F(BookRegisterTest, MissingIndexesAreRebuiltAndTheCompilerIsNotNeededToCheckThem) {
    OpenLibrary(4);
    KrdBookAdder adder(m_pLibrary.get());
    adder.SetBook(kInstalledBookIsbn, 1);
    const fs::path book = BookFolder(kInstalledBookIsbn);
    EXPECT_FALSE(adder.EnsureTableIndex(7));
    EXPECT_FALSE(adder.EnsureTableIndex(13));
    for (const char* pTable : {"tree", "viewdata"}) {
        SCOPED_TRACE(pTable);
        ASSERT_TRUE(fs::exists(book / (std::string(pTable) + ".dbf")));
        fs::remove(book / (std::string(pTable) + ".cdx"));
    }
    EXPECT_TRUE(adder.EnsureTableIndex(8));
    EXPECT_TRUE(fs::exists(book / "tree.cdx"));
    // Present: nothing opened (a file that is no index at all is left as it is).
    quillora::testing::WriteFileBytes(book / "viewdata.cdx", "not an index");
    EXPECT_TRUE(adder.EnsureTableIndex(9));
    EXPECT_EQ(quillora::testing::ReadFileBytes(book / "viewdata.cdx"), "not an index");
    fs::remove(book / "viewdata.cdx");
    fs::remove(book / "tree.cdx");
    EXPECT_TRUE(adder.RepairBook(0, true));
    EXPECT_TRUE(fs::exists(book / "tree.cdx"));
    EXPECT_TRUE(fs::exists(book / "viewdata.cdx"));
    // The compile road: the book has no full-text collection, and a library opened for the
    // installer (mode 4) has no full-text control to build one with, so the road fails before
    // it touches anything else; the collection is not left half made.
    EXPECT_FALSE(adder.RepairBook(0, false));
    EXPECT_FALSE(fs::exists(book / "query"));
    EXPECT_FALSE(fs::exists(book / "query.building"));
}

}  // namespace
