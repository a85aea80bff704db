// The swap-table object over small disk sets written with its own authoring operations: book
// folders measured and read into records, the set's table, the product's table built from it
// against a user's library, the space of each install level, the recorded actions and the row
// access; and an independent reader of the tables written.
#include "installer/KrdSwap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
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
#include "platform/fs/File.h"
#include "storage/TableTestSupport.h"
#include "storage/tables/KrdAttributesTable.h"
#include "storage/tables/KrdLibEntryTable.h"
#include "storage/tables/KrdLibraryTable.h"
#include "storage/tables/KrdSwapTable.h"

namespace {

namespace fs = std::filesystem;
using krd::testing::EndThreadTables;
using krd::testing::TableTest;
using krd::testing::WindowsForm;
using quillora::testing::ReadFileBytes;
using quillora::testing::RunCommand;
using quillora::testing::WriteFileBytes;

constexpr std::uint32_t kMiB = 1048576;

// The code page 1252 bytes of a text in hexadecimal.
std::string Hex(const wstring& in_Text) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (char c : NarrowText(in_Text)) {
        const auto byte = static_cast<unsigned char>(c);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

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
                            table.AssignByte("DOTYPE", StoredDOType(KrdDOType::kBook)) == 0 &&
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
            if (book.m_DeclaredSizes) {
                record.SetSizes(book.m_DeclaredSizes->second, book.m_DeclaredSizes->first, 0, 0);
            }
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

TEST_F(SwapTest, ReadsTheDiskSettingsAndFindsLibraryRecords) {
    const wstring disk = WindowsForm(Disk());
    wstring name = u"old";
    EXPECT_FALSE(KrdSwap::ReadDiskName(disk, name));
    EXPECT_EQ(u"", name);
    EXPECT_EQ(1, KrdSwap::ReadNumberOfDisks(disk));
    // The disk's own file spells the key with a trailing blank and the folder "SetUp".
    fs::create_directories(Disk() / "SetUp");
    WriteFileBytes(Disk() / "SetUp" / "Product.ini",
                   "[ProductInformation]\r\nProduct=Sample\r\nDisk_Name=Sample Disk "
                   "1\r\nNo_of_disks =3\r\n");
    EXPECT_TRUE(KrdSwap::ReadDiskName(disk, name));
    EXPECT_EQ(u"Sample Disk 1", name);
    EXPECT_EQ(3, KrdSwap::ReadNumberOfDisks(disk));
    std::string product;
    EXPECT_TRUE(KrdSwap::ReadDiskIniValue(disk, "Product", product));
    EXPECT_EQ("Sample", product);

    WriteProduct({Book("0-99-000001-1", "Installed").Installed(true, 1, 1)});
    KrdSwapDO record;
    record.SetISBN(u"0-99-000001-1");
    std::unique_ptr<KrdDO> pFound = m_Swap.FindLibraryRecord(record);
    ASSERT_NE(nullptr, pFound);
    EXPECT_EQ(u"Installed", pFound->GetName());
    // A shorter ISBN is no match for a longer one that begins with it.
    record.SetISBN(u"0-99-000001");
    EXPECT_EQ(nullptr, m_Swap.FindLibraryRecord(record));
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

TEST(KrdSwapDefaultLevel, FortyMebibytesAndMoreDefaultToCompact) {
    constexpr std::uint32_t kForty = 40 * kMiB;
    // Statuses 0 to 7: the level for a book of exactly 40 MiB, and for one byte less.
    const int kAtLimit[] = {1, 1, 1, 3, 1, 1, 3, 3};
    const int kBelow[] = {1, 1, 1, 2, 2, 1, 2, 2};
    for (int lStatus = 0; lStatus <= 7; ++lStatus) {
        for (std::uint32_t lFull : {kForty, kForty - 1}) {
            KrdSwapDO record;
            record.SetStatus(lStatus);
            record.SetSizes(kMiB, lFull, 0, 0);
            EXPECT_EQ(lFull == kForty ? kAtLimit[lStatus] : kBelow[lStatus],
                      KrdSwap::GetDefaultLevel(&record))
                << "status " << lStatus << " size " << lFull;
        }
    }
    EXPECT_EQ(1, KrdSwap::GetDefaultLevel(nullptr));
    // Data folders above 10 MiB stay on the disk, so they do not count against the limit.
    KrdSwapDO large;
    large.SetStatus(KrdSwapDO::kStatusNotInstalled);
    large.SetSizes(kMiB, 45 * kMiB, 0, 11 * kMiB);
    EXPECT_EQ(2, KrdSwap::GetDefaultLevel(&large));
    large.SetSizes(kMiB, 45 * kMiB, 0, 10 * kMiB);
    EXPECT_EQ(3, KrdSwap::GetDefaultLevel(&large));
}

// Four books on the disks whose declared sizes add up far past 4 GiB, and an earlier set's
// larger book that must never count.
class SwapSizesTest : public SwapTest {
protected:
    static constexpr std::int64_t kGiB = 1073741824;

    void SetUp() override {
        SwapTest::SetUp();
        Build({
            // New, 3 GiB: defaults to compact (action 3).
            Book("0-33-000001-1", "New").Declared(0xC0000000u, 0x40000000u),
            // Full and up to date, 3 GiB: action 1.
            Book("0-33-000002-X", "Full")
                .Installed(true, 1, 1)
                .InProductTable()
                .Declared(0xC0000000u, 0x40000000u),
            // Compact and up to date, 2 GiB: too large to convert, action 1.
            Book("0-33-000003-8", "Compact")
                .Installed(false, 1, 1)
                .InProductTable()
                .Declared(0x80000000u, 0x30000000u),
            // Full with a newer version on the disk, 1.25 GiB: reinstalled compact, action 3.
            Book("0-33-000004-6", "Updated", 2)
                .Installed(true, 1, 1)
                .InProductTable()
                .Declared(0x50000000u, 0x10000000u),
            Book("0-33-000005-4", "Earlier", 0).InProductTable().Declared(0xF0000000u, 0xF0000000u),
        });
    }

    std::map<std::string, int> Actions() {
        std::map<std::string, int> actions;
        for (const auto& [isbn, record] : ProductRecords()) {
            actions[isbn] = record.GetAction();
        }
        return actions;
    }
};

TEST_F(SwapSizesTest, RequiredSizeIsExactPastFourGibibytes) {
    const std::map<std::string, int> defaults = {{"0-33-000001-1", 3},
                                                 {"0-33-000002-X", 1},
                                                 {"0-33-000003-8", 1},
                                                 {"0-33-000004-6", 3},
                                                 {"0-33-000005-4", 0}};
    EXPECT_EQ(defaults, Actions());
    // Level 1 and level 4 follow the default actions: compact 1 + full 3 + compact 0.75 +
    // compact 0.25.
    EXPECT_EQ(5 * kGiB, m_Swap.RequiredSize(1));
    EXPECT_EQ(5 * kGiB, m_Swap.RequiredSize(4));
    // Every book full: 3 + 3 + 2 + 1.25; every book compact: 1 + 1 + 0.75 + 0.25.
    EXPECT_EQ(9 * kGiB + kGiB / 4, m_Swap.RequiredSize(2));
    EXPECT_EQ(3 * kGiB, m_Swap.RequiredSize(3));
    EXPECT_EQ(0, m_Swap.RequiredSize(0));
    EXPECT_EQ(0, m_Swap.RequiredSize(5));

    // With every action "full", level 1 counts every book full; level 4 keeps the present
    // form of the books whose default is to do nothing (3 + 3 + 0.75 + 1.25).
    ASSERT_TRUE(m_Swap.SetInstallLevel(2));
    EXPECT_EQ(9 * kGiB + kGiB / 4, m_Swap.RequiredSize(1));
    EXPECT_EQ(8 * kGiB, m_Swap.RequiredSize(4));
    EXPECT_EQ(9 * kGiB + kGiB / 4, m_Swap.RequiredSize(2));
    EXPECT_EQ(3 * kGiB, m_Swap.RequiredSize(3));
}

TEST_F(SwapSizesTest, SetInstallLevelWritesOneActionIntoTheBooksOnTheDisks) {
    struct Case {
        int m_lLevel;
        std::map<std::string, int> m_Actions;
    };
    const Case cases[] = {
        {2,
         {{"0-33-000001-1", 2},
          {"0-33-000002-X", 2},
          {"0-33-000003-8", 2},
          {"0-33-000004-6", 2},
          {"0-33-000005-4", 0}}},
        {3,
         {{"0-33-000001-1", 3},
          {"0-33-000002-X", 3},
          {"0-33-000003-8", 3},
          {"0-33-000004-6", 3},
          {"0-33-000005-4", 0}}},
        {5,
         {{"0-33-000001-1", 1},
          {"0-33-000002-X", 1},
          {"0-33-000003-8", 1},
          {"0-33-000004-6", 1},
          {"0-33-000005-4", 0}}},
        // The default level itself is stored as the action.
        {4,
         {{"0-33-000001-1", 3},
          {"0-33-000002-X", 1},
          {"0-33-000003-8", 1},
          {"0-33-000004-6", 3},
          {"0-33-000005-4", 0}}},
        // A level that no caller passes changes nothing.
        {7,
         {{"0-33-000001-1", 3},
          {"0-33-000002-X", 1},
          {"0-33-000003-8", 1},
          {"0-33-000004-6", 3},
          {"0-33-000005-4", 0}}},
    };
    for (const Case& test : cases) {
        EXPECT_TRUE(m_Swap.SetInstallLevel(test.m_lLevel));
        EXPECT_EQ(test.m_Actions, Actions()) << "level " << test.m_lLevel;
    }
}

TEST_F(SwapSizesTest, RowAccessOpensTheRowListOnFirstUseAndIsNeverStale) {
    // A fresh object whose first row access is a write.
    KrdSwap swap;
    swap.SetFolders(WindowsForm(Disk()), WindowsForm(Product()));
    KrdSwapDO record;
    record.SetISBN(u"0-33-000003-8");
    record.SetName(u"Compact");
    record.SetDiskNumber(1);
    record.SetRowNumber(1);
    record.SetStatus(KrdSwapDO::kStatusCompact);
    record.SetAction(KrdSwapDO::kActionRemove);
    record.SetSizes(0x30000000u, 0x80000000u, 0, 0);
    // Rows in name order: Compact, Full, New, Updated.
    ASSERT_TRUE(swap.UpdateRecordByRow(record, 0));
    EXPECT_FALSE(swap.UpdateRecordByRow(record, 4));
    EXPECT_FALSE(swap.UpdateRecordByRow(record, -1));
    EXPECT_EQ(KrdSwapDO::kActionRemove, Actions().at("0-33-000003-8"));

    // The row list open, the levels write through a table of their own; the rows then read
    // what they wrote.
    ASSERT_NE(nullptr, swap.GetRecordAt(0));
    EXPECT_EQ(4 * kGiB + kGiB / 4, swap.RequiredSize(1));
    ASSERT_TRUE(swap.SetInstallLevel(3));
    for (int lRow = 0; lRow < 4; ++lRow) {
        std::unique_ptr<KrdSwapDO> pRecord = swap.GetRecordAt(lRow);
        ASSERT_NE(nullptr, pRecord);
        EXPECT_EQ(KrdSwapDO::kActionCompact, pRecord->GetAction());
    }
    EXPECT_EQ(nullptr, swap.GetRecordAt(4));
    EXPECT_EQ(5, swap.GetRowCount());
}

TEST_F(SwapTest, ARecordWhoseIsbnIsNoPlainFolderNameIsLeftOut) {
    WriteProduct({});
    {
        KrdSwapTable swap;
        swap.Attach(WindowsForm(Disk() / "Data" / "swap"), 1, nullptr);
        ASSERT_TRUE(swap.CreateOldTable());
        KrdTable& table = *swap.GetTable();
        for (const char16_t* pIsbn :
             {u"..", u"..\\..\\Windows", u"a/b", u"C:x", u"", u"0-44-000001-1", u" . "}) {
            KrdSwapDO record;
            record.SetISBN(pIsbn);
            record.SetName(u"Book");
            record.SetDiskNumber(1);
            record.SetSizes(10, 20, 0, 0);
            ASSERT_TRUE(table.AppendStart() == 0 && table.Blank() == 0 &&
                        record.WriteRecord(table) && table.Append() == 0);
        }
    }
    m_Swap.BuildTable();
    const std::vector<std::string> reported = {"165 ..", "165 ..\\..\\Windows", "165 a/b",
                                               "165 C:x", "165 ",
                                               // Stored without its trailing blank.
                                               "165  ."};
    EXPECT_EQ(reported, m_Messages);
    std::map<std::string, KrdSwapDO> records = ProductRecords();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(1u, records.begin()->second.GetRowNumber());
    EXPECT_EQ(20, m_Swap.RequiredSize(2));
}

TEST_F(SwapTest, ARebuildKeepsTheRowsAndLooksUpTheBooksItAdded) {
    const std::vector<Book> books = {
        Book("0-55-000001-1", "Second").Installed(true, 1, 1),
        Book("0-55-000002-X", "First"),
    };
    Build(books);
    EXPECT_EQ(KrdSwapDO::kStatusNotInstalled, ProductRecords().at("0-55-000001-1").GetStatus());
    ASSERT_TRUE(m_Swap.SetInstallLevel(5));
    m_Swap.BuildTable();
    std::map<std::string, KrdSwapDO> records = ProductRecords();
    ASSERT_EQ(2u, records.size());
    // Found in the product table now, the installed book is looked up in the library.
    EXPECT_EQ(KrdSwapDO::kStatusFull, records.at("0-55-000001-1").GetStatus());
    EXPECT_EQ(KrdSwapDO::kActionNone, records.at("0-55-000001-1").GetAction());
    EXPECT_EQ(2u, records.at("0-55-000001-1").GetRowNumber());
    EXPECT_EQ(KrdSwapDO::kActionFull, records.at("0-55-000002-X").GetAction());
    EXPECT_EQ(1u, records.at("0-55-000002-X").GetRowNumber());
}

TEST_F(SwapTest, BuildDefaultsABookOfFortyMebibytesToCompact) {
    Build({Book("0-88-000001-1", "At the limit").Declared(40 * kMiB, kMiB),
           Book("0-88-000002-X", "Below the limit").Declared(40 * kMiB - 1, kMiB)});
    std::map<std::string, KrdSwapDO> records = ProductRecords();
    EXPECT_EQ(KrdSwapDO::kActionCompact, records.at("0-88-000001-1").GetAction());
    EXPECT_EQ(KrdSwapDO::kActionFull, records.at("0-88-000002-X").GetAction());
}

TEST_F(SwapTest, MissingTablesThrowWithTheirPath) {
    auto expectThrow = [](const std::function<void()>& in_Call, const std::string& in_Path) {
        try {
            in_Call();
            ADD_FAILURE() << "no exception for " << in_Path;
        } catch (const KruException& error) {
            EXPECT_EQ(KruExceptionCode::kTableOpenFailed, error.GetCode());
            const std::string message = NarrowText(error.GetMessage());
            EXPECT_EQ(message.size() - in_Path.size(), message.rfind(in_Path)) << message;
        }
    };
    // No set's table, then no library in the product folder.
    expectThrow([this] { m_Swap.BuildTable(); }, "disk1\\Data\\swap");
    WriteDiskSet({Book("0-77-000001-1", "Book")});
    expectThrow([this] { m_Swap.BuildTable(); }, "product\\Data\\library");

    // A product folder without a swap table, for the rows and the sizes.
    fs::create_directories(TempPath("empty") / "Data");
    KrdSwap swap;
    swap.SetFolders(WindowsForm(Disk()), WindowsForm(TempPath("empty")));
    expectThrow([&] { swap.GetRecordAt(0); }, "empty\\Data\\swap");
    expectThrow([&] { swap.RequiredSize(2); }, "empty\\Data\\swap");
    expectThrow([&] { swap.SetInstallLevel(2); }, "empty\\Data\\swap");
}

// A library whose ISBN index cannot be searched (its keys out of order) ends the build with code
// 9 naming the index and the cause: a book that cannot be looked up is not taken for a book the
// library lacks, which would be installed a second time.
TEST_F(SwapTest, ALibraryIndexThatCannotBeSearchedEndsTheBuildWithItsCause) {
    const std::vector<Book> books = {
        Book("0-44-000001-1", "One").Installed(true, 1, 1).InProductTable(),
        Book("0-44-000002-X", "Two").Installed(true, 1, 1).InProductTable(),
    };
    WriteProduct(books);
    EndThreadTables();  // the index is damaged behind no open of ours
    const fs::path index = Product() / "Data" / "library.cdx";
    std::string bytes = ReadFileBytes(index);
    int lPatched = 0;
    for (std::size_t lAt = bytes.find("0-44-000001-1"); lAt != std::string::npos;
         lAt = bytes.find("0-44-000001-1", lAt)) {
        bytes.replace(lAt, 13, "0-44-000009-1");
        ++lPatched;
    }
    ASSERT_GT(lPatched, 0);
    WriteFileBytes(index, bytes);
    WriteDiskSet(books);
    try {
        m_Swap.BuildTable();
        ADD_FAILURE() << "no exception";
    } catch (const KruException& error) {
        EXPECT_EQ(KruExceptionCode::kTableOpenFailed, error.GetCode());
        EXPECT_EQ(plat::ErrorCode::Corrupt, error.GetStatus().Code())
            << error.GetStatus().Message();
        EXPECT_NE(error.GetStatus().Message().find("library.cdx"), std::string::npos)
            << error.GetStatus().Message();
    }
}

// A product table that cannot be written (the disk runs full) throws code 9 whose message
// names the table and the cause, with the table layer's status beside it.
TEST_F(SwapSizesTest, AProductTableThatCannotBeWrittenThrowsWithItsPathAndCause) {
    plat::fs::File::FailWritesAfterForTesting(0);
    try {
        m_Swap.SetInstallLevel(2);
        ADD_FAILURE() << "no exception";
    } catch (const KruException& error) {
        EXPECT_EQ(KruExceptionCode::kTableOpenFailed, error.GetCode());
        const std::string message = NarrowText(error.GetMessage());
        EXPECT_NE(message.find("product\\Data\\swap: "), std::string::npos) << message;
        EXPECT_NE(message.find("No space left on device"), std::string::npos) << message;
        EXPECT_NE(error.GetStatus().Message().find("No space left on device"), std::string::npos)
            << error.GetStatus().Message();
    }
    plat::fs::File::FailWritesAfterForTesting(-1);
}

// Debian's python3-dbf reads the set's and the product's tables with the values we read.
TEST_F(SwapTest, AnIndependentReaderSeesTheSameRecords) {
    Build({
        Book("0-66-000001-1", "\xC4rmel & Co", 3).Installed(true, 3, 3).InProductTable(),
        Book("0-66-000002-X", "Big", 2).Declared(0xFEDCBA98u, 0x01020304u),
    });
    const char* const kScript = R"(
import sys, dbf
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
product = 'instaction' in t.field_names
def raw(r, name):
    f = t._meta[name]
    return bytes(r._data)[f[dbf.START]:f[dbf.END]]
def memo(r, name):
    # A stored memo: a 4-byte length, 0 for a value kept as it is.
    b = r[name].encode('cp1252')
    return b[4:].hex() if b[:4] == bytes(4) else 'packed'
for r in t:
    cols = [r['isbn'].rstrip(), memo(r, 'name'), memo(r, 'diskname')]
    for name in ('disknum', 'fullsize', 'compctsize', 'vdatasize', 'datadirsiz', 'rownum',
                 'inststatus', 'instaction', 'version'):
        # The set's table holds no row numbers; the two further sizes are checked in the
        # product's, where a build leaves them 0.
        known = name in t.field_names and (product or name not in
                                           ('rownum', 'vdatasize', 'datadirsiz'))
        cols.append(str(int.from_bytes(raw(r, name), 'big')) if known else '-')
    print('|'.join(cols))
t.close()
)";
    auto read = [&](const fs::path& in_Table) {
        auto result = RunCommand({"/usr/bin/python3", "-c", kScript, in_Table.string()});
        EXPECT_EQ(0, result.m_lExitCode) << result.m_Output;
        std::vector<std::string> lines;
        std::istringstream stream(result.m_Output);
        for (std::string line; std::getline(stream, line);) {
            lines.push_back(line);
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    auto ours = [&](const fs::path& in_Table, bool in_bProduct) {
        KrdSeqListDS list(0);
        EXPECT_TRUE(list.Open(WindowsForm(in_Table), 1, 0, KrdDOType::kSwap, true));
        std::vector<std::string> lines;
        for (auto pObject = list.First(); pObject; pObject = list.Next()) {
            auto* pRecord = dynamic_cast<KrdSwapDO*>(pObject.get());
            std::ostringstream line;
            line << NarrowText(pRecord->GetISBN()) << '|' << Hex(pRecord->GetName()) << '|'
                 << Hex(pRecord->GetDiskName()) << '|' << int{pRecord->GetDiskNumber()} << '|'
                 << pRecord->GetFullSize() << '|' << pRecord->GetCompactSize() << '|'
                 << (in_bProduct ? std::to_string(pRecord->GetViewDataSize()) : "-") << '|'
                 << (in_bProduct ? std::to_string(pRecord->GetDataFolderSize()) : "-") << '|'
                 << (in_bProduct ? std::to_string(pRecord->GetRowNumber()) : "-") << '|'
                 << (in_bProduct ? std::to_string(pRecord->GetStatus()) : "-") << '|'
                 << (in_bProduct ? std::to_string(pRecord->GetAction()) : "-") << '|'
                 << (in_bProduct ? std::string("-") : std::to_string(pRecord->GetVersion()));
            lines.push_back(line.str());
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    const std::vector<std::string> product = ours(Product() / "Data" / "swap", true);
    ASSERT_EQ(2u, product.size());
    EXPECT_EQ(0u, product[1].find("0-66-000002-X|" + Hex(u"Big") + "|" + Hex(u"Sample Disk 1") +
                                  "|1|4275878552|16909060|"))
        << product[1];
    EXPECT_EQ(product, read(Product() / "Data" / "swap.dbf"));
    const std::vector<std::string> disk = ours(Disk() / "Data" / "swap", false);
    ASSERT_EQ(2u, disk.size());
    EXPECT_EQ(disk, read(Disk() / "Data" / "swap.dbf"));
}

}  // namespace
