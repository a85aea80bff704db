// The book adder on the sample disk set: preparing and identifying a disk's book, the full
// and compact copies and their staged commit, the names from the disk checked before any file
// is touched, the unpacked library entry's clean-up, the book's tools and data folders, and a
// book folder registered in place. The adder driven through a whole install action (cancels,
// failures, a killed process, reinstalls, the compact forms, archives) is tested through the
// install engine (engines/KreInstallEngine_test.cpp).
#include "library/KrdBookAdder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "datamodel/KrdLibraryKind.h"
#include "foundation/files/KruFileUtils.h"
#include "library/DiskSetBookTestSupport.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "library/KrdOpenTable.h"
#include "platform/fs/File.h"
#include "storage/KrdTable.h"

namespace {

namespace fs = std::filesystem;
using namespace quillora::testing;

// The book adder's tests open the set's library themselves.
class BookAdderTest : public DiskSetBookTest {
protected:
    void OpenLibrary(bool in_bLoadBooks = true) override {
        CloseLibrary();
        m_pOwnedLibrary = OpenSetLibrary(in_bLoadBooks);
        m_pLibrary = m_pOwnedLibrary.get();
        ASSERT_NE(m_pLibrary, nullptr);
    }
    void CloseLibrary() override {
        m_pLibrary = nullptr;
        m_pOwnedLibrary.reset();
    }

    std::unique_ptr<KrdLibrary> m_pOwnedLibrary;
};

// The three copies by what they leave out, on a source with a "database" folder and
// view-data files at the top and in a sub-folder.
TEST_F(BookAdderTest, EachCopyLeavesOutItsParts) {
    UseSet("fresh", 2);
    WriteFile(DiskBook(kNewIsbn) / "database" / "a.txt", "not a data folder, but named so");
    WriteFile(DiskBook(kNewIsbn) / "Data0002" / "b.htm", "a data folder in another case");
    WriteFile(DiskBook(kNewIsbn) / "ExternalFiles" / "viewdata.txt", "kept in a sub-folder");
    const TreeMap all = ExpectedFullCopy(kNewIsbn);
    auto without = [&](const std::vector<std::string>& in_Prefixes) {
        TreeMap files;
        for (const auto& [name, bytes] : all) {
            const std::string top = fs::path(name).begin()->string();
            const bool bLeftOut = std::any_of(
                in_Prefixes.begin(), in_Prefixes.end(), [&](const std::string& in_Prefix) {
                    std::string lower = top;
                    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
                    return lower.rfind(in_Prefix, 0) == 0;
                });
            if (!bLeftOut) {
                files[name] = bytes;
            }
        }
        return files;
    };
    ASSERT_TRUE(all.count("viewdata.dbf"));

    struct Case {
        const char* m_pName;
        bool m_bCompact;
        bool m_bCopyData;
        TreeMap m_Expected;
    };
    const Case cases[] = {
        {"full", false, true, all},
        {"full without data", false, false, without({"data"})},
        {"compact", true, false, without({"data", "viewdata"})},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pName);
        {
            KrdBookAdder adder(m_pLibrary);
            adder.SetArchive(false);
            const wstring source = DiskSource(kNewIsbn);
            ASSERT_TRUE(adder.Begin(&source));
            EXPECT_FALSE(adder.FindBookInLibrary(1));
            std::int32_t lCounter = 0;
            ASSERT_TRUE(test.m_bCompact ? adder.CopyCompactBook(1000, &lCounter)
                                        : adder.CopyBookFolder(test.m_bCopyData, 1000, &lCounter));
            // Until the commit the book folder is untouched and the staged copy is the
            // adder's book folder.
            EXPECT_TRUE(adder.IsStaged());
            wstring folder;
            ASSERT_TRUE(adder.GetBookFolder(folder));
            EXPECT_EQ(folder, WinPath(Books()) + u"\\" + WidenText(kNewIsbn) + u".adding\\");
            wstring fonts;
            EXPECT_TRUE(adder.GetStagedBookKindPath(fonts, KrdLibraryKind::kBookFontsFolder, true));
            EXPECT_EQ(fonts, folder + u"Fonts");
            ASSERT_TRUE(adder.CommitBookFolder());
            ASSERT_TRUE(adder.GetBookFolder(folder));
            EXPECT_EQ(folder, WinPath(Book(kNewIsbn)) + u"\\");
        }
        EXPECT_SAME_TREE(Tree(Book(kNewIsbn)), test.m_Expected);
        ExpectNoLeftovers();
    }
}

