// The swap-table object over small disk sets written with its own authoring operations: book
// folders measured and read into records, the set's table, the product's table built from it
// against a user's library, the space of each install level, the recorded actions and the row
// access; and an independent reader of the tables written.
#include "installer/KrdSwap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "attributes/KrdBookAttribs.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdSeqListDS.h"
#include "foundation/KruException.h"
#include "installer/KrdSwapDO.h"
#include "storage/TableTestSupport.h"
#include "storage/tables/KrdAttributesTable.h"
#include "storage/tables/KrdLibEntryTable.h"
#include "storage/tables/KrdLibraryTable.h"
#include "storage/tables/KrdSwapTable.h"

namespace {

namespace fs = std::filesystem;
using krd::testing::TableTest;
using krd::testing::WindowsForm;
using quillora::testing::RunCommand;
using quillora::testing::WriteFileBytes;

constexpr std::uint32_t kMiB = 1048576;

// One book of a fixture: what its folder on the disk holds, and how the user has it.
struct Book {
    Book(std::string in_Isbn, std::string in_Title, int in_lDiskVersion = 1)
        : m_Isbn(std::move(in_Isbn)),
          m_Title(std::move(in_Title)),
          m_lDiskVersion(in_lDiskVersion) {}
    // Installed in full or compact form with the update and original versions.
    Book& Installed(bool in_bFull, int in_lVersion, int in_lOriginal) {
        m_bInstalled = true;
        m_bFull = in_bFull;
        m_lInstalledVersion = in_lVersion;
        m_lOriginalVersion = in_lOriginal;
        return *this;
    }
    Book& InProductTable() {
        m_bInProductTable = true;
        return *this;
    }
    Book& Declared(std::uint32_t in_lFull, std::uint32_t in_lCompact) {
        m_DeclaredSizes = std::make_pair(in_lFull, in_lCompact);
        return *this;
    }

