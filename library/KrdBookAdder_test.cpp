// The book adder on the sample disk set: preparing and identifying a disk's book, the full
// and compact copies, completing and compacting an installed book, expanding an archive, and
// the staged replacement of the book folder: a cancel, an unreadable source entry and a
// process killed in the middle of a copy leave the library's files as they were, and a
// reinstall keeps the user's notes.
#include "library/KrdBookAdder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "attributes/KrdBookAttribs.h"
#include "datamodel/KrdBookShelfDO.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdSeqListDS.h"
#include "foundation/config/ConfigTestSupport.h"
#include "foundation/files/FilesTestSupport.h"
#include "foundation/files/KruFileUtils.h"
#include "installer/KrdSwapDO.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "library/KrdLibraryKind.h"
#include "library/KrdOpenTable.h"
#include "platform/module/Library.h"
#include "storage/KrdTable.h"
#include "storage/TableTestSupport.h"
#include "storage/compress/KrdCompress.h"
#include "tools/make_sample_library/SampleDiskSet.h"
#include "tools/testsupport/BookInstallDriver.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::BookInstallDriver;
using quillora::testing::CommandResult;
using quillora::testing::ReadFileBytes;
using quillora::testing::RunCommand;
using quillora::testing::WinPath;
using quillora::testing::WriteFileBytes;

// The fresh set's new book (on disk 2, template set "Herbal"), and the installed set's book
// that the library holds in full, and one it holds in compact form.
const std::string kNewIsbn = "0-00-100002-0";
const std::string kFullIsbn = "0-00-100002-0";
const std::string kCompactIsbn = "0-00-100004-7";
// The installed set's book on disk 1 that the library holds in full.
const std::string kFirstIsbn = "0-00-100001-2";
// The book that the installed set's library does not hold (disk 1).
const std::string kMissingIsbn = "0-00-100007-1";

// Every file and folder below a folder: its path relative to it, and its bytes ("<folder>"
// for a folder).
using TreeMap = std::map<std::string, std::string>;

TreeMap Tree(const fs::path& in_Folder, const std::set<std::string>& in_Skip = {}) {
    TreeMap files;
    if (!fs::exists(in_Folder)) {
        return files;
    }
    for (const auto& entry : fs::recursive_directory_iterator(in_Folder)) {
        const fs::path relative = entry.path().lexically_relative(in_Folder);
        if (std::any_of(relative.begin(), relative.end(), [&](const fs::path& in_Part) {
                return in_Skip.count(in_Part.string()) != 0;
            })) {
            continue;
        }
        const std::string name = relative.string();
        files[name] = entry.is_directory() ? "<folder>" : ReadFileBytes(entry.path());
    }
    return files;
}

// The names in which two trees differ: missing, extra, or with other bytes.
std::string TreeDifference(const TreeMap& in_Actual, const TreeMap& in_Expected) {
    std::string text;
    for (const auto& [name, bytes] : in_Expected) {
        auto found = in_Actual.find(name);
        if (found == in_Actual.end()) {
            text += " missing " + name + ";";
        } else if (found->second != bytes) {
            text += " changed " + name + ";";
        }
    }
    for (const auto& [name, bytes] : in_Actual) {
        if (in_Expected.count(name) == 0) {
            text += " extra " + name + ";";
        }
    }
    return text;
}

#define EXPECT_SAME_TREE(actual, expected) EXPECT_EQ(TreeDifference(actual, expected), "")