// ---- preparation and identification

TEST_F(BookAdderTest, BeginWithoutASourceOpensOnlyTheSizesTable) {
    UseSet("fresh", 2);
    fs::remove_all(Books());  // a new library has no Books folder yet
    KrdBookAdder adder(m_pLibrary);
    EXPECT_TRUE(adder.Begin(nullptr));
    EXPECT_EQ(adder.GetLibraryTable(), nullptr);
    EXPECT_EQ(adder.GetEntryTable(), nullptr);
    EXPECT_NE(adder.GetSizesTable(), nullptr);
    EXPECT_TRUE(fs::exists(Books() / "QXBsizes.dbf"));
    EXPECT_FALSE(adder.FindBookInLibrary(1));
    // Without a book folder there is no folder to copy into: the Books folder is safe.
    wstring folder;
    EXPECT_FALSE(adder.GetBookFolder(folder));
    EXPECT_FALSE(adder.CopyBookFolder(true, 0, nullptr));
    EXPECT_TRUE(fs::exists(Books() / "QXBsizes.dbf"));
}

TEST_F(BookAdderTest, CloseTablesClosesWhatBeginOpened) {
    UseSet("fresh", 2);
    KrdBookAdder adder(m_pLibrary);
    adder.SetArchive(false);
    const wstring source = DiskSource(kNewIsbn);
    ASSERT_TRUE(adder.Begin(&source));
    EXPECT_NE(adder.GetLibraryTable(), nullptr);
    EXPECT_NE(adder.GetEntryTable(), nullptr);
    adder.ReadTemplateName(nullptr);
    EXPECT_EQ(adder.GetTemplateName(), u"Herbal");
    adder.CloseTables();
    EXPECT_EQ(adder.GetLibraryTable(), nullptr);
    EXPECT_EQ(adder.GetEntryTable(), nullptr);
    EXPECT_EQ(adder.GetSizesTable(), nullptr);
    EXPECT_FALSE(adder.FindBookInLibrary(1));
}