    std::string m_Isbn;
    std::string m_Title;
    int m_lDiskVersion = 1;
    // Installed in the user's library: with view data (full) or without (compact).
    bool m_bInstalled = false;
    bool m_bFull = true;
    int m_lInstalledVersion = 1;
    int m_lOriginalVersion = 1;
    // Already a row of the product's table from an earlier build.
    bool m_bInProductTable = false;
    // Sizes to declare in the set's table instead of the measured ones (full, compact).
    std::optional<std::pair<std::uint32_t, std::uint32_t>> m_DeclaredSizes;
};

class SwapTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        fs::create_directories(Disk() / "Data" / "Books");
        fs::create_directories(Product() / "Data" / "Books");
        m_Swap.SetFolders(WindowsForm(Disk()), WindowsForm(Product()));
        m_Swap.SetMessageCallback([this](std::uint32_t, std::int32_t in_lNumber,
                                         const wstring* in_pText1, const wstring* in_pText2,
                                         const wstring*, KrdMessageKind) {
            std::string text = std::to_string(in_lNumber);
            for (const wstring* pText : {in_pText1, in_pText2}) {
                if (pText != nullptr) {
                    text += " " + NarrowText(*pText);
                }
            }
            m_Messages.push_back(text);
            return 0;
        });
    }

    fs::path Disk() const { return TempPath("disk1"); }
    fs::path Product() const { return TempPath("product"); }
    fs::path DiskBooks() const { return Disk() / "Data" / "Books"; }

    // Creates a table of the class at the host base path, leaving it to the caller open.
    template <class Table>
    static void Create(Table& io_Table, const fs::path& in_Base) {
        fs::create_directories(in_Base.parent_path());
        io_Table.Attach(WindowsForm(in_Base), 1, nullptr);
        ASSERT_TRUE(io_Table.CreateTable()) << in_Base;
    }

    static void WriteAttributes(const fs::path& in_Folder,
                                const std::vector<std::pair<wstring, wstring>>& in_Pairs) {
        KrdAttributesTable attributes;
        Create(attributes, in_Folder / "attributes");
        KrdTable& table = *attributes.GetTable();
        for (const auto& [name, value] : in_Pairs) {
            ASSERT_TRUE(table.AppendStart() == 0 && table.Blank() == 0 &&
                        table.AssignString("NAME", name) == 0 &&
                        table.AssignString("VALUE", value) == 0 && table.Append() == 0);
        }
    }

    static void WriteBytes(const fs::path& in_Path, std::size_t in_lCount) {
        fs::create_directories(in_Path.parent_path());
        WriteFileBytes(in_Path, std::string(in_lCount, 'x'));
    }

    // A book folder on the disk: its library entry, its attributes, view data, two data
    // folders, external files and the Macintosh sections, each of a size of its own.
    void WriteDiskBook(const Book& in_Book, const std::string& in_EntryIsbn = "") {
        const fs::path folder = DiskBooks() / in_Book.m_Isbn;
        {
            KrdLibEntryTable entry;
            Create(entry, folder / "libentry");
            KrdTable& table = *entry.GetTable();
            const std::string isbn = in_EntryIsbn.empty() ? in_Book.m_Isbn : in_EntryIsbn;
            ASSERT_TRUE(table.AppendStart() == 0 && table.Blank() == 0 &&
                        table.AssignString("NAME", WidenText(in_Book.m_Title)) == 0 &&
                        table.AssignString("ISBN", WidenText(isbn)) == 0 && table.Append() == 0);
        }
        WriteAttributes(folder,
                        {{u"Update Version #", WidenText(std::to_string(in_Book.m_lDiskVersion))},
                         {u"Default Bookshelf", u"Shelf"}});
        WriteBytes(folder / "viewdata.dbf", 1000);
        WriteBytes(folder / "viewdata.cdx", 300);
        WriteBytes(folder / "data0001" / "00000001.htm", 2000);
        WriteBytes(folder / "data0002" / "sub" / "00000002.htm", 500);
        WriteBytes(folder / "ExternalFiles" / "a.pdf", 700);
        WriteBytes(folder / "MAC QUERY" / "q.txt", 11);
        WriteBytes(folder / "MAC FONTS" / "f.txt", 13);
        WriteBytes(folder / "MAC TEMPLATE" / "Set" / "t.txt", 17);
        WriteBytes(folder / "Fonts" / "font.ttf", 400);
    }

    // The user's library with the installed books, and the product's table of an earlier
    // build with the books that were in it.
    void WriteProduct(const std::vector<Book>& in_Books) {
        {
            KrdLibraryTable library;
            Create(library, Product() / "Data" / "library");
            KrdTable& table = *library.GetTable();
            std::uint32_t lId = 1;
            for (const Book& book : in_Books) {
                if (!book.m_bInstalled) {
                    continue;
                }
                ASSERT_TRUE(table.AppendStart() == 0 && table.Blank() == 0 &&
                            table.AssignUInt32("ID", lId++) == 0 &&
                            table.AssignString("NAME", WidenText(book.m_Title)) == 0 &&
                            table.AssignString("BOOKPATH", WidenText(book.m_Isbn)) == 0 &&
                            table.AssignByte("DOTYPE", 1) == 0 &&
                            table.AssignString("ISBN", WidenText(book.m_Isbn)) == 0 &&
                            table.Append() == 0);
            }
        }
        for (const Book& book : in_Books) {
            if (!book.m_bInstalled) {
                continue;
            }
            const fs::path folder = Product() / "Data" / "Books" / book.m_Isbn;
            WriteAttributes(
                folder,
                {{u"Update Version #", WidenText(std::to_string(book.m_lInstalledVersion))},
                 {u"Original Version #", WidenText(std::to_string(book.m_lOriginalVersion))}});
            if (book.m_bFull) {
                WriteBytes(folder / "viewdata.dbf", 10);
            }
        }
        bool bAny = false;
        for (const Book& book : in_Books) {
            bAny = bAny || book.m_bInProductTable;
        }
        if (!bAny) {
            return;
        }
        KrdSwapTable swap;
        Create(swap, Product() / "Data" / "swap");
        KrdTable& table = *swap.GetTable();
        std::uint32_t lRow = 1;
        for (const Book& book : in_Books) {
            if (!book.m_bInProductTable) {
                continue;
            }
            KrdSwapDO record;
            record.SetISBN(WidenText(book.m_Isbn));
            record.SetName(WidenText(book.m_Title));
            record.SetDiskNumber(1);
            record.SetRowNumber(lRow++);
            record.SetStatus(KrdSwapDO::kStatusFull);
            record.SetAction(KrdSwapDO::kActionFull);
            ASSERT_TRUE(table.AppendStart() == 0 && table.Blank() == 0 &&
                        record.WriteRecord(table) && table.Append() == 0);
        }
    }

    // The set's table: each book on the disk filled through the authoring operations, in the
    // order given, on disk 1.
    void WriteDiskSet(const std::vector<Book>& in_Books) {
        KrdSwapTable swap;
        swap.Attach(WindowsForm(Disk() / "Data" / "swap"), 1, nullptr);
        ASSERT_TRUE(swap.CreateOldTable());
        KrdTable& table = *swap.GetTable();
        for (const Book& book : in_Books) {
            WriteDiskBook(book);
            KrdSwapDO record;
            ASSERT_TRUE(m_Swap.FillRecordFromBook(WindowsForm(DiskBooks()), WidenText(book.m_Isbn),
                                                  record));
            if (book.m_DeclaredSizes) {
                record.SetSizes(book.m_DeclaredSizes->second, book.m_DeclaredSizes->first, 0, 0);
            }
            record.SetDiskName(u"Sample Disk 1");
            record.SetDiskNumber(1);
            ASSERT_TRUE(table.AppendStart() == 0 && table.Blank() == 0 &&
                        record.WriteRecord(table) && table.Append() == 0);
        }
    }

    void Build(const std::vector<Book>& in_Books) {
        WriteProduct(in_Books);
        std::vector<Book> onDisk;
        for (const Book& book : in_Books) {
            if (book.m_lDiskVersion != 0) {
                onDisk.push_back(book);
            }
        }
        WriteDiskSet(onDisk);
        m_Swap.BuildTable();
    }

    // Every record of the product's table by ISBN.
    std::map<std::string, KrdSwapDO> ProductRecords() {
        KrdSeqListDS list(0);
        const wstring path = WindowsForm(Product() / "Data" / "swap");
        EXPECT_TRUE(list.Open(path, 1, 0, KrdDOType::kSwap, true));
        std::map<std::string, KrdSwapDO> records;
        for (auto pObject = list.First(); pObject; pObject = list.Next()) {
            auto* pRecord = dynamic_cast<KrdSwapDO*>(pObject.get());
            if (pRecord != nullptr) {
                records.emplace(NarrowText(pRecord->GetISBN()), *pRecord);
            }
        }
        return records;
    }

    KrdSwap m_Swap;
    std::vector<std::string> m_Messages;
};