std::set<std::string> TopLevel(const fs::path& in_Folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(in_Folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The sample disk sets, written once for the suite: a fresh library with three books on
// the disks, and a library that holds the first six of seven books already.
class SuiteDiskSets {
public:
    static void Write() {
        // The compression libraries stay loaded for the whole program, as they do in the
        // installer: their file layer keeps caches for the life of the process, which would
        // read as leaks once a library is unloaded.
        static plat::module::Library* s_pKeptLibraries[2] = {};
        const char* const names[2] = {"DaRuvor.dll", "DaRuvor2.dll"};
        for (int i = 0; i < 2 && s_pKeptLibraries[i] == nullptr; ++i) {
            plat::Result<plat::module::Library> library = plat::module::Library::Load(names[i]);
            ASSERT_TRUE(library) << library.Message();
            s_pKeptLibraries[i] = new plat::module::Library(std::move(library).Value());
        }
        s_pPrefix = new quillora::testing::ScopedPrefix();
        s_pFolder = new quillora::testing::TempFolder();
        SampleLibraryCounts counts;
        std::string error;
        SampleDiskSetOptions fresh;
        fresh.m_lBooks = 3;
        ASSERT_TRUE(MakeSampleDiskSet((s_pFolder->Path() / "fresh").string(), fresh, counts, error))
            << error;
        SampleDiskSetOptions installed;
        installed.m_lBooks = 7;
        installed.m_bPreinstalled = true;
        ASSERT_TRUE(
            MakeSampleDiskSet((s_pFolder->Path() / "installed").string(), installed, counts, error))
            << error;
    }
    static void Free() {
        delete s_pFolder;
        s_pFolder = nullptr;
        delete s_pPrefix;
        s_pPrefix = nullptr;
    }
    static fs::path Path(const std::string& in_Name) { return s_pFolder->Path() / in_Name; }

private:
    static inline quillora::testing::ScopedPrefix* s_pPrefix = nullptr;
    static inline quillora::testing::TempFolder* s_pFolder = nullptr;
};

class BookAdderTest : public quillora::testing::ConfigTest {
protected:
    static void SetUpTestSuite() { SuiteDiskSets::Write(); }
    static void TearDownTestSuite() { SuiteDiskSets::Free(); }

    void TearDown() override {
        m_pLibrary.reset();
        krd::testing::EndThreadTables();
        ConfigTest::TearDown();
    }

    // Copies the suite's set into the test's folder and opens its library as the install
    // engine does, with the disk's "Data" folder as the secondary data folder.
    void UseSet(const std::string& in_Set, int in_lDisk) {
        m_Root = TempPath("set");
        fs::copy(SuiteDiskSets::Path(in_Set), m_Root, fs::copy_options::recursive);
        m_lDisk = in_lDisk;
        fs::create_directories(User());
        OpenLibrary();
    }

    // As the install engine opens it: mode 4, then the books loaded.
    void OpenLibrary(bool in_bLoadBooks = true) {
        m_pLibrary.reset();
        krd::testing::EndThreadTables();
        SetAppFolderFromPath(WinPath(Product() / "ShelfLoader.exe"));
        m_pLibrary = std::make_unique<KrdLibrary>();
        const wstring secondary = WinPath(DiskData()) + u"\\";
        ASSERT_TRUE(m_pLibrary->Open(WinPath(Product()), WinPath(User()), 4, nullptr, &secondary));
        if (in_bLoadBooks) {
            ASSERT_TRUE(m_pLibrary->LoadBooks());
        }
    }

    fs::path Product() const { return m_Root / "product"; }
    fs::path User() const { return m_Root / "user"; }
    fs::path DiskData() const { return m_Root / ("disk" + std::to_string(m_lDisk)) / "Data"; }
    fs::path DiskBook(const std::string& in_Isbn) const { return DiskData() / "Books" / in_Isbn; }
    fs::path Books() const { return Product() / "Data" / "Books"; }
    fs::path Book(const std::string& in_Isbn) const { return Books() / in_Isbn; }
    wstring DiskSource(const std::string& in_Isbn) const {
        return WinPath(DiskBook(in_Isbn)) + u"\\";
    }

    // The swap record of the book (disk 1 holds the set's swap table) with the action.
    KrdSwapDO Record(const std::string& in_Isbn, int in_lAction) const {
        KrdSeqListDS list(0);
        const fs::path table = m_Root / "disk1" / "Data" / "swap";
        EXPECT_TRUE(list.Open(WinPath(table), 1, 0, KrdDOType::kSwap, true));
        for (auto pObject = list.First(); pObject; pObject = list.Next(pObject.get())) {
            auto* pRecord = dynamic_cast<KrdSwapDO*>(pObject.get());
            if (pRecord != nullptr && pRecord->GetISBN() == WidenText(in_Isbn)) {
                KrdSwapDO record = *pRecord;
                record.SetAction(in_lAction);
                return record;
            }
        }
        ADD_FAILURE() << "no swap record of " << in_Isbn;
        return KrdSwapDO();
    }

    // Everything under P and U, but the sizes table that Begin may create.
    TreeMap LibraryFiles() const {
        TreeMap files = Tree(Product(), {"QXBsizes.dbf", "QXBsizes.cdx"});
        for (auto& [name, bytes] : Tree(User())) {
            files["user/" + name] = bytes;
        }
        return files;
    }

    // What a full copy of the disk's book gives: every entry but the Macintosh folders.
    TreeMap ExpectedFullCopy(const std::string& in_Isbn) const {
        return Tree(DiskBook(in_Isbn), {"MAC QUERY", "MAC FONTS", "MAC TEMPLATE"});
    }

    // What an install (action 2) leaves of the disk's book, and the installed book, both
    // without the entries the later steps move or rewrite: the fonts and the template set go
    // to the library, and the attribute clean-up of a registered book rewrites its table.
    static inline const std::set<std::string> kMovedOrRewritten = {
        "Fonts", "Herbal", "attributes.dbf", "attributes.fpt", "attributes.cdx"};
    TreeMap ExpectedInstall(const std::string& in_Isbn) const {
        std::set<std::string> skip = kMovedOrRewritten;
        skip.insert({"MAC QUERY", "MAC FONTS", "MAC TEMPLATE"});
        return Tree(DiskBook(in_Isbn), skip);
    }
    TreeMap Installed(const std::string& in_Isbn, std::set<std::string> in_Skip = {}) const {
        in_Skip.insert(kMovedOrRewritten.begin(), kMovedOrRewritten.end());
        return Tree(Book(in_Isbn), in_Skip);
    }

    int Run(const std::string& in_Isbn, int in_lAction,
            const KrdProgressCallback& in_Progress = {}) {
        BookInstallDriver driver(*m_pLibrary);
        driver.SetProgress(in_Progress);
        return driver.Run(Record(in_Isbn, in_lAction));
    }

    // The bytes of the files of a tree.
    static std::int32_t Bytes(const TreeMap& in_Tree) {
        std::int32_t lBytes = 0;
        for (const auto& [name, bytes] : in_Tree) {
            lBytes += bytes == "<folder>" ? 0 : static_cast<std::int32_t>(bytes.size());
        }
        return lBytes;
    }

    // A progress callback that answers false once half of the book's bytes are copied.
    KrdProgressCallback CancelAtHalf(const std::string& in_Isbn,
                                     std::vector<std::int32_t>* io_pCounts) const {
        const std::int32_t lHalf = Bytes(ExpectedFullCopy(in_Isbn)) / 2;
        return [io_pCounts, lHalf](std::int32_t in_lCopied, std::int32_t, std::int32_t,
                                   std::int32_t, std::int32_t) {
            io_pCounts->push_back(in_lCopied);
            return in_lCopied < lHalf;
        };
    }

    // A link in a data folder to the folder itself: a copy that follows it never ends its
    // path, and fails.
    void MakeUnreadableEntry(const std::string& in_Isbn) const {
        fs::create_directory_symlink(".", DiskBook(in_Isbn) / "data0001" / "zz");
    }

    // The user's notes in an installed book: annotation tables and packets.
    void WriteUserNotes(const std::string& in_Isbn) {
        WriteFile(Book(in_Isbn) / "annotation.dbf", "annotations of the user");
        WriteFile(Book(in_Isbn) / "annotation.cdx", "their index");
        WriteFile(Book(in_Isbn) / "anpackets.dbf", "packets of the user");
        WriteFile(Book(in_Isbn) / "AnnotationPackets" / "Trip.qxa", "a packet");
    }

    void ExpectUserNotes(const std::string& in_Isbn) {
        EXPECT_EQ(ReadFileBytes(Book(in_Isbn) / "annotation.dbf"), "annotations of the user");
        EXPECT_EQ(ReadFileBytes(Book(in_Isbn) / "annotation.cdx"), "their index");
        EXPECT_EQ(ReadFileBytes(Book(in_Isbn) / "anpackets.dbf"), "packets of the user");
        EXPECT_EQ(ReadFileBytes(Book(in_Isbn) / "AnnotationPackets" / "Trip.qxa"), "a packet");
    }

    // No staging or aside folder beside any book.
    void ExpectNoLeftovers() const {
        for (const auto& entry : fs::directory_iterator(Books())) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.find(".adding"), std::string::npos) << name;
            EXPECT_EQ(name.find(".replaced"), std::string::npos) << name;
        }
    }

    fs::path m_Root;
    int m_lDisk = 1;
    std::unique_ptr<KrdLibrary> m_pLibrary;
};

