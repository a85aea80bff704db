// The sample disk set: its disks and fresh product folder as the installer reads them, the
// swap tables that the swap object builds from it (statuses 1 to 7 with their default
// actions), an independent reader of its swap tables, the options, and a generator run that
// gives the same bytes each time and writes nowhere else.
#include "installer/testsupport/SampleDiskSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "datamodel/KrdDOType.h"
#include "datamodel/KrdSeqListDS.h"
#include "foundation/KruNormalise.h"
#include "foundation/KruText.h"
#include "installer/KrdSwap.h"
#include "installer/KrdSwapDO.h"
#include "platform/ini/IniFile.h"
#include "storage/TableTestSupport.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using krd::testing::TableTest;
using krd::testing::WindowsForm;
using quillora::testing::CommandResult;
using quillora::testing::ReadFileBytes;
using quillora::testing::RunCommand;
using quillora::testing::WriteFileBytes;

// Prints tables as python3-dbf reads them. The arguments come in pairs: a table's path and its
// field specs ("name:kind,..."). Each table starts with a line "== " + its path, then one line
// per record, values separated by "|": kind "t" a text without its trailing blanks, "m" a
// memo's text (after the stored form's header of four bytes, which must be 0: a value kept as
// it is), "n" an unsigned big-endian number of a character field. Bytes are read one to one
// (code page 437 maps every byte), so binary numbers come through unchanged.
const char* const kDumpWithDbf = R"(
import sys, dbf
args = sys.argv[1:]
for i in range(0, len(args), 2):
    print('== ' + args[i])
    t = dbf.Table(args[i], codepage='cp437')
    t.open(dbf.READ_ONLY)
    specs = [s.split(':') for s in args[i + 1].split(',')]
    for r in t:
        vals = []
        for name, kind in specs:
            raw = r[name].encode('cp437') if isinstance(r[name], str) else bytes(r[name])
            if kind == 't':
                vals.append(raw.decode('cp437').rstrip(' '))
            elif kind == 'm':
                assert raw[:4] == b'\0\0\0\0', raw
                vals.append(raw[4:].decode('cp437'))
            else:
                vals.append(str(int.from_bytes(raw, 'big')))
        print('|'.join(vals))
    t.close()
)";

// The expected default action of each install status of a book that fits a full install.
int DefaultActionOf(int in_lStatus) {
    switch (in_lStatus) {
        case 3:
        case 6:
        case 7:
            return KrdSwapDO::kActionFull;
        case 4:
            return KrdSwapDO::kActionCompactToFull;
        default:
            return KrdSwapDO::kActionNone;
    }
}

class SampleDiskSetTest : public TableTest {
protected:
    fs::path Make(const SampleDiskSetOptions& in_Options, const std::string& in_Name = "set") {
        const fs::path root = TempPath(in_Name);
        SampleLibraryCounts counts;
        std::string error;
        EXPECT_TRUE(MakeSampleDiskSet(root.string(), in_Options, counts, error)) << error;
        return root;
    }

    // The smallest set whose books take every install status: six installed, one not.
    static SampleDiskSetOptions Preinstalled() {
        SampleDiskSetOptions options;
        options.m_lBooks = 7;
        options.m_bPreinstalled = true;
        return options;
    }

    static SampleDiskSetOptions Small() {
        SampleDiskSetOptions options;
        options.m_lBooks = 3;
        return options;
    }

    static std::string Ini(const fs::path& in_File, const char* in_pKey) {
        auto value = plat::ini::ReadValue(in_File, "ProductInformation", in_pKey);
        return value ? *value : "<" + value.Message() + ">";
    }