TEST_F(SwapTest, MeasuresABookFolderAndFillsItsRecord) {
    const Book book("0-11-000001-X", "Measured Book", 12);
    WriteDiskBook(book);
    KrdSwapDO record;
    ASSERT_TRUE(
        m_Swap.FillRecordFromBook(WindowsForm(DiskBooks()), WidenText(book.m_Isbn), record));
    EXPECT_EQ(u"0-11-000001-X", record.GetISBN());
    EXPECT_EQ(u"Measured Book", record.GetName());
    EXPECT_EQ(12, record.GetVersion());

    std::uint64_t lTree = 0;
    for (const auto& entry : fs::recursive_directory_iterator(DiskBooks() / book.m_Isbn)) {
        if (entry.is_regular_file()) {
            lTree += entry.file_size();
        }
    }
    const std::uint32_t lFull = static_cast<std::uint32_t>(lTree) - 11 - 13 - 17;
    EXPECT_EQ(lFull, record.GetFullSize());
    EXPECT_EQ(1300u, record.GetViewDataSize());
    EXPECT_EQ(2500u, record.GetDataFolderSize());
    EXPECT_EQ(lFull - 1300 - 2500 - 700, record.GetCompactSize());
    EXPECT_TRUE(m_Messages.empty());
}

TEST_F(SwapTest, ABookWhoseEntryNamesAnotherIsbnIsRefused) {
    // The entry's ISBN in small letters is capitalised first, so only a real mismatch counts.
    WriteDiskBook(Book("0-11-000002-X", "Small Letters"), "0-11-000002-x");
    KrdSwapDO record;
    EXPECT_TRUE(m_Swap.FillRecordFromBook(WindowsForm(DiskBooks()), u"0-11-000002-X", record));

    WriteDiskBook(Book("0-11-000003-5", "Other"), "0-11-000004-3");
    KrdSwapDO refused;
    EXPECT_FALSE(m_Swap.FillRecordFromBook(WindowsForm(DiskBooks()), u"0-11-000003-5", refused));
    EXPECT_EQ(u"", refused.GetISBN());
    ASSERT_EQ(1u, m_Messages.size());
    EXPECT_EQ("162 0-11-000003-5 0-11-000004-3", m_Messages[0]);

    // A folder without a library entry gives an empty ISBN, which differs too.
    fs::create_directories(DiskBooks() / "0-11-000005-1");
    EXPECT_FALSE(m_Swap.FillRecordFromBook(WindowsForm(DiskBooks()), u"0-11-000005-1", refused));
}