// An ISBN or set name from the disk that is not one plain name is refused before any file is
// touched; an empty ISBN finds nothing; an empty library reads the ISBN but seeks nothing.
TEST_F(BookAdderTest, TheDisksNamesAreCheckedBeforeAnyFileIsTouched) {
    UseSet("fresh", 2);
    const fs::path disk = DiskData() / "Books" / "odd";
    fs::copy(DiskBook(kNewIsbn), disk, fs::copy_options::recursive);
    fs::create_directories(Books());
    struct Case {
        const char* m_pIsbn;
        const char* m_pSet;
        bool m_bIsbnTaken;
        bool m_bSetTaken;
    };
    const Case cases[] = {
        {"..", "Herbal", false, true},
        {"..\\Books", "Herbal", false, true},
        {"a\\b", "Herbal", false, true},
        {"C:\\x", "Herbal", false, true},
        {"", "Herbal", false, true},
        {"0-00-000009-X", "..", true, false},
        {"0-00-000009-X", "a\\b", true, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pIsbn + std::string(" / ") + test.m_pSet);
        {
            std::unique_ptr<KrdTable> pEntry = OpenExistingTable(1, WinPath(disk / "libentry"));
            ASSERT_NE(pEntry, nullptr);
            ASSERT_EQ(pEntry->Top(nullptr), 0);
            ASSERT_EQ(pEntry->AssignString("ISBN", WidenText(test.m_pIsbn)), 0);
            ASSERT_EQ(pEntry->AssignString("TEMPNAME", WidenText(test.m_pSet)), 0);
            ASSERT_EQ(pEntry->Flush(), 0);
        }
        krd::testing::EndThreadTables();
        const std::set<std::string> sizes = {"QXBsizes.dbf", "QXBsizes.cdx"};
        const TreeMap before = Tree(Product(), sizes);
        KrdBookAdder adder(m_pLibrary);
        adder.SetArchive(false);
        const wstring source = WinPath(disk) + u"\\";
        ASSERT_TRUE(adder.Begin(&source));
        adder.SetBook(u"unchanged", 0);
        EXPECT_FALSE(adder.FindBookInLibrary(1));
        EXPECT_EQ(adder.GetBookFolderName(),
                  test.m_bIsbnTaken ? WidenText(test.m_pIsbn) : wstring(u"unchanged"));
        adder.ReadTemplateName(nullptr);
        EXPECT_EQ(adder.GetTemplateName(), test.m_bSetTaken ? WidenText(test.m_pSet) : wstring());
        if (!test.m_bIsbnTaken) {
            adder.SetBook(wstring(), 0);
            EXPECT_FALSE(adder.CopyBookFolder(true, 0, nullptr));
        }
        EXPECT_SAME_TREE(Tree(Product(), sizes), before);
    }
}

TEST_F(BookAdderTest, TheUnpackedEntryGoesWithTheAdderEvenAfterAFailedBegin) {
    UseSet("fresh", 2);
    WriteFile(User() / "libentry.dbf", "left from before");
    {
        KrdBookAdder adder(m_pLibrary);
        adder.SetArchive(false);
        const wstring source = WinPath(TempPath("no book")) + u"\\";
        EXPECT_FALSE(adder.Begin(&source));
    }
    EXPECT_FALSE(fs::exists(User() / "libentry.dbf"));
    {
        KrdBookAdder adder(m_pLibrary);
        adder.SetInPlace(true);
        adder.SetBook(WidenText(kNewIsbn), 0);
        // In place the entry is read from the book folder, which is not there.
        EXPECT_FALSE(adder.Begin(nullptr));
        EXPECT_EQ(adder.NotifyStep(1, 2, 3, 4), 1);
        std::vector<std::int32_t> values;
        adder.SetProgress(
            [&](std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e) {
                values = {a, b, c, d, e};
                return false;
            });
        EXPECT_EQ(adder.NotifyStep(1, 2, 3, 4), 0);
        EXPECT_EQ(values, (std::vector<std::int32_t>{1, 2, 3, 4, 0}));
    }
}