    // The tables' records as python3-dbf reads them (see kDumpWithDbf), by table (its path
    // without extension), in one run of the interpreter.
    using Dumps = std::map<fs::path, std::vector<std::string>>;
    static Dumps DumpAll(const std::vector<std::pair<fs::path, std::string>>& in_Tables) {
        std::vector<std::string> argv = {"/usr/bin/python3", "-c", kDumpWithDbf};
        for (const auto& [table, fields] : in_Tables) {
            argv.push_back(table.string() + ".dbf");
            argv.push_back(fields);
        }
        const CommandResult result = RunCommand(argv);
        EXPECT_EQ(result.m_lExitCode, 0) << result.m_Output;
        Dumps dumps;
        std::vector<std::string>* pLines = nullptr;
        std::istringstream stream(result.m_Output);
        for (std::string line; std::getline(stream, line);) {
            if (line.rfind("== ", 0) == 0) {
                const fs::path table = line.substr(3, line.size() - 3 - 4);
                pLines = &dumps[table];
            } else if (pLines != nullptr) {
                pLines->push_back(line);
            }
        }
        return dumps;
    }

    static std::vector<std::string> Dump(const fs::path& in_Table, const std::string& in_Fields) {
        return DumpAll({{in_Table, in_Fields}})[in_Table];
    }

    // The table's records as the swap record reads them, in record order.
    static std::vector<KrdSwapDO> Records(const fs::path& in_Table) {
        KrdSeqListDS list(0);
        EXPECT_TRUE(list.Open(WindowsForm(in_Table), 1, 0, KrdDOType::kSwap, true));
        std::vector<KrdSwapDO> records;
        for (auto pObject = list.First(); pObject; pObject = list.Next(pObject.get())) {
            auto* pRecord = dynamic_cast<KrdSwapDO*>(pObject.get());
            EXPECT_NE(pRecord, nullptr);
            if (pRecord != nullptr) {
                records.push_back(*pRecord);
            }
        }
        return records;
    }

    // Every file below the folder with its bytes. Three things are blanked that differ by design:
    // the files of a book's full-text collection (named only),
    // a table's date of last change (bytes 1 to 3 of a ".dbf"), being the day's, and an
    // index's change counters (bytes 8 to 11 of its headers, which lie on 512-byte bounds),
    // which start at a random value in every new index file.
    static std::map<std::string, std::string> Tree(const fs::path& in_Folder) {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(in_Folder)) {
            const std::string name = entry.path().lexically_relative(in_Folder).string();
            if (!entry.is_regular_file()) {
                files[name] = "<folder>";
                continue;
            }
            if (entry.path().parent_path().filename() == "query") {
                // A book's full-text collection: each database carries an id of its own.
                files[name] = "<collection>";
                continue;
            }
            std::string bytes = ReadFileBytes(entry.path());
            if (entry.path().extension() == ".dbf" && bytes.size() > 4) {
                bytes.replace(1, 3, 3, '\0');
            }
            if (entry.path().extension() == ".cdx") {
                for (std::size_t lPage = 0; lPage + 12 <= bytes.size(); lPage += 512) {
                    bytes.replace(lPage + 8, 4, 4, '\0');
                }
            }
            files[name] = bytes;
        }
        return files;
    }
};