// ---- action 2 of a new book

TEST_F(BookAdderTest, AFullInstallOfANewBookCopiesEverythingButTheMacFoldersWritable) {
    UseSet("fresh", 2);
    // The disk's files are read-only, and the book brings fonts.
    WriteFile(DiskBook(kNewIsbn) / "Fonts" / "Book.ttf", "a font");
    quillora::testing::MakeReadOnly(DiskBook(kNewIsbn) / "Fonts" / "Book.ttf");
    quillora::testing::MakeReadOnly(DiskBook(kNewIsbn) / "data0001" / "00000002.htm");
    const TreeMap expected = ExpectedFullCopy(kNewIsbn);

    std::vector<std::int32_t> counts;
    std::vector<std::int32_t> totals;
    KrdProgressCallback progress = [&](std::int32_t in_lCopied, std::int32_t in_lTotal,
                                       std::int32_t in_lC, std::int32_t in_lD, std::int32_t in_lE) {
        counts.push_back(in_lCopied);
        totals.push_back(in_lTotal);
        EXPECT_EQ(in_lC | in_lD | in_lE, 0);
        return true;
    };
    const KrdSwapDO record = Record(kNewIsbn, KrdSwapDO::kActionFull);
    BookInstallDriver driver(*m_pLibrary);
    driver.SetProgress(progress);
    ASSERT_EQ(driver.Run(record), 0);

    EXPECT_SAME_TREE(Installed(kNewIsbn), ExpectedInstall(kNewIsbn));
    const std::set<std::string> top = TopLevel(Book(kNewIsbn));
    // The template set went to the library; the fonts folder stays, as "Book.ttf" is no
    // font that could be installed.
    for (const char* pGone : {"MAC QUERY", "MAC FONTS", "MAC TEMPLATE", "Herbal"}) {
        EXPECT_EQ(top.count(pGone), 0u) << pGone;
    }
    EXPECT_EQ(top.count("Fonts"), 1u);
    for (const auto& entry : fs::recursive_directory_iterator(Book(kNewIsbn))) {
        EXPECT_NE(entry.status().permissions() & fs::perms::owner_write, fs::perms::none)
            << entry.path();
    }
    ExpectNoLeftovers();
    // The unpacked library entry has gone with the adder.
    for (const auto& entry : fs::directory_iterator(User())) {
        EXPECT_EQ(entry.path().stem().string().find("libentry"), std::string::npos);
    }
    // The first report is (0, total); the count grows to the bytes copied.
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.front(), 0);
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    const std::int32_t lBytes = Bytes(expected);
    EXPECT_EQ(counts.back(), lBytes);
    EXPECT_EQ(driver.GetCounter(), lBytes);
    EXPECT_TRUE(std::all_of(totals.begin(), totals.end(), [&](std::int32_t in_lTotal) {
        return in_lTotal == static_cast<std::int32_t>(record.GetFullSize());
    }));
}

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
            KrdBookAdder adder(m_pLibrary.get());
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