// A step that fails says why beside its false answer: the file or table layer's cause with
// the path at fault, or what could not be done; the clean-up after it (the staging folder
// discarded) leaves that cause as it is. The library's files are as before, and the book has no
// row.
TEST_F(BookAdderTest, AFailingStepSaysWhyInItsLastStatus) {
    UseSet("fresh", 2);
    fs::create_directories(Books());
    const wstring source = DiskSource(kNewIsbn);
    const fs::path aside = TempPath("aside");
    struct Case {
        const char* m_pName;
        std::function<bool(KrdBookAdder&)> m_Step;  // after Begin and FindBookInLibrary
        std::optional<plat::ErrorCode> m_Code;      // none: the table layer's code of a write
        std::string m_Part;                         // a part of the message
        bool m_bTablesKept;                         // the library's tables as before, byte for byte
    };
    const Case cases[] = {
        {"a disk book that went away",
         [&](KrdBookAdder& io_Adder) {
             fs::rename(DiskBook(kNewIsbn), aside);
             const bool bCopied = io_Adder.CopyBookFolder(true, 0, nullptr);
             fs::rename(aside, DiskBook(kNewIsbn));
             return bCopied;
         },
         plat::ErrorCode::PathNotFound, kNewIsbn, true},
        {"a disk that runs full during the copy",
         [](KrdBookAdder& io_Adder) {
             plat::fs::File::FailWritesAfterForTesting(0);
             const bool bCopied = io_Adder.CopyBookFolder(true, 0, nullptr);
             plat::fs::File::FailWritesAfterForTesting(-1);
             return bCopied;
         },
         plat::ErrorCode::DiskFull, kNewIsbn + ".adding", true},
        {"a commit with nothing staged",
         [](KrdBookAdder& io_Adder) { return io_Adder.CommitBookFolder(); }, plat::ErrorCode::Io,
         kNewIsbn, true},
        {"a book path the library record would cut",
         [](KrdBookAdder& io_Adder) {
             io_Adder.SetBook(wstring(KrdBookOperator::kBookPathWidth + 1, u'b'), 0);
             return io_Adder.Register(false, false, true);
         },
         plat::ErrorCode::TooLong, std::string(KrdBookOperator::kBookPathWidth + 1, 'b'), true},
        {"a disk that runs full when the record is written",
         [](KrdBookAdder& io_Adder) {
             plat::fs::File::FailWritesAfterForTesting(0);
             const bool bRegistered = io_Adder.Register(false, false, true);
             plat::fs::File::FailWritesAfterForTesting(-1);
             return bRegistered;
         },
         std::nullopt, "library.dbf: No space left on device", false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pName);
        const TreeMap before = LibraryFiles();
        {
            KrdBookAdder adder(m_pLibrary);
            adder.SetArchive(false);
            ASSERT_TRUE(adder.Begin(&source));
            EXPECT_FALSE(adder.FindBookInLibrary(1));
            EXPECT_TRUE(adder.GetLastStatus().IsOk()) << adder.GetLastStatus().Message();
            EXPECT_FALSE(test.m_Step(adder));
            const plat::Status cause = adder.GetLastStatus();
            EXPECT_FALSE(cause.IsOk());
            if (test.m_Code) {
                EXPECT_EQ(cause.Code(), *test.m_Code) << cause.Message();
            }
            EXPECT_NE(cause.Message().find(test.m_Part), std::string::npos) << cause.Message();
            adder.DiscardBookFolder();
            EXPECT_EQ(adder.GetLastStatus().Message(), cause.Message());
        }
        if (test.m_bTablesKept) {
            EXPECT_SAME_TREE(LibraryFiles(), before);
        }
        KrdBookAdder again(m_pLibrary);
        again.SetArchive(false);
        ASSERT_TRUE(again.Begin(&source));
        EXPECT_FALSE(again.FindBookInLibrary(1));
        EXPECT_FALSE(fs::exists(Book(kNewIsbn)));
    }

    // A Begin whose source holds no library entry says where it was looked for.
    KrdBookAdder adder(m_pLibrary);
    adder.SetArchive(false);
    const wstring empty = WinPath(TempPath("no book")) + u"\\";
    fs::create_directories(TempPath("no book"));
    EXPECT_FALSE(adder.Begin(&empty));
    EXPECT_EQ(adder.GetLastStatus().Code(), plat::ErrorCode::NotFound)
        << adder.GetLastStatus().Message();
    EXPECT_NE(adder.GetLastStatus().Message().find("no book\\libentry"), std::string::npos)
        << adder.GetLastStatus().Message();
}