TEST_F(SampleDiskSetTest, HoldsThreeDisksAndAFreshProductFolder) {
    const fs::path root = Make(SampleDiskSetOptions());
    const std::vector<SampleDiskSetBook> books = SampleDiskSetBooks(SampleDiskSetOptions());
    ASSERT_EQ(books.size(), 10u);

    for (int lDisk = 1; lDisk <= 3; ++lDisk) {
        SCOPED_TRACE(lDisk);
        const fs::path disk = root / ("disk" + std::to_string(lDisk));
        const fs::path ini = disk / "Setup" / "Product.ini";
        EXPECT_EQ(Ini(ini, "Product"), "Quillora Sample Library");
        EXPECT_EQ(Ini(ini, "Disk_Name"), "Quillora Sample Disk " + std::to_string(lDisk));
        EXPECT_EQ(Ini(ini, "DiskNo"), std::to_string(lDisk));
        EXPECT_EQ(Ini(ini, "No_of_disks "), "3");
        // The product's own key is written with its trailing blank.
        EXPECT_NE(ReadFileBytes(ini).find("No_of_disks =3\r\n"), std::string::npos);
        // Only the first disk carries the set's swap table.
        EXPECT_EQ(fs::exists(disk / "Data" / "swap.dbf"), lDisk == 1);

        std::set<std::string> onDisk;
        for (const auto& entry : fs::directory_iterator(disk / "Data" / "Books")) {
            onDisk.insert(entry.path().filename().string());
        }
        std::set<std::string> expected;
        for (const SampleDiskSetBook& book : books) {
            if (book.m_lDisk == lDisk) {
                expected.insert(NarrowText(book.m_Isbn));
            }
        }
        EXPECT_EQ(onDisk, expected);
        // Books 1, 4, 7 and 10 on disk 1, the others three to a disk.
        EXPECT_EQ(onDisk.size(), lDisk == 1 ? 4u : 3u);
    }

    // Each book folder as an install reads it, with the template set its library entry names,
    // its version and its default shelf (the tenth book has none, nor has its template set).
    std::vector<std::pair<fs::path, std::string>> tables;
    for (const SampleDiskSetBook& book : books) {
        const fs::path folder = root / ("disk" + std::to_string(book.m_lDisk)) / "Data" / "Books" /
                                NarrowText(book.m_Isbn);
        // What the compiler made (the picture, too large for the view data, in a data
        // folder; the full-text collection) and what an install leaves on the disk.
        for (const char* pPart :
             {"libentry.dbf", "attributes.dbf", "tree.dbf", "tree.cdx", "viewdata.dbf",
              "viewdata.cdx", "viewdata.fpt", "data0001", "query/iamglass", "ExternalFiles",
              "MAC QUERY", "MAC FONTS", "MAC TEMPLATE"}) {
            EXPECT_TRUE(fs::exists(folder / pPart)) << folder / pPart;
        }
        tables.push_back({folder / "libentry", "isbn:t,name:m,tempname:t"});
        tables.push_back({folder / "attributes", "name:t,value:m"});
        tables.push_back({folder / "tree", "motype:n,htmllevel:n"});
        if (!book.m_bNamesShelf) {
            // The template set's two tables, where a book's shelf is looked for next (the sets
            // go round, Basic, Herbal, Atlas: the tenth book's is Basic).
            const fs::path set = folder / "Basic";
            tables.push_back({set / "preferences", "name:t"});
            tables.push_back({set / "English" / "preferences", "name:t"});
        }
    }
    const fs::path product = root / "product";
    const fs::path data = product / "Data";
    tables.push_back({data / "library", "isbn:t"});
    tables.push_back({data / "bookcase", "id:n,parentid:n,dotype:n,name:t"});
    tables.push_back({data / "briefcase", "id:n,parentid:n,dotype:n"});
    tables.push_back({data / "preferences", "name:t"});
    tables.push_back({data / "MediaDB" / "media", "id:n"});
    tables.push_back({data / "Publisher" / "PublisherPrefs", "name:t,value:m"});
    const Dumps dumps = DumpAll(tables);

    std::set<std::string> shelves;
    for (const SampleDiskSetBook& book : books) {
        const std::string isbn = NarrowText(book.m_Isbn);
        SCOPED_TRACE(isbn);
        const fs::path folder =
            root / ("disk" + std::to_string(book.m_lDisk)) / "Data" / "Books" / isbn;
        const std::vector<std::string>& entry = dumps.at(folder / "libentry");
        ASSERT_EQ(entry.size(), 1u);
        const std::string prefix = isbn + "|" + NarrowText(book.m_Title) + "|";
        ASSERT_EQ(entry[0].rfind(prefix, 0), 0u) << entry[0];
        const std::string set = entry[0].substr(prefix.size());
        EXPECT_TRUE(fs::exists(folder / set / "preferences.dbf")) << set;
        EXPECT_TRUE(fs::exists(folder / set / "English" / "query.dbf")) << set;

        std::map<std::string, std::string> attributes;
        for (const std::string& line : dumps.at(folder / "attributes")) {
            attributes[line.substr(0, line.find('|'))] = line.substr(line.find('|') + 1);
        }
        EXPECT_EQ(attributes["Update Version #"], "2");
        // Every article is placed (1 to 6) and its heading has a level HTML has (1 to 6).
        for (const std::string& line : dumps.at(folder / "tree")) {
            const int lPlacement = std::stoi(line.substr(0, line.find('|')));
            const int lHtmlLevel = std::stoi(line.substr(line.find('|') + 1));
            EXPECT_TRUE(lPlacement >= 1 && lPlacement <= 6) << line;
            EXPECT_TRUE(lHtmlLevel >= 1 && lHtmlLevel <= 6) << line;
        }
        EXPECT_EQ(book.m_bNamesShelf, &book != &books[9]);
        if (book.m_bNamesShelf) {
            EXPECT_FALSE(attributes["Default Bookshelf"].empty());
            shelves.insert(attributes["Default Bookshelf"]);
        } else {
            // The compiler's default shelf is taken away again: the value is empty.
            EXPECT_EQ(attributes["Default Bookshelf"], "");
            ASSERT_EQ(set, "Basic");
            for (const char* pTable : {"preferences", "English/preferences"}) {
                for (const std::string& line : dumps.at(folder / set / pTable)) {
                    EXPECT_NE(line, "Default Bookshelf") << pTable;
                }
            }
        }
    }
    EXPECT_EQ(shelves.size(), 3u);

    EXPECT_EQ(Ini(product / "product.ini", "Product"),
              Ini(root / "disk1" / "Setup" / "Product.ini", "Product"));
    EXPECT_EQ(Ini(product / "product.ini", "Disk_Name"), "Quillora Sample Disk");
    const std::string dialog = ReadFileBytes(product / "dialog.bmp");
    ASSERT_GT(dialog.size(), 54u);
    EXPECT_EQ(dialog.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<unsigned char>(dialog[18]), 160);  // width
    EXPECT_EQ(static_cast<unsigned char>(dialog[22]), 120);  // height
    EXPECT_EQ(dialog.size(), 54u + 160 * 120 * 3);
    // The library's standard background, which a book's pages show when it has none of its
    // own: a JPEG picture.
    EXPECT_EQ(ReadFileBytes(data / "bgd.jpg").substr(0, 3), "\xFF\xD8\xFF");

    // A fresh library: no book, the bookcase's root, the briefcase's root binder.
    EXPECT_TRUE(dumps.at(data / "library").empty());
    EXPECT_EQ(dumps.at(data / "bookcase"), std::vector<std::string>{"1|0|3|Bookcase"});
    EXPECT_EQ(dumps.at(data / "briefcase"), std::vector<std::string>{"1|0|2"});
    EXPECT_EQ(dumps.at(data / "preferences").size(), 2u);
    EXPECT_TRUE(dumps.at(data / "MediaDB" / "media").empty());
    EXPECT_EQ(dumps.at(data / "Publisher" / "PublisherPrefs"),
              std::vector<std::string>{"Publisher|Quillora Sample Press"});
    // Nothing installed yet: no product swap table, no installed book.
    EXPECT_FALSE(fs::exists(data / "swap.dbf"));
    EXPECT_FALSE(fs::exists(data / "Books"));
}