TEST_F(SwapTest, BuildGivesEachBookItsStatusDefaultActionAndRow) {
    // Titles in an order of their own, unlike the ISBNs' and the set's record order. A disk
    // version 0 keeps a book off the set.
    Build({
        // New to the product table, though installed: 7.
        Book("0-22-000007-0", "Golf", 1).Installed(true, 1, 1),
        Book("0-22-000001-1", "Echo", 5).Installed(true, 5, 5).InProductTable(),      // 1
        Book("0-22-000002-X", "Delta", 3).Installed(true, 5, 4).InProductTable(),     // 2
        Book("0-22-000003-8", "Charlie", 7).Installed(true, 5, 5).InProductTable(),   // 3
        Book("0-22-000004-6", "Bravo", 5).Installed(false, 5, 5).InProductTable(),    // 4
        Book("0-22-000005-4", "Alpha", 3).Installed(false, 5, 4).InProductTable(),    // 5
        Book("0-22-000006-2", "Foxtrot", 7).Installed(false, 5, 5).InProductTable(),  // 6
        Book("0-22-000008-9", "Hotel", 2).InProductTable(),                           // 7
        Book("0-22-000009-7", "India", 0).InProductTable(),  // an earlier set's book
    });
    EXPECT_TRUE(m_Messages.empty());

    std::map<std::string, KrdSwapDO> records = ProductRecords();
    ASSERT_EQ(9u, records.size());
    struct Expected {
        const char* m_pIsbn;
        int m_lStatus;
        int m_lAction;
        std::uint32_t m_lRow;
    };
    // Default levels: status 3, 6 and 7 install in full (the books are small), status 4
    // converts to full; the others stay.
    const Expected expected[] = {
        {"0-22-000005-4", 5, 1, 1}, {"0-22-000004-6", 4, 6, 2}, {"0-22-000003-8", 3, 2, 3},
        {"0-22-000002-X", 2, 1, 4}, {"0-22-000001-1", 1, 1, 5}, {"0-22-000006-2", 6, 2, 6},
        {"0-22-000007-0", 7, 2, 7}, {"0-22-000008-9", 7, 2, 8}, {"0-22-000009-7", 0, 0, 0},
    };
    for (const Expected& want : expected) {
        const KrdSwapDO& record = records.at(want.m_pIsbn);
        EXPECT_EQ(want.m_lStatus, record.GetStatus()) << want.m_pIsbn;
        EXPECT_EQ(want.m_lAction, record.GetAction()) << want.m_pIsbn;
        EXPECT_EQ(want.m_lRow, record.GetRowNumber()) << want.m_pIsbn;
        EXPECT_EQ(want.m_lRow == 0 ? 0 : 1, record.GetDiskNumber()) << want.m_pIsbn;
    }
    // The disk name and sizes come from the set; the two further sizes are not carried.
    const KrdSwapDO& golf = records.at("0-22-000007-0");
    EXPECT_EQ(u"Sample Disk 1", golf.GetDiskName());
    EXPECT_EQ(u"Golf", golf.GetName());
    EXPECT_GT(golf.GetFullSize(), golf.GetCompactSize());
    EXPECT_EQ(0u, golf.GetViewDataSize());

    // Row access in name order; the earlier set's book is never listed.
    EXPECT_EQ(9, m_Swap.GetRowCount());
    for (int lRow = 0; lRow < 8; ++lRow) {
        std::unique_ptr<KrdSwapDO> pRecord = m_Swap.GetRecordAt(lRow);
        ASSERT_NE(nullptr, pRecord) << lRow;
        EXPECT_EQ(static_cast<std::uint32_t>(lRow + 1), pRecord->GetRowNumber());
    }
    EXPECT_EQ(u"Alpha", m_Swap.GetRecordAt(0)->GetName());
    EXPECT_EQ(u"Hotel", m_Swap.GetRecordAt(7)->GetName());
    EXPECT_EQ(nullptr, m_Swap.GetRecordAt(8));
    EXPECT_EQ(nullptr, m_Swap.GetRecordAt(100));
    EXPECT_EQ(nullptr, m_Swap.GetRecordAt(-1));
}

}  // namespace
