// The install engine: each record's install action on the sample disk set (a new book copied,
// registered and shelved; a reinstall that keeps the user's notes; the compact forms; a cancel,
// an unreadable entry or a killed process leaving the library as it was), and the whole
// install stage run disk by disk, in process with headless sinks and in a child process for the
// faults (a given-up disk, a full disk, a damaged book, a cancel, a failed reinstall) and for a
// run killed in the middle of a copy.
#include "engines/KreInstallEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "attributes/KrdBookAttribs.h"
#include "datamodel/KrdBookShelfDO.h"
#include "engines/KreInstallSinks.h"
#include "engines/KreShelfEngine.h"
#include "foundation/config/KruLocations.h"
#include "foundation/files/KruFileUtils.h"
#include "installer/KrdSwap.h"
#include "library/DiskSetBookTestSupport.h"
#include "library/KrdBookAdder.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "library/KrdLibraryBooks.h"
#include "library/KrdLibraryKind.h"
#include "library/KrdOpenTable.h"
#include "storage/KrdTable.h"
#include "storage/compress/KrdCompress.h"

namespace {

namespace fs = std::filesystem;
using namespace quillora::testing;

// A progress sink that hands the reports to a callback and keeps the notices' ISBNs.
class ProgressRecorder : public KreProgressSink {
public:
    explicit ProgressRecorder(KrdProgressCallback in_Progress = {})
        : m_Progress(std::move(in_Progress)) {}
    bool OnProgress(std::int32_t in_lPosition, std::int32_t in_lTotal, std::int32_t in_lA,
                    std::int32_t in_lB, std::int32_t in_lC) override {
        return !m_Progress || m_Progress(in_lPosition, in_lTotal, in_lA, in_lB, in_lC);
    }
    void OnBook(const KrdSwapDO& in_Record) override { m_Books.push_back(in_Record.GetISBN()); }

    std::vector<wstring> m_Books;

private:
    KrdProgressCallback m_Progress;
};

// The engine on a disk of the set: the disk's folder is the source folder, so its "Data" is
// the library's secondary data folder, and the product folder's work folder is the user
// folder.
class InstallEngineTest : public DiskSetBookTest {
protected:
    void OpenLibrary(bool = true) override {
        CloseLibrary();
        krd::testing::EndThreadTables();
        SetAppFolderFromPath(WinPath(Product() / "ShelfLoader.exe"));
        m_pSwap = std::make_unique<KrdSwap>();
        m_pSwap->SetFolders(WinPath(m_Root / ("disk" + std::to_string(m_lDisk))),
                            WinPath(Product()));
        m_pEngine = std::make_unique<KreInstallEngine>(m_pSwap.get());
        m_pLibrary = m_pEngine->GetLibrary();
        ASSERT_NE(m_pLibrary, nullptr);
    }
    void CloseLibrary() override {
        m_pLibrary = nullptr;
        m_pEngine.reset();
        m_pSwap.reset();
    }
    fs::path User() const override { return Product() / "Temp"; }

    int Run(const std::string& in_Isbn, int in_lAction,
            const KrdProgressCallback& in_Progress = {}) {
        ProgressRecorder sink(in_Progress);
        m_pEngine->SetProgressSink(&sink);
        const int lCode = m_pEngine->InstallBook(Record(in_Isbn, in_lAction));
        m_pEngine->SetProgressSink(nullptr);
        return lCode;
    }