TEST_F(SampleDiskSetTest, BuildingTheProductTableGivesEveryStatusWithItsDefaultAction) {
    for (const bool bPreinstalled : {true, false}) {
        SCOPED_TRACE(bPreinstalled);
        const SampleDiskSetOptions options = bPreinstalled ? Preinstalled() : Small();
        const fs::path root = Make(options, bPreinstalled ? "pre" : "fresh");
        const std::vector<SampleDiskSetBook> books = SampleDiskSetBooks(options);

        KrdSwap swap;
        swap.SetFolders(WindowsForm(root / "disk1"), WindowsForm(root / "product"));
        swap.BuildTable();

        std::map<wstring, int> statusOf;
        for (const SampleDiskSetBook& book : books) {
            statusOf[book.m_Isbn] = book.m_lStatus;
        }
        std::set<int> statuses;
        std::vector<wstring> keys;
        const int lRows = static_cast<int>(books.size());
        for (int lRow = 0; lRow < lRows; ++lRow) {
            std::unique_ptr<KrdSwapDO> pRecord = swap.GetRecordAt(lRow);
            ASSERT_NE(pRecord, nullptr) << lRow;
            const int lStatus = statusOf.at(pRecord->GetISBN());
            EXPECT_EQ(pRecord->GetStatus(), lStatus) << NarrowText(pRecord->GetISBN());
            EXPECT_EQ(pRecord->GetAction(), DefaultActionOf(lStatus))
                << NarrowText(pRecord->GetISBN());
            EXPECT_EQ(pRecord->GetRowNumber(), static_cast<std::uint32_t>(lRow + 1));
            EXPECT_NE(pRecord->GetDiskNumber(), 0);
            statuses.insert(pRecord->GetStatus());
            keys.push_back(MakeCompareKey(pRecord->GetName()));
        }
        EXPECT_EQ(swap.GetRecordAt(lRows), nullptr);
        // Rows follow the names, which the set's record order (by ISBN) does not.
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
        std::vector<wstring> byIsbn;
        for (const SampleDiskSetBook& book : books) {
            byIsbn.push_back(MakeCompareKey(book.m_Title));
        }
        EXPECT_FALSE(std::is_sorted(byIsbn.begin(), byIsbn.end()));

        if (bPreinstalled) {
            EXPECT_EQ(statuses, (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
            // The earlier set's book stays in the product table, on no disk and in no row.
            EXPECT_EQ(swap.GetRowCount(), lRows + 1);
            bool bFound = false;
            for (const KrdSwapDO& record : Records(root / "product" / "Data" / "swap")) {
                if (record.GetISBN() == kEarlierSetIsbn) {
                    bFound = true;
                    EXPECT_EQ(record.GetDiskNumber(), 0);
                    EXPECT_EQ(record.GetRowNumber(), 0u);
                    EXPECT_EQ(record.GetStatus(), 0);
                    EXPECT_EQ(record.GetAction(), 0);
                }
            }
            EXPECT_TRUE(bFound);
        } else {
            EXPECT_EQ(statuses, std::set<int>{7});
            EXPECT_EQ(swap.GetRowCount(), lRows);
        }
    }
}

TEST_F(SampleDiskSetTest, AnIndependentReaderSeesTheSwapTablesAsTheSwapRecordDoes) {
    const fs::path root = Make(Preinstalled());
    struct Case {
        fs::path m_Table;
        bool m_bProductLayout;
        std::size_t m_lRecords;
    };
    const Case cases[] = {
        {root / "disk1" / "Data" / "swap", false, 7},
        {root / "product" / "Data" / "swap", true, 7},
    };
    for (const Case& check : cases) {
        SCOPED_TRACE(check.m_Table.string());
        const std::string fields =
            std::string("isbn:t,name:m,diskname:m,disknum:n,fullsize:n,compctsize:n,") +
            (check.m_bProductLayout ? "inststatus:n,instaction:n,rownum:n" : "version:n");
        std::vector<std::string> expected;
        for (const KrdSwapDO& record : Records(check.m_Table)) {
            std::string line = NarrowText(record.GetISBN()) + "|" + NarrowText(record.GetName()) +
                               "|" + NarrowText(record.GetDiskName()) + "|" +
                               std::to_string(record.GetDiskNumber()) + "|" +
                               std::to_string(record.GetFullSize()) + "|" +
                               std::to_string(record.GetCompactSize()) + "|";
            if (check.m_bProductLayout) {
                line += std::to_string(record.GetStatus()) + "|" +
                        std::to_string(record.GetAction()) + "|" +
                        std::to_string(record.GetRowNumber());
            } else {
                line += std::to_string(record.GetVersion());
            }
            expected.push_back(line);
        }
        EXPECT_EQ(expected.size(), check.m_lRecords);
        EXPECT_EQ(Dump(check.m_Table, fields), expected);
    }
    // The set's records carry real sizes: a compact install is smaller than a full one.
    for (const KrdSwapDO& record : Records(root / "disk1" / "Data" / "swap")) {
        EXPECT_GT(record.GetCompactSize(), 0u);
        EXPECT_LT(record.GetCompactSize(), record.GetFullSize());
        EXPECT_EQ(record.GetVersion(), 2);
    }
}

TEST_F(SampleDiskSetTest, TheScaleAddsItsMegabytesToTheBooksDataFolders) {
    const SampleDiskSetOptions small = Small();
    SampleDiskSetOptions scaled = small;
    scaled.m_lScaleMB = 3;
    const std::vector<KrdSwapDO> before = Records(Make(small, "small") / "disk1" / "Data" / "swap");
    const std::vector<KrdSwapDO> after =
        Records(Make(scaled, "scaled") / "disk1" / "Data" / "swap");
    ASSERT_EQ(before.size(), 3u);
    ASSERT_EQ(after.size(), 3u);
    for (std::size_t lIndex = 0; lIndex < before.size(); ++lIndex) {
        // A data folder is left on the disk by a compact install.
        EXPECT_EQ(after[lIndex].GetFullSize() - before[lIndex].GetFullSize(), 1u << 20);
        EXPECT_EQ(after[lIndex].GetCompactSize(), before[lIndex].GetCompactSize());
    }
    EXPECT_TRUE(fs::exists(TempPath("scaled") / "disk1" / "Data" / "Books" /
                           NarrowText(SampleDiskSetBooks(scaled)[0].m_Isbn) / "data0002"));
}

TEST_F(SampleDiskSetTest, TheSameOptionsGiveTheSameBytesAndARunReplacesTheLastOne) {
    SampleDiskSetOptions options = Small();
    options.m_bPreinstalled = true;
    const fs::path first = Make(options, "first");
    const fs::path second = Make(options, "second");
    const std::map<std::string, std::string> tree = Tree(first);
    EXPECT_GT(tree.size(), 150u);
    EXPECT_TRUE(tree == Tree(second));

    // A second run over the same folder leaves nothing of the first: a stray file and a
    // preinstalled library are gone.
    WriteFileBytes(second / "disk2" / "Data" / "Books" / "stray.txt", "x");
    Make(Small(), "second");
    EXPECT_FALSE(fs::exists(second / "disk2" / "Data" / "Books" / "stray.txt"));
    EXPECT_FALSE(fs::exists(second / "product" / "Data" / "swap.dbf"));
    EXPECT_TRUE(Tree(Make(Small(), "third")) == Tree(second));
}

TEST_F(SampleDiskSetTest, ArgumentsAreCheckedBeforeAnythingIsWritten) {
    struct Case {
        std::vector<std::string> m_Arguments;
        bool m_bAccepted;
        int m_lBooks = 0;
        std::uint32_t m_lScale = 0;
        bool m_bPreinstalled = false;
    };
    const Case cases[] = {
        {{"out"}, true, 10, 0, false},
        {{"--preinstalled", "out", "--books", "12", "--scale", "40"}, true, 12, 40, true},
        {{"out", "--books", "999"}, true, 999, 0, false},
        {{}, false},
        {{"--books", "4"}, false},
        {{"out", "other"}, false},
        {{"out", "--fresh"}, false},
        {{"-x", "out"}, false},
        {{"out", "--books"}, false},
        {{"out", "--books", "0"}, false},
        {{"out", "--books", "1000"}, false},
        {{"out", "--books", "4x"}, false},
        {{"out", "--books", "-1"}, false},
        {{"out", "--scale", ""}, false},
        {{"out", "--books", "1", "--scale", "4000"}, false},  // one book past 32 bits
        {{"out", "--books", "2", "--scale", "7999"}, true, 2, 7999, false},
    };
    for (const Case& check : cases) {
        std::string all;
        for (const std::string& argument : check.m_Arguments) {
            all += argument + " ";
        }
        SCOPED_TRACE(all);
        std::string folder;
        SampleDiskSetOptions options;
        std::string error;
        EXPECT_EQ(ParseSampleDiskSetArguments(check.m_Arguments, folder, options, error),
                  check.m_bAccepted);
        EXPECT_EQ(error.empty(), check.m_bAccepted) << error;
        if (check.m_bAccepted) {
            EXPECT_EQ(folder, "out");
            EXPECT_EQ(options.m_lBooks, check.m_lBooks);
            EXPECT_EQ(options.m_lScaleMB, check.m_lScale);
            EXPECT_EQ(options.m_bPreinstalled, check.m_bPreinstalled);
        }
    }

    // Options out of range write nothing.
    SampleDiskSetOptions none;
    none.m_lBooks = 0;
    SampleLibraryCounts counts;
    std::string error;
    EXPECT_FALSE(MakeSampleDiskSet(TempPath("none").string(), none, counts, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(TempPath("none")));
}

TEST_F(SampleDiskSetTest, TheLinkStartsTheDiskSetModeAndWritesOnlyIntoItsFolder) {
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    ASSERT_TRUE(fs::is_symlink(bin / "make_diskset"));
    const fs::path work = TempPath("work");
    fs::create_directories(work);

    // Refused arguments: status 2, nothing written.
    EXPECT_EQ(RunCommand({(bin / "make_diskset").string(), (work / "bad").string(), "--scale"})
                  .m_lExitCode,
              2);
    EXPECT_EQ(RunCommand({(bin / "make_sample_library").string(), "--diskset"}).m_lExitCode, 2);
    EXPECT_FALSE(fs::exists(work / "bad"));

    // "--help" to either name, in either mode, prints the usage and writes nothing, not even a
    // folder of that name in the current folder; another option is no folder's name either.
    const std::vector<std::vector<std::string>> helps = {
        {"make_diskset", "--help"},
        {"make_diskset", "out", "-h"},
        {"make_sample_library", "--help"},
        {"make_sample_library", "--diskset", "--help"}};
    for (const std::vector<std::string>& arguments : helps) {
        SCOPED_TRACE(arguments[1]);
        std::string command =
            "cd '" + work.string() + "' && exec '" + (bin / arguments[0]).string();
        for (std::size_t lAt = 1; lAt < arguments.size(); ++lAt) {
            command += "' '" + arguments[lAt];
        }
        const CommandResult help = RunCommand({"/bin/sh", "-c", command + "'"});
        EXPECT_EQ(help.m_lExitCode, 0) << help.m_Output;
        EXPECT_EQ(help.m_Output.find("usage: make_sample_library <folder> [--fresh]\n"), 0u)
            << help.m_Output;
        EXPECT_EQ(help.m_Output.find("unknown"), std::string::npos) << help.m_Output;
    }
    const CommandResult option =
        RunCommand({"/bin/sh", "-c",
                    "cd '" + work.string() + "' && exec '" +
                        (bin / "make_sample_library").string() + "' --frseh"});
    EXPECT_EQ(option.m_lExitCode, 2) << option.m_Output;
    EXPECT_NE(option.m_Output.find("make_sample_library: unknown argument \"--frseh\""),
              std::string::npos)
        << option.m_Output;
    EXPECT_TRUE(fs::is_empty(work));

    // The prefix stands in for the machine: only the drive map and the table layer's lock
    // files may appear there; nothing else changes outside the output folder.
    const fs::path prefix = m_Prefix.Path();
    const CommandResult link = RunCommand({(bin / "make_diskset").string(), (work / "out").string(),
                                           "--books", "2", "--preinstalled"});
    ASSERT_EQ(link.m_lExitCode, 0) << link.m_Output;
    EXPECT_NE(link.m_Output.find("sample disk set: "), std::string::npos) << link.m_Output;
    // Two books make two disks, and each disk says so: no empty third disk.
    EXPECT_FALSE(fs::exists(work / "out" / "disk3"));
    for (const char* pDisk : {"disk1", "disk2"}) {
        EXPECT_EQ(Ini(work / "out" / pDisk / "Setup" / "Product.ini", "No_of_disks "), "2")
            << pDisk;
    }
    const CommandResult mode =
        RunCommand({(bin / "make_sample_library").string(), "--diskset", (work / "again").string(),
                    "--books", "2", "--preinstalled"});
    ASSERT_EQ(mode.m_lExitCode, 0) << mode.m_Output;
    EXPECT_TRUE(Tree(work / "out") == Tree(work / "again"));

    std::set<std::string> outside;
    for (const auto& entry : fs::directory_iterator(work)) {
        outside.insert(entry.path().filename().string());
    }
    EXPECT_EQ(outside, (std::set<std::string>{"out", "again"}));
    for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
        const std::string top = entry.path().lexically_relative(prefix).begin()->string();
        EXPECT_TRUE(top == "drives" || top == "drive_c" || top == "run" || top == "xdg-data" ||
                    top == "xdg-cache")
            << entry.path();
        if (top == "drive_c") {
            EXPECT_TRUE(entry.is_directory()) << entry.path();
        }
    }
}

}  // namespace