// ---- failures leave the library as it was

TEST_F(BookAdderTest, ACancelOrAnUnreadableEntryLeavesTheLibraryAsItWas) {
    for (const bool bReinstall : {false, true}) {
        for (const bool bCancel : {true, false}) {
            SCOPED_TRACE(std::string(bReinstall ? "reinstall" : "new book") +
                         (bCancel ? ", cancel" : ", unreadable entry"));
            fs::remove_all(TempPath("set"));
            UseSet(bReinstall ? "installed" : "fresh", 2);
            const std::string isbn = bReinstall ? kFullIsbn : kNewIsbn;
            if (bReinstall) {
                WriteUserNotes(isbn);
            }
            std::vector<std::int32_t> counts;
            KrdProgressCallback progress;
            if (bCancel) {
                progress = CancelAtHalf(isbn, &counts);
            } else {
                MakeUnreadableEntry(isbn);
            }
            // The sizes table that Begin makes in a library without one is not a change.
            {
                KrdBookAdder adder(m_pLibrary.get());
                ASSERT_TRUE(adder.OpenSizesTable());
            }
            const TreeMap before = LibraryFiles();
            EXPECT_EQ(Run(isbn, KrdSwapDO::kActionFull, progress), 3);
            EXPECT_SAME_TREE(LibraryFiles(), before);
            ExpectNoLeftovers();
            if (bCancel) {
                ASSERT_FALSE(counts.empty());
                EXPECT_GE(counts.back(), Bytes(ExpectedFullCopy(isbn)) / 2);
                EXPECT_LT(counts.back(), Bytes(ExpectedFullCopy(isbn)));
            } else {
                fs::remove(DiskBook(isbn) / "data0001" / "zz");
            }
            // The next add succeeds.
            EXPECT_EQ(Run(isbn, KrdSwapDO::kActionFull), 0);
            if (bReinstall) {
                ExpectUserNotes(isbn);
            }
        }
    }
}

TEST_F(BookAdderTest, AReinstallReplacesTheBooksFilesButKeepsTheUsersNotes) {
    UseSet("installed", 2);
    WriteUserNotes(kFullIsbn);
    WriteFile(Book(kFullIsbn) / "stale.txt", "a file the disk no longer has");
    // A library whose books are not loaded has no book object for the record: the run ends,
    // and nothing is copied.
    OpenLibrary(false);
    const TreeMap before = LibraryFiles();
    EXPECT_EQ(Run(kFullIsbn, KrdSwapDO::kActionFull), 5);
    EXPECT_SAME_TREE(LibraryFiles(), before);
    OpenLibrary();
    {
        KrdBookAdder adder(m_pLibrary.get());
        adder.SetArchive(false);
        const wstring source = DiskSource(kFullIsbn);
        ASSERT_TRUE(adder.Begin(&source));
        EXPECT_TRUE(adder.FindBookInLibrary(1));
        EXPECT_NE(adder.GetBookId(), 0u);
    }
    ASSERT_EQ(Run(kFullIsbn, KrdSwapDO::kActionFull), 0);
    EXPECT_FALSE(fs::exists(Book(kFullIsbn) / "stale.txt"));
    ExpectUserNotes(kFullIsbn);
    TreeMap files = Installed(kFullIsbn);
    for (const auto& [name, bytes] : ExpectedInstall(kFullIsbn)) {
        EXPECT_TRUE(files[name] == bytes) << name;
    }
    ExpectNoLeftovers();
}

TEST_F(BookAdderTest, AProcessKilledInTheCopyLeavesTheOldBookAndTheNextAddClearsUp) {
    for (const bool bReinstall : {false, true}) {
        SCOPED_TRACE(bReinstall ? "reinstall" : "new book");
        fs::remove_all(TempPath("set"));
        UseSet(bReinstall ? "installed" : "fresh", 2);
        const std::string isbn = bReinstall ? kFullIsbn : kNewIsbn;
        if (bReinstall) {
            WriteUserNotes(isbn);
        }
        {
            KrdBookAdder adder(m_pLibrary.get());
            ASSERT_TRUE(adder.OpenSizesTable());
        }
        m_pLibrary.reset();
        krd::testing::EndThreadTables();
        const TreeMap books = Tree(Books(), {"QXBsizes.dbf", "QXBsizes.cdx"});
        const TreeMap data = Tree(Product() / "Data", {"Books"});

        const CommandResult result = RunCommand(
            {(fs::path(BOOK_COPY_PROBE)).string(), quillora::testing::NarrowWinPath(Product()),
             quillora::testing::NarrowWinPath(User()),
             quillora::testing::NarrowWinPath(DiskData()) + "\\", isbn});
        EXPECT_EQ(result.m_lExitCode, -1) << result.m_Output;
        EXPECT_EQ(result.m_Output, "copying\n");

        // The library's tables and every other book as they were; the staged copy is left.
        EXPECT_SAME_TREE(Tree(Product() / "Data", {"Books"}), data);
        TreeMap after = Tree(Books(), {"QXBsizes.dbf", "QXBsizes.cdx"});
        std::set<std::string> staged;
        for (auto it = after.begin(); it != after.end();) {
            if (it->first.rfind(isbn + ".adding", 0) == 0) {
                staged.insert(it->first);
                it = after.erase(it);
            } else {
                ++it;
            }
        }
        EXPECT_FALSE(staged.empty());
        EXPECT_SAME_TREE(after, books);

        OpenLibrary();
        EXPECT_EQ(Run(isbn, KrdSwapDO::kActionFull), 0);
        ExpectNoLeftovers();
        EXPECT_SAME_TREE(Installed(isbn, {"annotation.dbf", "annotation.cdx", "anpackets.dbf",
                                          "AnnotationPackets", "Trip.qxa"}),
                         ExpectedInstall(isbn));
        if (bReinstall) {
            ExpectUserNotes(isbn);
        }
    }
}