TEST_F(BookAdderTest, AnInstalledBookIsPreparedInPlace) {
    UseSet("installed", 1);
    KrdBookAdder adder(m_pLibrary);
    adder.SetInPlace(true);
    adder.SetBook(WidenText(kFirstIsbn), 1);
    ASSERT_TRUE(adder.Begin(nullptr));
    EXPECT_EQ(adder.GetSizesTable(), nullptr);
    EXPECT_TRUE(adder.FindBookInLibrary(2));
    EXPECT_EQ(adder.GetIsbn(), WidenText(kFirstIsbn));
    EXPECT_EQ(adder.GetBookPath(), WidenText(kFirstIsbn));
    wstring name;
    adder.GetSourceBookName(name, wstring());
    EXPECT_FALSE(name.empty());
}

// ---- the book's parts

TEST_F(BookAdderTest, TheBooksToolsMoveIntoTheProgramAndTheDataFoldersAreMeasured) {
    UseSet("installed", 1);
    KrdBookAdder adder(m_pLibrary);
    adder.SetBook(WidenText(kFirstIsbn), 1);
    EXPECT_FALSE(adder.MoveBookTools());  // the book has no tools
    WriteFile(Book(kFirstIsbn) / "tools" / "sub" / "tool.txt", "a tool");
    m_pLibrary->ClearPathCache();
    EXPECT_TRUE(adder.MoveBookTools());
    EXPECT_EQ(ReadFileBytes(Product() / "tools" / "sub" / "tool.txt"), "a tool");
    EXPECT_FALSE(fs::exists(Book(kFirstIsbn) / "tools"));

    std::uint64_t lExpected = 0;
    for (int n = 1;; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "data%04X", n);
        if (!fs::exists(Book(kFirstIsbn) / name)) {
            break;
        }
        for (const auto& entry : fs::recursive_directory_iterator(Book(kFirstIsbn) / name)) {
            lExpected += entry.is_regular_file() ? entry.file_size() : 0;
        }
    }
    EXPECT_GT(lExpected, 0u);
    EXPECT_EQ(adder.GetDataFoldersSize(), lExpected);

    std::string path;
    ASSERT_TRUE(adder.GetBooksFolderPathA(path, "\\Atlas.qxb"));
    EXPECT_EQ(path, quillora::testing::NarrowWinPath(Books()) + "\\Atlas.qxb");
}

// A book folder already in place is registered under the next ID, on no shelf; with an ISBN
// the loaded book's record is handed out with the folder as its BOOKPATH.
TEST_F(BookAdderTest, ABookFolderInPlaceIsRegistered) {
    UseSet("fresh", 2);
    m_pLibrary->LoadBooks();
    const std::size_t lRowsBefore = LibraryRows().size();
    const fs::path other = OtherDiskBook();
    const std::string otherIsbn = other.filename().string();
    fs::create_directories(Books());
    fs::copy(other, Book(otherIsbn), fs::copy_options::recursive);
    m_pLibrary->ClearPathCache();
    KrdBookDO* pRecord = m_pLibrary->RegisterBookFolder(WidenText(otherIsbn), 0, nullptr);
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->GetISBN(), WidenText(otherIsbn));
    EXPECT_EQ(pRecord->GetBookPath(), WidenText(otherIsbn));
    const std::vector<std::string> rows = LibraryRows();
    ASSERT_EQ(rows.size(), lRowsBefore + 1);
    EXPECT_NE(rows.back().find("BOOKPATH=" + Hex(otherIsbn) + " "), std::string::npos);
    EXPECT_EQ(m_pLibrary->GetBookDO(WidenText(otherIsbn)), pRecord);

    // By ISBN: the same record, its folder (in memory) the one given.
    const wstring isbn = WidenText(otherIsbn);
    EXPECT_EQ(m_pLibrary->RegisterBookFolder(u"Moved", 0, &isbn), pRecord);
    EXPECT_EQ(pRecord->GetBookPath(), u"Moved");
    const wstring unknown = u"9-99-999999-9";
    EXPECT_EQ(m_pLibrary->RegisterBookFolder(u"Moved", 0, &unknown), nullptr);
    EXPECT_EQ(LibraryRows().size(), lRowsBefore + 1);
}

}  // namespace