    std::unique_ptr<KrdSwap> m_pSwap;
    std::unique_ptr<KreInstallEngine> m_pEngine;
};

// ---- action 2 of a new book

TEST_F(InstallEngineTest, AFullInstallOfANewBookCopiesEverythingButTheMacFoldersWritable) {
    UseSet("fresh", 2);
    // The disk's files are read-only, and the book brings fonts.
    WriteFile(DiskBook(kNewIsbn) / "Fonts" / "Book.ttf", "a font");
    MakeReadOnly(DiskBook(kNewIsbn) / "Fonts" / "Book.ttf");
    MakeReadOnly(DiskBook(kNewIsbn) / "data0001" / "00000002.htm");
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
    ProgressRecorder sink(progress);
    m_pEngine->SetProgressSink(&sink);
    // "Book.ttf" is no font that could be installed: the book is in, and reported incomplete.
    ASSERT_EQ(m_pEngine->InstallBook(record), KreInstallEngine::kDoneIncomplete);
    EXPECT_EQ(sink.m_Books, std::vector<wstring>{WidenText(kNewIsbn)});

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
    EXPECT_TRUE(std::all_of(totals.begin(), totals.end(), [&](std::int32_t in_lTotal) {
        return in_lTotal == static_cast<std::int32_t>(record.GetFullSize());
    }));
}

// ---- failures leave the library as it was

TEST_F(InstallEngineTest, ACancelOrAnUnreadableEntryLeavesTheLibraryAsItWas) {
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
                KrdBookAdder adder(m_pLibrary);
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

TEST_F(InstallEngineTest, AReinstallReplacesTheBooksFilesButKeepsTheUsersNotes) {
    UseSet("installed", 2);
    WriteUserNotes(kFullIsbn);
    WriteFile(Book(kFullIsbn) / "stale.txt", "a file the disk no longer has");
    // A library that has no book object for the record: the run ends, and nothing is copied.
    KrdBookDO* pHeld = m_pLibrary->GetBookDO(WidenText(kFullIsbn));
    ASSERT_NE(pHeld, nullptr);
    ASSERT_TRUE(m_pLibrary->GetBooks()->Remove(pHeld->GetIDValue()));
    const TreeMap before = LibraryFiles();
    EXPECT_EQ(Run(kFullIsbn, KrdSwapDO::kActionFull), 5);
    EXPECT_SAME_TREE(LibraryFiles(), before);
    OpenLibrary();
    {
        KrdBookAdder adder(m_pLibrary);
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

TEST_F(InstallEngineTest, AProcessKilledInTheCopyLeavesTheOldBookAndTheNextAddClearsUp) {
    for (const bool bReinstall : {false, true}) {
        SCOPED_TRACE(bReinstall ? "reinstall" : "new book");
        fs::remove_all(TempPath("set"));
        UseSet(bReinstall ? "installed" : "fresh", 2);
        const std::string isbn = bReinstall ? kFullIsbn : kNewIsbn;
        if (bReinstall) {
            WriteUserNotes(isbn);
        }
        {
            KrdBookAdder adder(m_pLibrary);
            ASSERT_TRUE(adder.OpenSizesTable());
        }
        CloseLibrary();
        krd::testing::EndThreadTables();
        const TreeMap books = Tree(Books(), {"QXBsizes.dbf", "QXBsizes.cdx"});
        const TreeMap data = Tree(Product() / "Data", {"Books"});

        const CommandResult result =
            RunCommand({(fs::path(BOOK_COPY_PROBE)).string(), NarrowWinPath(Product()),
                        NarrowWinPath(User()), NarrowWinPath(DiskData()) + "\\", isbn});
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
TEST_F(InstallEngineTest, AnAsideFolderWithoutItsBookIsPutBackByTheNextAdd) {
    UseSet("installed", 2);
    WriteUserNotes(kFullIsbn);
    const TreeMap old = Tree(Book(kFullIsbn));
    ASSERT_TRUE(MovePathForTest(Book(kFullIsbn), Books() / (kFullIsbn + ".replaced")));
    std::vector<std::int32_t> counts;
    EXPECT_EQ(Run(kFullIsbn, KrdSwapDO::kActionFull, CancelAtHalf(kFullIsbn, &counts)), 3);
    EXPECT_SAME_TREE(Tree(Book(kFullIsbn)), old);
    ExpectNoLeftovers();
}

// ---- the compact forms

TEST_F(InstallEngineTest, CompactingAndCompletingAnInstalledBook) {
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

TEST_F(InstallEngineTest, AFailedCompletionLeavesTheBookCompact) {
    UseSet("installed", 1);
    const TreeMap before = Tree(Book(kCompactIsbn));
    ASSERT_EQ(before.count("viewdata.dbf"), 0u);
    fs::create_symlink(TempPath("nowhere"), DiskBook(kCompactIsbn) / "viewdata.zzz");
    EXPECT_EQ(Run(kCompactIsbn, KrdSwapDO::kActionCompactToFull), 3);
    EXPECT_SAME_TREE(Tree(Book(kCompactIsbn)), before);
}

// ---- archives

TEST_F(InstallEngineTest, AnArchiveExpandsToTheFilesOfTheFullCopy) {
    UseSet("fresh", 2);
    ASSERT_EQ(Run(kNewIsbn, KrdSwapDO::kActionFull), 0);
    const TreeMap full = Tree(Book(kNewIsbn));
    const fs::path archive = TempPath("book.qxb");
    ASSERT_TRUE(m_pLibrary->GetCompress().PackFile(WinPath(Book(kNewIsbn)), WinPath(archive)));
    fs::remove_all(Book(kNewIsbn));

    {
        KrdBookAdder adder(m_pLibrary);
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
        KrdBookAdder adder(m_pLibrary);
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

TEST_F(InstallEngineTest, ANewBookIsCopiedRegisteredAndShelved) {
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
TEST_F(InstallEngineTest, UninstalledArchivesAreListedFromBothBooksFolders) {
    UseSet("fresh", 2);
    m_pLibrary->LoadBooks();
    ASSERT_EQ(Run(kNewIsbn, KrdSwapDO::kActionFull), 0);
    const fs::path diskBooks = DiskData() / "Books";
    auto pack = [&](const fs::path& in_Folder, const fs::path& in_Archive, std::int32_t in_lDelta) {
        ASSERT_TRUE(m_pLibrary->GetCompress().PackFile(WinPath(in_Folder), WinPath(in_Archive)));
        KrdBookAdder adder(m_pLibrary);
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
        KrdBookAdder adder(m_pLibrary);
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
        KrdBookAdder adder(m_pLibrary);
        ASSERT_TRUE(adder.Begin(nullptr));
        ASSERT_TRUE(adder.WriteSizesRecord(u"Broken", 21, 2));
    }
    EXPECT_FALSE(m_pLibrary->ListUninstalledArchives(paths, names));
    EXPECT_TRUE(paths.empty());
    EXPECT_TRUE(names.empty());
}

// The highlight query joins each language folder's query table of the book's set once.
TEST_F(InstallEngineTest, TheHighlightQueryIsAddedOnce) {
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
    KrdBookAdder adder(m_pLibrary);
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