// A process that died between the two renames of a commit left the old folder aside and no
// book folder: the next add puts the old book back before it stages its copy.
TEST_F(BookAdderTest, AnAsideFolderWithoutItsBookIsPutBackByTheNextAdd) {
    UseSet("installed", 2);
    WriteUserNotes(kFullIsbn);
    const TreeMap old = Tree(Book(kFullIsbn));
    ASSERT_TRUE(
        quillora::testing::MovePathForTest(Book(kFullIsbn), Books() / (kFullIsbn + ".replaced")));
    std::vector<std::int32_t> counts;
    EXPECT_EQ(Run(kFullIsbn, KrdSwapDO::kActionFull, CancelAtHalf(kFullIsbn, &counts)), 3);
    EXPECT_SAME_TREE(Tree(Book(kFullIsbn)), old);
    ExpectNoLeftovers();
}

// ---- the compact forms

TEST_F(BookAdderTest, CompactingAndCompletingAnInstalledBook) {
    UseSet("installed", 1);
    const TreeMap full = Tree(Book(kFirstIsbn));
    auto isData = [](const std::string& in_Name) { return in_Name.rfind("data", 0) == 0; };
    auto isViewdata = [](const std::string& in_Name) { return in_Name.rfind("viewdata", 0) == 0; };
    // Action 5 on the book held in full: its data folders and view-data files go.
    ASSERT_EQ(Run(kFirstIsbn, KrdSwapDO::kActionFullToCompact), 0);
    TreeMap compact;
    for (const auto& [name, bytes] : full) {
        if (!isData(name) && !isViewdata(name)) {
            compact[name] = bytes;
        }
    }
    ASSERT_NE(compact.size(), full.size());
    EXPECT_SAME_TREE(Tree(Book(kFirstIsbn)), compact);
    // Again: no view-data file is left, so the step fails.
    EXPECT_EQ(Run(kFirstIsbn, KrdSwapDO::kActionFullToCompact), 3);

    // Action 6 brings the disk's view-data files back (the data folders stay on the disk).
    ASSERT_EQ(Run(kFirstIsbn, KrdSwapDO::kActionCompactToFull), 0);
    TreeMap completed = compact;
    std::size_t lViewdata = 0;
    for (const auto& [name, bytes] : Tree(DiskBook(kFirstIsbn))) {
        if (isViewdata(name)) {
            completed[name] = bytes;
            ++lViewdata;
        }
    }
    EXPECT_GT(lViewdata, 0u);
    EXPECT_SAME_TREE(Tree(Book(kFirstIsbn)), completed);

    // A book the library does not hold cannot be completed.
    EXPECT_EQ(Run(kMissingIsbn, KrdSwapDO::kActionCompactToFull), 5);
}

TEST_F(BookAdderTest, AFailedCompletionLeavesTheBookCompact) {
    UseSet("installed", 1);
    const TreeMap before = Tree(Book(kCompactIsbn));
    ASSERT_EQ(before.count("viewdata.dbf"), 0u);
    fs::create_symlink(TempPath("nowhere"), DiskBook(kCompactIsbn) / "viewdata.zzz");
    EXPECT_EQ(Run(kCompactIsbn, KrdSwapDO::kActionCompactToFull), 3);
    EXPECT_SAME_TREE(Tree(Book(kCompactIsbn)), before);
}

// ---- archives

TEST_F(BookAdderTest, AnArchiveExpandsToTheFilesOfTheFullCopy) {
    UseSet("fresh", 2);
    ASSERT_EQ(Run(kNewIsbn, KrdSwapDO::kActionFull), 0);
    const TreeMap full = Tree(Book(kNewIsbn));
    const fs::path archive = TempPath("book.qxb");
    ASSERT_TRUE(m_pLibrary->GetCompress().PackFile(WinPath(Book(kNewIsbn)), WinPath(archive)));
    fs::remove_all(Book(kNewIsbn));

    {
        KrdBookAdder adder(m_pLibrary.get());
        const wstring source = WinPath(archive);
        // Not fresh on a book that is not there: false, and nothing is made. (The run above
        // registered the book.)
        ASSERT_TRUE(adder.Begin(&source));
        EXPECT_TRUE(adder.FindBookInLibrary(1));
        EXPECT_EQ(adder.GetSourceArchiveSize(), adder.GetSourceArchiveSize());
        EXPECT_FALSE(adder.ExpandArchive(false));
        EXPECT_FALSE(fs::exists(Book(kNewIsbn)));
        ExpectNoLeftovers();
        ASSERT_TRUE(adder.ExpandArchive(true));
        EXPECT_FALSE(fs::exists(Book(kNewIsbn)));
        ASSERT_TRUE(adder.CommitBookFolder());
        wstring name;
        adder.GetSourceBookName(name, source);
        EXPECT_FALSE(name.empty());
    }
    EXPECT_SAME_TREE(Tree(Book(kNewIsbn)), full);

    // Not fresh: the archive's files go over the installed book, whose own files stay.
    WriteFile(Book(kNewIsbn) / "mine.txt", "mine");
    WriteFile(Book(kNewIsbn) / "viewdata.dbf", "changed");
    {
        KrdBookAdder adder(m_pLibrary.get());
        const wstring source = WinPath(archive);
        ASSERT_TRUE(adder.Begin(&source));
        adder.FindBookInLibrary(1);
        ASSERT_TRUE(adder.ExpandArchive(false));
        ASSERT_TRUE(adder.CommitBookFolder());
        EXPECT_TRUE(adder.DeleteSourceArchive());
    }
    TreeMap over = full;
    over["mine.txt"] = "mine";
    EXPECT_SAME_TREE(Tree(Book(kNewIsbn)), over);
    EXPECT_FALSE(fs::exists(archive));
}

// ---- preparation and identification

TEST_F(BookAdderTest, BeginWithoutASourceOpensOnlyTheSizesTable) {
    UseSet("fresh", 2);
    fs::remove_all(Books());  // a new library has no Books folder yet
    KrdBookAdder adder(m_pLibrary.get());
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
    KrdBookAdder adder(m_pLibrary.get());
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
        KrdBookAdder adder(m_pLibrary.get());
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
        KrdBookAdder adder(m_pLibrary.get());
        adder.SetArchive(false);
        const wstring source = WinPath(TempPath("no book")) + u"\\";
        EXPECT_FALSE(adder.Begin(&source));
    }
    EXPECT_FALSE(fs::exists(User() / "libentry.dbf"));
    {
        KrdBookAdder adder(m_pLibrary.get());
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

TEST_F(BookAdderTest, AnInstalledBookIsPreparedInPlace) {
    UseSet("installed", 1);
    KrdBookAdder adder(m_pLibrary.get());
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
    KrdBookAdder adder(m_pLibrary.get());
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

// ---- action 2 of a new book, end to end

// The live rows of the library table as Debian's python3-dbf reads them: one line per row,
// "<field>=<hex of the raw bytes>" for the fields asked, separated by spaces.
constexpr const char* kReadLibraryRows =
    "import codecs, dbf, sys\n"
    "t = dbf.Table(sys.argv[1])\n"
    "t.open(dbf.READ_ONLY)\n"
    "t._meta.decoder = codecs.getdecoder('latin1')\n"
    "for r in t:\n"
    "    if not dbf.is_deleted(r):\n"
    "        print(' '.join('%s=%s' % (f, str(r[f.lower()]).rstrip().encode('latin1').hex())\n"
    "                       for f in sys.argv[2:]))\n"
    "t.close()\n";

std::string Hex(const std::string& in_Text) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : in_Text) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

class BookInstallTest : public BookAdderTest {
protected:
    std::vector<std::string> LibraryRows() const {
        const CommandResult result = RunCommand(
            {"/usr/bin/python3", "-c", kReadLibraryRows,
             (Product() / "Data" / "library.dbf").string(), "ISBN", "ID", "NAME", "TEMPNAME",
             "BOOKPATH", "BOOKTYPE", "TBLTYPE", "BOOKSTAT", "DOTYPE", "NEWSTAT"});
        EXPECT_EQ(result.m_lExitCode, 0) << result.m_Output;
        std::vector<std::string> rows;
        std::size_t lStart = 0;
        for (std::size_t lEnd; (lEnd = result.m_Output.find('\n', lStart)) != std::string::npos;
             lStart = lEnd + 1) {
            rows.push_back(result.m_Output.substr(lStart, lEnd - lStart));
        }
        return rows;
    }

    // A book folder of the set's disks other than the new book's.
    fs::path OtherDiskBook() const {
        for (const auto& disk : fs::directory_iterator(m_Root)) {
            const fs::path books = disk.path() / "Data" / "Books";
            if (disk.path().filename().string().rfind("disk", 0) != 0 || !fs::exists(books)) {
                continue;
            }
            for (const auto& book : fs::directory_iterator(books)) {
                if (book.is_directory() && book.path().filename() != kNewIsbn) {
                    return book.path();
                }
            }
        }
        ADD_FAILURE() << "no other book on the disks";
        return {};
    }

    wstring AttributesPath(const std::string& in_Isbn, int in_lLocation) {
        wstring path;
        m_pLibrary->GetBookKindPath(path, KrdLibraryKind::kAttributesTable, WidenText(in_Isbn),
                                    in_lLocation, true);
        return path;
    }
};

TEST_F(BookInstallTest, ANewBookIsCopiedRegisteredAndShelved) {
    UseSet("fresh", 2);
    {
        // Display attributes that the registration's clean-up mends.
        KrdBookAttribs attributes;
        ASSERT_TRUE(attributes.OpenPath(AttributesPath(kNewIsbn, KrdPathLocation::kSecondaryOnly)));
        ASSERT_TRUE(attributes.SetBodyAttributes(u"bgcolor=\"white\""));
        ASSERT_TRUE(attributes.SetBeforeH1(u"<hr width=100%>"));
    }
    m_pLibrary->LoadBooks();
    const std::vector<std::string> rowsBefore = LibraryRows();
    const std::uint32_t lBooksBefore = static_cast<std::uint32_t>(rowsBefore.size());
    TreeMap expected = ExpectedFullCopy(kNewIsbn);
    std::erase_if(expected, [](const auto& in_Entry) {
        return in_Entry.first.rfind("Fonts", 0) == 0 || in_Entry.first.rfind("Herbal", 0) == 0 ||
               in_Entry.first.rfind("attributes.", 0) == 0;
    });

    ASSERT_EQ(Run(kNewIsbn, KrdSwapDO::kActionFull), 0);

    // The book's files but the fonts and the template set, which went to the library.
    EXPECT_SAME_TREE(Tree(Book(kNewIsbn), {"attributes.dbf", "attributes.fpt", "attributes.cdx"}),
                     expected);
    EXPECT_TRUE(fs::is_directory(Product() / "Data" / "Template" / "Herbal"));
    ExpectNoLeftovers();
    for (const auto& entry : fs::directory_iterator(User())) {
        EXPECT_EQ(entry.path().stem().string().find("libentry"), std::string::npos);
    }

    // One new row: the next ID, the entry's names, the ISBN as BOOKPATH, the fixed bytes;
    // shelved, so no longer new.
    const std::vector<std::string> rows = LibraryRows();
    ASSERT_EQ(rows.size(), lBooksBefore + 1);
    const std::uint32_t lId = lBooksBefore + 1;
    KrdBookDO* pRecord = m_pLibrary->GetBookDO(WidenText(kNewIsbn));
    ASSERT_NE(pRecord, nullptr);
    ASSERT_NE(pRecord->GetBookID(), nullptr);
    EXPECT_EQ(pRecord->GetBookID()->GetValue(), lId);
    const std::string id{'\0', '\0', '\0', static_cast<char>(lId)};
    const std::string row = rows.back();
    EXPECT_NE(row.find("ISBN=" + Hex(kNewIsbn) + " "), std::string::npos) << row;
    EXPECT_NE(row.find("TEMPNAME=" + Hex("Herbal") + " "), std::string::npos) << row;
    EXPECT_NE(row.find("BOOKPATH=" + Hex(kNewIsbn) + " "), std::string::npos) << row;
    EXPECT_NE(row.find("BOOKTYPE=01 TBLTYPE=01 BOOKSTAT=00 DOTYPE=01 NEWSTAT=00"),
              std::string::npos)
        << row;
    EXPECT_EQ(row.find("NAME= "), std::string::npos) << row;

    // The attribute clean-up ran on the installed book.
    {
        KrdBookAttribs attributes;
        ASSERT_TRUE(attributes.OpenPath(AttributesPath(kNewIsbn, KrdPathLocation::kDataOnly)));
        wstring body;
        wstring heading;
        ASSERT_TRUE(attributes.GetBodyAttributes(body));
        ASSERT_TRUE(attributes.GetBeforeH1(heading));
        EXPECT_EQ(body, u"bgcolor=\"white\" TEXT = black");
        EXPECT_EQ(heading.find(u"100%>"), wstring::npos) << NarrowText(heading);
    }

    // The new book takes part in hyper-search.
    std::unique_ptr<std::uint8_t[]> pList;
    std::int32_t lLength = 0;
    ASSERT_TRUE(m_pLibrary->GetUserPreferences().GetHyperSearchBooks(pList, lLength));
    bool bListed = false;
    for (std::int32_t i = 0; i + 4 <= lLength; i += 4) {
        std::uint32_t lValue = 0;
        std::memcpy(&lValue, pList.get() + i, 4);
        bListed = bListed || lValue == lId;
    }
    EXPECT_TRUE(bListed);

    // One bookcase entry, under the shelf the book's record names.
    KrdBookShelfDO* pShelf = pRecord->GetBookShelf();
    ASSERT_NE(pShelf, nullptr);
    wstring shelfName;
    pShelf->GetDisplayName(shelfName, 0);
    std::unique_ptr<KrdTable> pBookcase =
        OpenExistingTable(1, WinPath(Product() / "Data" / "bookcase"));
    ASSERT_NE(pBookcase, nullptr);
    std::vector<std::uint32_t> parents;
    std::map<std::uint32_t, wstring> names;
    for (pBookcase->Top(nullptr); !pBookcase->IsEof(); pBookcase->Skip(nullptr, 1)) {
        std::uint32_t lBook = 0;
        std::uint32_t lNode = 0;
        std::uint32_t lParent = 0;
        wstring name;
        pBookcase->GetUInt32("BOOKID", lBook);
        pBookcase->GetUInt32("ID", lNode);
        pBookcase->GetUInt32("PARENTID", lParent);
        pBookcase->GetString("NAME", name);
        names[lNode] = name;
        if (lBook == lId) {
            parents.push_back(lParent);
        }
    }
    ASSERT_EQ(parents.size(), 1u);
    EXPECT_EQ(names[parents.front()], shelfName);
}

// The archives of both Books folders whose size is the recorded one and whose book the
// library does not hold; a corrupt archive makes the listing fail whole.
TEST_F(BookInstallTest, UninstalledArchivesAreListedFromBothBooksFolders) {
    UseSet("fresh", 2);
    m_pLibrary->LoadBooks();
    ASSERT_EQ(Run(kNewIsbn, KrdSwapDO::kActionFull), 0);
    const fs::path diskBooks = DiskData() / "Books";
    auto pack = [&](const fs::path& in_Folder, const fs::path& in_Archive, std::int32_t in_lDelta) {
        ASSERT_TRUE(m_pLibrary->GetCompress().PackFile(WinPath(in_Folder), WinPath(in_Archive)));
        KrdBookAdder adder(m_pLibrary.get());
        ASSERT_TRUE(adder.Begin(nullptr));
        ASSERT_TRUE(adder.WriteSizesRecord(
            WidenText(in_Archive.stem().string()),
            static_cast<std::uint32_t>(fs::file_size(in_Archive)) + in_lDelta, 1));
    };
    const fs::path other = OtherDiskBook();
    pack(Book(kNewIsbn), Books() / "Installed.qxb", 0);
    pack(other, Books() / "Complete.qxb", 0);
    pack(other, Books() / "Short.qxb", 1);
    pack(other, diskBooks / "Second.qxb", 0);
    pack(other, Books() / "NotRecorded.qxb", 0);
    {
        KrdBookAdder adder(m_pLibrary.get());
        ASSERT_TRUE(adder.Begin(nullptr));
        adder.SetSource(WinPath(Books() / "NotRecorded.qxb"));
        ASSERT_TRUE(adder.DeleteSizesRecord());
    }
    std::vector<wstring> paths;
    std::vector<wstring> names;
    ASSERT_TRUE(m_pLibrary->ListUninstalledArchives(paths, names));
    EXPECT_EQ(paths, (std::vector<wstring>{WinPath(Books() / "Complete.qxb"),
                                           WinPath(diskBooks / "Second.qxb")}));
    ASSERT_EQ(names.size(), 2u);
    EXPECT_FALSE(names[0].empty());
    EXPECT_EQ(names[0], names[1]);
    for (const auto& entry : fs::directory_iterator(User())) {
        EXPECT_EQ(entry.path().stem().string().find("libentry"), std::string::npos);
    }

    // A corrupt archive of the recorded size: false, nothing listed.
    WriteFile(Books() / "Broken.qxb", "not an archive at all");
    {
        KrdBookAdder adder(m_pLibrary.get());
        ASSERT_TRUE(adder.Begin(nullptr));
        ASSERT_TRUE(adder.WriteSizesRecord(u"Broken", 21, 2));
    }
    EXPECT_FALSE(m_pLibrary->ListUninstalledArchives(paths, names));
    EXPECT_TRUE(paths.empty());
    EXPECT_TRUE(names.empty());
}

// A book folder already in place is registered under the next ID, on no shelf; with an ISBN
// the loaded book's record is handed out with the folder as its BOOKPATH.
TEST_F(BookInstallTest, ABookFolderInPlaceIsRegistered) {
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

// The highlight query joins each language folder's query table of the book's set once.
TEST_F(BookInstallTest, TheHighlightQueryIsAddedOnce) {
    UseSet("fresh", 2);
    m_pLibrary->LoadBooks();
    ASSERT_EQ(Run(kNewIsbn, KrdSwapDO::kActionFull), 0);
    const KrdBookDO* pRecord = m_pLibrary->GetBookDO(WidenText(kNewIsbn));
    ASSERT_NE(pRecord, nullptr);
    const fs::path set = Product() / "Data" / "Template" / "Herbal";
    WriteFile(set / "notes.txt", "a file among the language folders");
    auto rows = [&] {
        std::map<std::string, int> counts;
        for (const auto& entry : fs::directory_iterator(set)) {
            if (!fs::exists(entry.path() / "query.dbf")) {
                continue;
            }
            std::unique_ptr<KrdTable> pTable =
                OpenExistingTable(1, WinPath(entry.path() / "query"));
            for (pTable->Top(nullptr); !pTable->IsEof(); pTable->Skip(nullptr, 1)) {
                wstring name;
                pTable->GetString("QRYNAME", name);
                counts[entry.path().filename().string() + ":" + NarrowText(name)] += 1;
            }
        }
        return counts;
    };
    std::map<std::string, int> expected = rows();
    ASSERT_FALSE(expected.empty());
    KrdBookAdder adder(m_pLibrary.get());
    adder.SetBook(WidenText(kNewIsbn), 0);
    EXPECT_FALSE(adder.AddHighlightQuery());  // no book of ID 0
    adder.SetBook(WidenText(kNewIsbn), const_cast<KrdBookDO*>(pRecord)->GetBookID()->GetValue());
    ASSERT_TRUE(adder.AddHighlightQuery());
    std::map<std::string, int> after = rows();
    int lAdded = 0;
    for (const auto& [key, count] : after) {
        if (key.find(":HIGH") != std::string::npos) {
            lAdded += count;
            EXPECT_EQ(count, 1) << key;
        } else {
            EXPECT_EQ(count, expected[key]) << key;
        }
    }
    EXPECT_GE(lAdded, 1);
    ASSERT_TRUE(adder.AddHighlightQuery());
    EXPECT_EQ(rows(), after);
}

}  // namespace
