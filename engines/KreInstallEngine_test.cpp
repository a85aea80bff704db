// The install engine: each record's install action on the sample disk set (a new book copied,
// registered and shelved; a reinstall that keeps the user's notes; the compact forms; a cancel,
// an unreadable entry or a killed process leaving the library as it was), and the whole
// install stage run disk by disk, in process with headless callbacks and in a child process for
// the faults (a given-up disk, a full disk, a damaged book, a cancel, a failed reinstall) and for
// a run killed in the middle of a copy.
#include "engines/KreInstallEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Navigator/Source/KrnDONav.h"
#include "attributes/KrdBookAttribs.h"
#include "datamodel/KrdBookShelfDO.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "datamodel/KrdLibraryKind.h"
#include "engines/KreInstallRecord.h"
#include "engines/KreInstallSinks.h"
#include "engines/KreShelfEngine.h"
#include "foundation/KruText.h"
#include "foundation/config/KruLocations.h"
#include "foundation/files/KruFileUtils.h"
#include "installer/KrdSwap.h"
#include "installer/KrgResourceLibrary.h"
#include "installer/ShelfLoaderDlg.h"
#include "library/DiskSetBookTestSupport.h"
#include "library/KrdBookAdder.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "library/KrdLibraryBooks.h"
#include "library/KrdOpenTable.h"
#include "platform/module/Library.h"
#include "preferences/KrdPreferences.h"
#include "storage/KrdTable.h"
#include "storage/TableHolderTestSupport.h"
#include "storage/compress/KrdCompress.h"

namespace {

namespace fs = std::filesystem;
using namespace quillora::testing;

// Progress and book callbacks: the reports go to a function, the notices' ISBNs are kept.
class ProgressRecorder : public KreProgressSink, public KreBookSink {
public:
    explicit ProgressRecorder(KrdProgressCallback in_Progress = {})
        : m_Progress(std::move(in_Progress)) {}
    bool OnProgress(std::int32_t in_lPosition, std::int32_t in_lTotal, std::int32_t in_lA,
                    std::int32_t in_lB, std::int32_t in_lC) override {
        return !m_Progress || m_Progress(in_lPosition, in_lTotal, in_lA, in_lB, in_lC);
    }
    void OnBook(const KreInstallRecord& in_Record) override {
        m_Books.push_back(in_Record.GetISBN());
    }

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

    // The book's action; in_pRecord, when given, is carried out instead of the set's record.
    int Run(const std::string& in_Isbn, int in_lAction, const KrdProgressCallback& in_Progress = {},
            const KrdSwapDO* in_pRecord = nullptr) {
        ProgressRecorder sink(in_Progress);
        m_pEngine->SetProgressCallback(&sink);
        m_pEngine->SetBookCallback(&sink);
        const int lCode = m_pEngine->InstallBook(
            in_pRecord != nullptr ? *in_pRecord : Record(in_Isbn, in_lAction));
        m_pEngine->SetProgressCallback(nullptr);
        m_pEngine->SetBookCallback(nullptr);
        return lCode;
    }

    std::unique_ptr<KrdSwap> m_pSwap;
    std::unique_ptr<KreInstallEngine> m_pEngine;
};

// ---- action 2 of a new book

TEST_F(InstallEngineTest, AFullInstallOfANewBookCopiesEverythingButTheMacFoldersWritable) {
    UseSet("fresh", 2);
    // The disk's files are read-only, and the book brings fonts. The data folder holds the
    // book's picture (article 3), which the compiler keeps out of its view data.
    WriteFile(DiskBook(kNewIsbn) / "Fonts" / "Book.ttf", "a font");
    MakeReadOnly(DiskBook(kNewIsbn) / "Fonts" / "Book.ttf");
    MakeReadOnly(DiskBook(kNewIsbn) / "data0001" / "00000003");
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
    m_pEngine->SetProgressCallback(&sink);
    m_pEngine->SetBookCallback(&sink);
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

// A book that brings no template set folder (its set is the library's already, or it names
// none) has nothing for the template steps to do: it is installed whole, not incompletely.
TEST_F(InstallEngineTest, ABookWithoutATemplateSetFolderIsInstalledWhole) {
    UseSet("fresh", 2);
    fs::remove_all(DiskBook(kNewIsbn) / "Herbal");
    ASSERT_EQ(m_pEngine->InstallBook(Record(kNewIsbn, KrdSwapDO::kActionFull)),
              KreInstallEngine::kDone);
    EXPECT_FALSE(fs::exists(Product() / "Data" / "Template" / "Herbal"));
    EXPECT_SAME_TREE(Installed(kNewIsbn), ExpectedInstall(kNewIsbn));
    ExpectNoLeftovers();
}

// A book whose data folders are larger than 10 MiB leaves them on the disk when the product
// needs its disk: the copy's total is the full size less the data folders.
TEST_F(InstallEngineTest, LargeDataFoldersStayOnTheDisk) {
    UseSet("fresh", 2);
    KrdSwapDO record = Record(kNewIsbn, KrdSwapDO::kActionFull);
    const std::uint32_t lDataFolders = KrdSwapDO::kDataFolderCopyLimit + 1;
    const std::uint32_t lFull = lDataFolders + 4096;
    record.SetSizes(record.GetCompactSize(), lFull, record.GetViewDataSize(), lDataFolders);
    std::set<std::int32_t> totals;
    EXPECT_EQ(
        Run(
            kNewIsbn, KrdSwapDO::kActionFull,
            [&](std::int32_t, std::int32_t in_lTotal, std::int32_t, std::int32_t, std::int32_t) {
                totals.insert(in_lTotal);
                return true;
            },
            &record),
        0);
    EXPECT_EQ(totals, std::set<std::int32_t>{4096});
    const std::set<std::string> top = TopLevel(Book(kNewIsbn));
    EXPECT_EQ(
        std::count_if(top.begin(), top.end(),
                      [](const std::string& in_Name) { return in_Name.rfind("data", 0) == 0; }),
        0);
    EXPECT_EQ(top.count("viewdata.dbf"), 1u);
}

// A record's ISBN names the folders that are copied into and deleted: one that is not one
// plain name is refused, whatever the action, before any file is touched.
TEST_F(InstallEngineTest, ARecordWhoseIsbnIsNoPlainNameTouchesNothing) {
    UseSet("installed", 2);
    const TreeMap before = LibraryFiles();
    for (const char16_t* pIsbn : {u"..", u"..\\Books", u"a\\b", u"C:\\x", u""}) {
        for (const int lAction :
             {KrdSwapDO::kActionFull, KrdSwapDO::kActionCompact, KrdSwapDO::kActionRemove,
              KrdSwapDO::kActionFullToCompact, KrdSwapDO::kActionCompactToFull}) {
            SCOPED_TRACE(NarrowText(pIsbn) + " action " + std::to_string(lAction));
            KrdSwapDO record = Record(kFullIsbn, lAction);
            record.SetISBN(pIsbn);
            EXPECT_EQ(m_pEngine->InstallBook(record), KreInstallEngine::kBookFailed);
        }
    }
    EXPECT_SAME_TREE(LibraryFiles(), before);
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

    // A book the library does not hold cannot be completed, reduced or removed: the run ends.
    EXPECT_EQ(Run(kMissingIsbn, KrdSwapDO::kActionCompactToFull), 5);
    EXPECT_EQ(Run(kMissingIsbn, KrdSwapDO::kActionFullToCompact), 5);
    EXPECT_EQ(Run(kMissingIsbn, KrdSwapDO::kActionRemove), 5);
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
    for (std::int16_t sAt = pBookcase->Top(nullptr); sAt == 0 && !pBookcase->IsEof();
         sAt = pBookcase->Skip(nullptr, 1)) {
        std::uint32_t lBook = 0;
        std::uint32_t lNode = 0;
        std::uint32_t lParent = 0;
        wstring name;
        EXPECT_EQ(0, pBookcase->GetUInt32("BOOKID", lBook));
        EXPECT_EQ(0, pBookcase->GetUInt32("ID", lNode));
        EXPECT_EQ(0, pBookcase->GetUInt32("PARENTID", lParent));
        EXPECT_EQ(0, pBookcase->GetString("NAME", name));
        names[lNode] = name;
        if (lBook == lId) {
            parents.push_back(lParent);
        }
    }
    EXPECT_TRUE(pBookcase->IsEof()) << "the walk stopped on a failed step";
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
            for (std::int16_t sAt = pTable->Top(nullptr); sAt == 0 && !pTable->IsEof();
                 sAt = pTable->Skip(nullptr, 1)) {
                wstring name;
                EXPECT_EQ(0, pTable->GetString("QRYNAME", name));
                counts[entry.path().filename().string() + ":" + NarrowText(name)] += 1;
            }
            EXPECT_TRUE(pTable->IsEof()) << "the walk stopped on a failed step";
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

namespace {

// ---- the whole stage, disk by disk

// A disk prompter that puts the asked disk in the drive: the drive is a link to a disk folder
// of the set, pointed at "disk<N>" beside it. It notes every request, and gives up the disks
// it is told to.
class DriveSwapper : public KreDiskPrompter {
public:
    explicit DriveSwapper(fs::path in_Drive) : m_Drive(std::move(in_Drive)) {}
    bool RequestDisk(const wstring&, std::uint16_t in_wDisk, std::int32_t in_lFlag) override {
        EXPECT_EQ(in_lFlag, 1);
        m_Requests.push_back(in_wDisk);
        if (m_GiveUp.count(in_wDisk) != 0) {
            return false;
        }
        fs::remove(m_Drive);
        fs::create_directory_symlink(m_Drive.parent_path() / ("disk" + std::to_string(in_wDisk)),
                                     m_Drive);
        return true;
    }

    fs::path m_Drive;
    std::vector<std::uint16_t> m_Requests;
    std::set<std::uint16_t> m_GiveUp;
};

class ErrorRecorder : public KreErrorSink {
public:
    void OnError(std::uint8_t in_Message, const wstring& in_Name,
                 const plat::Status& in_Cause) override {
        m_Errors.push_back(std::to_string(in_Message) + " " + NarrowText(in_Name));
        m_Causes.push_back(in_Cause);
    }
    std::vector<std::string> m_Errors;
    std::vector<plat::Status> m_Causes;
};

// The NAME/VALUE pairs of a book's attributes table.
std::map<std::string, std::string> Attributes(const fs::path& in_Book) {
    std::map<std::string, std::string> pairs;
    std::unique_ptr<KrdTable> pTable = OpenExistingTable(1, WinPath(in_Book / "attributes"));
    EXPECT_NE(pTable, nullptr) << in_Book;
    if (pTable) {
        for (std::int16_t sAt = pTable->Top(nullptr); sAt == 0 && !pTable->IsEof();
             sAt = pTable->Skip(nullptr, 1)) {
            wstring name;
            wstring value;
            EXPECT_EQ(0, pTable->GetString("NAME", name));
            EXPECT_EQ(0, pTable->GetString("VALUE", value));
            pairs[NarrowText(name)] = NarrowText(value);
        }
        EXPECT_TRUE(pTable->IsEof()) << "the walk stopped on a failed step";
    }
    return pairs;
}

// The stage over a whole set: the drive stands for the set's disks (disk 1 in it), the
// product's swap table is built from the set's and each book's action is chosen row by row
// as the book list records it (the level of the chosen item applied to the record, written
// back by row).
class InstallStageTest : public InstallEngineTest {
protected:
    // Lets the last stage's library, set and records go, for a case that prepares a set anew.
    void ClearStage() {
        CloseLibrary();
        krd::testing::EndThreadTables();
        fs::remove_all(TempPath("set"));
        m_Actions.clear();
        m_Disks.clear();
        m_Statuses.clear();
    }

    // Prepares the set; in_Levels gives the level chosen in the book list for a book of each
    // install status (a status missing keeps the book's default).
    void PrepareStage(const std::string& in_Set, const std::map<int, int>& in_Levels) {
        m_Root = TempPath("set");
        fs::copy(SuiteDiskSets::Path(in_Set), m_Root, fs::copy_options::recursive);
        fs::create_directory_symlink(m_Root / "disk1", Drive());
        m_Swapper.m_Drive = Drive();
        SetAppFolderFromPath(WinPath(Product() / "ShelfLoader.exe"));
        wstring root = WinPath(Drive());
        SetProductRoot(root);
        KrdSwap swap;
        swap.SetFolders(WinPath(Drive()), WinPath(Product()));
        swap.BuildTable();
        {
            // The book list records each choice as the user makes it in its drop-down.
            ShelfLoaderDlg bookList(Strings(), swap, 0, false,
                                    [](const wstring&) { return 1000000.0; });
            plat::ui::BookListLayout layout;
            layout.m_lFirstColumnWidth = 200;
            layout.m_lSecondColumnWidth = 250;
            layout.m_lListWidth = 800;
            bookList.Initialise(layout);
            for (int lRow = 0;; ++lRow) {
                std::unique_ptr<KrdSwapDO> pRecord = swap.GetRecordAt(lRow);
                if (!pRecord) {
                    break;
                }
                auto level = in_Levels.find(pRecord->GetStatus());
                if (level != in_Levels.end()) {
                    bookList.EndEdit({lRow, ShelfLoaderDlg::kActionColumn, std::string("chosen"),
                                      ItemOfLevel(level->second)});
                }
            }
        }
        for (int lRow = 0;; ++lRow) {
            std::unique_ptr<KrdSwapDO> pRecord = swap.GetRecordAt(lRow);
            if (!pRecord) {
                break;
            }
            m_Actions[NarrowText(pRecord->GetISBN())] = pRecord->GetAction();
            m_Disks[NarrowText(pRecord->GetISBN())] = pRecord->GetDiskNumber();
            m_Statuses[NarrowText(pRecord->GetISBN())] = pRecord->GetStatus();
            wstring name;
            m_Names[NarrowText(pRecord->GetISBN())] = NarrowText(pRecord->GetDisplayName(name, 0));
        }
    }

    // The book list's drop-down item (its string number) that chooses an install level.
    static std::int32_t ItemOfLevel(int in_lLevel) {
        switch (in_lLevel) {
            case 2:
                return 1;  // in full
            case 3:
                return 2;  // compact
            case 4:
                return 10;  // remove
            default:
                return 3;  // leave as it is
        }
    }
    static const KrgStringTable& Strings() {
        static const plat::Result<KrgResourceLibrary> s_Library =
            KrgResourceLibrary::LoadFrom(plat::module::ExecutableFolder().Value());
        return s_Library.Value().Strings();
    }

    fs::path Drive() const { return m_Root / "drive"; }
    fs::path SetDiskBook(const std::string& in_Isbn) const {
        return m_Root / ("disk" + std::to_string(m_Disks.at(in_Isbn))) / "Data" / "Books" / in_Isbn;
    }
    // The ISBN of the set's book on the disk (the first in ISBN order), or of the status.
    std::string IsbnOnDisk(int in_lDisk) const {
        for (const auto& [isbn, lDisk] : m_Disks) {
            if (lDisk == in_lDisk) {
                return isbn;
            }
        }
        ADD_FAILURE() << "no book on disk " << in_lDisk;
        return {};
    }
    std::string IsbnOfStatus(int in_lStatus) const {
        for (const auto& [isbn, lStatus] : m_Statuses) {
            if (lStatus == in_lStatus) {
                return isbn;
            }
        }
        ADD_FAILURE() << "no book of status " << in_lStatus;
        return {};
    }
    // Whether the library table has a live row of the ISBN (read with python3-dbf).
    bool HasRow(const std::string& in_Isbn) const {
        const std::string key = "ISBN=" + Hex(in_Isbn) + " ";
        for (const std::string& row : LibraryRows()) {
            if (row.find(key) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // The ISBN of the set's book that has the action.
    std::string IsbnOfAction(int in_lAction) const {
        for (const auto& [isbn, lAction] : m_Actions) {
            if (lAction == in_lAction) {
                return isbn;
            }
        }
        ADD_FAILURE() << "no book with action " << in_lAction;
        return {};
    }

    // Opens the stage's library (the engine on the drive), without running anything.
    void OpenStageLibrary() {
        CloseLibrary();
        krd::testing::EndThreadTables();
        SetAppFolderFromPath(WinPath(Product() / "ShelfLoader.exe"));
        m_pSwap = std::make_unique<KrdSwap>();
        m_pSwap->SetFolders(WinPath(Drive()), WinPath(Product()));
        m_pEngine = std::make_unique<KreInstallEngine>(m_pSwap.get());
        m_pLibrary = m_pEngine->GetLibrary();
        ASSERT_NE(m_pLibrary, nullptr);
    }

    // Runs the stage in this process with the recording sinks.
    // A new engine on the stage's tables, with the recording sinks.
    void MakeStageEngine() {
        CloseLibrary();
        krd::testing::EndThreadTables();
        m_pSwap = std::make_unique<KrdSwap>();
        m_pSwap->SetFolders(WinPath(Drive()), WinPath(Product()));
        m_pEngine = std::make_unique<KreInstallEngine>(m_pSwap.get());
        m_pLibrary = m_pEngine->GetLibrary();
        m_pEngine->SetProgressCallback(&m_Progress);
        m_pEngine->SetBookCallback(&m_Progress);
        m_pEngine->SetSwapCallback(&m_Swapper);
        m_pEngine->SetErrorCallback(&m_Errors);
    }
    bool RunStage() {
        MakeStageEngine();
        return m_pEngine->Run();
    }

    // Runs the stage in a child process (install_engine_probe) with its options; its lines.
    std::vector<std::string> RunStageInChild(const std::vector<std::string>& in_Options,
                                             int* io_plExit = nullptr) {
        CloseLibrary();
        krd::testing::EndThreadTables();
        std::vector<std::string> argv = {INSTALL_ENGINE_PROBE, Drive().string(),
                                         Product().string()};
        argv.insert(argv.end(), in_Options.begin(), in_Options.end());
        const CommandResult result = RunCommand(argv);
        if (io_plExit != nullptr) {
            *io_plExit = result.m_lExitCode;
        } else {
            EXPECT_EQ(result.m_lExitCode, 0) << result.m_Output;
        }
        std::vector<std::string> lines;
        std::size_t lStart = 0;
        for (std::size_t lEnd; (lEnd = result.m_Output.find('\n', lStart)) != std::string::npos;
             lStart = lEnd + 1) {
            lines.push_back(result.m_Output.substr(lStart, lEnd - lStart));
        }
        return lines;
    }
    static std::vector<std::string> Matching(const std::vector<std::string>& in_Lines,
                                             const std::string& in_Prefix) {
        std::vector<std::string> found;
        for (const std::string& line : in_Lines) {
            if (line.rfind(in_Prefix, 0) == 0) {
                found.push_back(line);
            }
        }
        return found;
    }

    // What a full or compact install of a disk's book leaves in the library, and the
    // installed folder, both without the entries that go elsewhere or are rewritten (the
    // fonts, the template set, the attributes table, checked by key apart).
    TreeMap ExpectedFrom(const fs::path& in_DiskBook, bool in_bCompact) const {
        wstring set;
        {
            std::unique_ptr<KrdTable> pEntry =
                OpenExistingTable(1, WinPath(in_DiskBook / "libentry"));
            EXPECT_NE(pEntry, nullptr);
            if (pEntry && pEntry->Top(nullptr) == 0) {
                EXPECT_EQ(0, pEntry->GetString("TEMPNAME", set));
            }
        }
        TreeMap files =
            Tree(in_DiskBook, {"MAC QUERY", "MAC FONTS", "MAC TEMPLATE", "Fonts", "attributes.dbf",
                               "attributes.fpt", "attributes.cdx", NarrowText(set)});
        if (in_bCompact) {
            std::erase_if(files, [](const auto& in_Entry) {
                std::string top = fs::path(in_Entry.first).begin()->string();
                std::transform(top.begin(), top.end(), top.begin(), ::tolower);
                return top.rfind("data", 0) == 0 || top.rfind("viewdata", 0) == 0;
            });
        }
        return files;
    }
    TreeMap InstalledFiles(const std::string& in_Isbn) const {
        return Tree(Book(in_Isbn), {"attributes.dbf", "attributes.fpt", "attributes.cdx", "Fonts"});
    }

    // The bookcase: each shelf's display name and the ISBNs on it, shelves in their order.
    std::vector<std::pair<std::unique_ptr<KrdBookShelfDO>, std::vector<std::string>>> Bookcase() {
        std::vector<std::pair<std::unique_ptr<KrdBookShelfDO>, std::vector<std::string>>> shelves;
        auto* pBookcase =
            dynamic_cast<KrdHierarchicalDS*>(m_pLibrary->CreateDS(KrdDSType::kBookcase, nullptr));
        EXPECT_NE(pBookcase, nullptr);
        if (pBookcase == nullptr) {
            return shelves;
        }
        std::unique_ptr<KrdDO> pRoot = pBookcase->GetRoot();
        for (std::uint32_t n = 1; pRoot; ++n) {
            std::unique_ptr<KrdDO> pShelf = pBookcase->GetChild(*pRoot, n);
            if (!pShelf) {
                break;
            }
            std::vector<std::string> books;
            for (std::uint32_t m = 1;; ++m) {
                std::unique_ptr<KrdDO> pBook = pBookcase->GetChild(*pShelf, m);
                if (!pBook) {
                    break;
                }
                auto* pBookDO = dynamic_cast<KrdBookDO*>(pBook.get());
                books.push_back(pBookDO != nullptr ? NarrowText(pBookDO->GetISBN()) : "?");
            }
            auto* pShelfDO = dynamic_cast<KrdBookShelfDO*>(pShelf.release());
            shelves.emplace_back(std::unique_ptr<KrdBookShelfDO>(pShelfDO), std::move(books));
        }
        m_pLibrary->ReleaseDS(pBookcase);
        return shelves;
    }
    int CountOnShelves(const std::string& in_Isbn) {
        int lCount = 0;
        for (const auto& [pShelf, books] : Bookcase()) {
            lCount += static_cast<int>(std::count(books.begin(), books.end(), in_Isbn));
        }
        return lCount;
    }
    void ExpectShelvesSorted() {
        const auto shelves = Bookcase();
        for (std::size_t i = 1; i < shelves.size(); ++i) {
            ASSERT_NE(shelves[i - 1].first, nullptr);
            ASSERT_NE(shelves[i].first, nullptr);
            shelves[i - 1].first->SetSortMode(3);
            wstring before;
            wstring after;
            EXPECT_NE(shelves[i - 1].first->Compare(*shelves[i].first, true), kDOAfter)
                << NarrowText(shelves[i - 1].first->GetDisplayName(before, 0)) << " / "
                << NarrowText(shelves[i].first->GetDisplayName(after, 0));
        }
    }

    std::map<std::string, int> m_Actions;
    std::map<std::string, int> m_Disks;
    std::map<std::string, int> m_Statuses;
    std::map<std::string, std::string> m_Names;
    TreeMap m_Before;
    ProgressRecorder m_Progress;
    DriveSwapper m_Swapper{fs::path()};
    ErrorRecorder m_Errors;
};

}  // namespace

namespace {

TEST_F(InstallStageTest, OnePassCarriesOutEveryActionAskingForEachLaterDiskOnce) {
    // Statuses 1 to 7 of the installed set (books on disks 1, 2, 3, 1, 2, 3, 1): reduce,
    // reinstall in full, remove, complete, reinstall compact, nothing, a new book in full.
    PrepareStage("installed", {{1, 3}, {2, 2}, {3, 4}, {4, 2}, {5, 3}, {6, 1}, {7, 2}});
    const std::string reduced = IsbnOfStatus(1);
    const std::string reinstalled = IsbnOfStatus(2);
    const std::string removed = IsbnOfStatus(3);
    const std::string completed = IsbnOfStatus(4);
    const std::string compact = IsbnOfStatus(5);
    const std::string untouched = IsbnOfStatus(6);
    const std::string added = IsbnOfStatus(7);
    ASSERT_EQ(m_Actions[reduced], KrdSwapDO::kActionFullToCompact);
    ASSERT_EQ(m_Actions[reinstalled], KrdSwapDO::kActionFull);
    ASSERT_EQ(m_Actions[removed], KrdSwapDO::kActionRemove);
    ASSERT_EQ(m_Actions[completed], KrdSwapDO::kActionCompactToFull);
    ASSERT_EQ(m_Actions[compact], KrdSwapDO::kActionCompact);
    ASSERT_EQ(m_Actions[untouched], KrdSwapDO::kActionNone);
    ASSERT_EQ(m_Actions[added], KrdSwapDO::kActionFull);
    // Disk 3's only work is a removal: it is never asked for.
    ASSERT_EQ(m_Disks[removed], 3);
    ASSERT_EQ(m_Disks[untouched], 3);
    const TreeMap reducedBefore = Tree(Book(reduced));
    const TreeMap untouchedBefore = Tree(Book(untouched));
    const TreeMap completedBefore = Tree(Book(completed));
    OpenStageLibrary();
    std::vector<std::string> shelvesBefore;
    for (const auto& [pShelf, books] : Bookcase()) {
        wstring name;
        shelvesBefore.push_back(NarrowText(pShelf->GetDisplayName(name, 0)));
    }

    ASSERT_TRUE(RunStage());

    EXPECT_TRUE(m_Errors.m_Errors.empty()) << m_Errors.m_Errors.front();
    EXPECT_EQ(m_Swapper.m_Requests, std::vector<std::uint16_t>{2});
    // Every record with work was noticed once, disk by disk.
    std::multiset<wstring> notices(m_Progress.m_Books.begin(), m_Progress.m_Books.end());
    EXPECT_EQ(notices.size(), 6u);
    for (const std::string& isbn : {reduced, reinstalled, removed, completed, compact, added}) {
        EXPECT_EQ(notices.count(WidenText(isbn)), 1u) << isbn;
    }

    // The installed folders equal the disks' books, less what goes elsewhere.
    EXPECT_SAME_TREE(InstalledFiles(reinstalled), ExpectedFrom(SetDiskBook(reinstalled), false));
    EXPECT_SAME_TREE(InstalledFiles(added), ExpectedFrom(SetDiskBook(added), false));
    EXPECT_SAME_TREE(InstalledFiles(compact), ExpectedFrom(SetDiskBook(compact), true));
    // The attributes by key: the reinstalled book's are the disk's; the new book's are the
    // disk's but for the display attributes its registration mends.
    EXPECT_EQ(Attributes(Book(reinstalled)), Attributes(SetDiskBook(reinstalled)));
    const auto addedAttributes = Attributes(Book(added));
    for (const auto& [key, value] : Attributes(SetDiskBook(added))) {
        ASSERT_EQ(addedAttributes.count(key), 1u) << key;
        if (key != "Body attributes" && key.rfind("Before <H", 0) != 0) {
            EXPECT_EQ(addedAttributes.at(key), value) << key;
        }
    }
    // Reduced: no data folders and no view data left; completed: the disk's view data in.
    TreeMap reducedExpected = reducedBefore;
    std::erase_if(reducedExpected, [](const auto& in_Entry) {
        const std::string top = fs::path(in_Entry.first).begin()->string();
        return top.rfind("data", 0) == 0 || top.rfind("viewdata", 0) == 0;
    });
    EXPECT_SAME_TREE(Tree(Book(reduced)), reducedExpected);
    TreeMap completedExpected = completedBefore;
    for (const auto& [name, bytes] : Tree(SetDiskBook(completed))) {
        if (name.rfind("viewdata", 0) == 0) {
            completedExpected[name] = bytes;
        }
    }
    EXPECT_SAME_TREE(Tree(Book(completed)), completedExpected);
    EXPECT_SAME_TREE(Tree(Book(untouched)), untouchedBefore);
    // Removed: folder, row and shelf places gone.
    EXPECT_FALSE(fs::exists(Book(removed)));
    EXPECT_FALSE(HasRow(removed));
    EXPECT_EQ(CountOnShelves(removed), 0);
    // Each book stands once on a shelf, the new one too; the shelves in order.
    for (const std::string& isbn : {reduced, reinstalled, completed, compact, untouched, added}) {
        EXPECT_TRUE(HasRow(isbn)) << isbn;
        EXPECT_EQ(CountOnShelves(isbn), 1) << isbn;
    }
    KrdBookDO* pAdded = m_pLibrary->GetBookDO(WidenText(added));
    ASSERT_NE(pAdded, nullptr);
    EXPECT_FALSE(pAdded->IsNew());
    // Every book's shelf was there: the bookcase keeps its shelves as they stood.
    std::vector<std::string> shelvesAfter;
    for (const auto& [pShelf, books] : Bookcase()) {
        wstring name;
        shelvesAfter.push_back(NarrowText(pShelf->GetDisplayName(name, 0)));
    }
    EXPECT_EQ(shelvesAfter, shelvesBefore);
    ExpectNoLeftovers();
}

// The run's own rules: the disk count from the product's settings, records on no disk of the
// set, a record whose action is unknown. Records on no disk of the set are never carried out,
// are not reported and leave the result as it is; the run lists them.
TEST_F(InstallStageTest, WorkOnNoDiskOfTheSetIsPassedOverAndAnUnknownActionStopsTheRun) {
    PrepareStage("fresh", {{7, 2}});
    const std::string first = IsbnOnDisk(1);
    const std::string second = IsbnOnDisk(2);
    const std::string third = IsbnOnDisk(3);
    const fs::path ini = m_Root / "disk1" / "Setup" / "Product.ini";
    const std::string original = ReadFileBytes(ini);
    auto withDisks = [&](const std::string& in_Value) {
        std::string text = original;
        const std::size_t lAt = text.find("No_of_disks");
        const std::size_t lEnd = text.find('\n', lAt);
        text.replace(lAt, lEnd - lAt, "No_of_disks =" + in_Value + "\r");
        WriteFileBytes(ini, text);
        // Disk 1 back in the drive for the next run.
        fs::remove(Drive());
        fs::create_directory_symlink(m_Root / "disk1", Drive());
    };
    auto leftOut = [&]() {
        std::vector<std::string> books;
        for (const KreLeftOutBook& book : m_pEngine->GetLeftOutBooks()) {
            EXPECT_EQ(book.m_Reason, KreLeftOutBook::Reason::kNoDiskOfSet);
            EXPECT_EQ(NarrowText(book.m_Name), m_Names[NarrowText(book.m_Isbn)]);
            books.push_back(NarrowText(book.m_Isbn));
        }
        return books;
    };

    // Two disks: the third disk's book is never carried out.
    withDisks("2");
    EXPECT_TRUE(RunStage());
    EXPECT_EQ(m_Swapper.m_Requests, std::vector<std::uint16_t>{2});
    EXPECT_TRUE(m_Errors.m_Errors.empty());
    EXPECT_EQ(leftOut(), std::vector<std::string>{third});
    EXPECT_TRUE(HasRow(first));
    EXPECT_TRUE(HasRow(second));
    EXPECT_FALSE(HasRow(third));
    EXPECT_FALSE(fs::exists(Book(third)));

    // No disks at all: nothing is carried out, no disk is looked for, and the run is done.
    withDisks("0");
    m_Swapper.m_Requests.clear();
    m_Progress.m_Books.clear();
    EXPECT_TRUE(RunStage());
    EXPECT_TRUE(m_Errors.m_Errors.empty());
    EXPECT_TRUE(m_Progress.m_Books.empty());
    EXPECT_TRUE(m_Swapper.m_Requests.empty());
    EXPECT_EQ(leftOut(), std::vector<std::string>{third});
    EXPECT_FALSE(HasRow(third));

    // Without the key the set has one disk: the book of disk 3 is left out (disk 2's is done).
    withDisks("3");
    {
        std::string text = ReadFileBytes(ini);
        const std::size_t lAt = text.find("No_of_disks");
        text.erase(lAt, text.find('\n', lAt) + 1 - lAt);
        WriteFileBytes(ini, text);
    }
    EXPECT_TRUE(RunStage());
    EXPECT_TRUE(m_Swapper.m_Requests.empty());
    EXPECT_TRUE(m_Errors.m_Errors.empty());
    EXPECT_TRUE(m_Progress.m_Books.empty());
    EXPECT_EQ(leftOut(), std::vector<std::string>{third});

    // An action outside 1 to 6 stops the run at that record.
    withDisks("3");
    CloseLibrary();
    krd::testing::EndThreadTables();
    {
        KrdSwap swap;
        swap.SetFolders(WinPath(Drive()), WinPath(Product()));
        // The first disk's book: the first record carried out.
        int lRow = 0;
        std::unique_ptr<KrdSwapDO> pRecord;
        while ((pRecord = swap.GetRecordAt(lRow)) && pRecord->GetDiskNumber() != 1) {
            ++lRow;
        }
        ASSERT_NE(pRecord, nullptr);
        pRecord->SetAction(7);
        ASSERT_TRUE(swap.UpdateRecordByRow(*pRecord, lRow));
    }
    krd::testing::EndThreadTables();
    m_Errors.m_Errors.clear();
    m_Progress.m_Books.clear();
    EXPECT_FALSE(RunStage());
    ASSERT_EQ(m_Errors.m_Errors.size(), 1u);
    EXPECT_EQ(m_Errors.m_Errors[0].rfind(std::to_string(KreInstallEngine::kMessageRunStopped), 0),
              0u);
    EXPECT_EQ(m_Progress.m_Books.size(), 1u);
}

// A cancel that came before a record (between two books, or during one without copies) ends
// the run before that record starts: nothing more is carried out and nothing is reported.
TEST_F(InstallStageTest, ACancelBeforeARecordEndsTheRunBeforeIt) {
    PrepareStage("installed", {{1, 1}, {2, 2}, {3, 2}, {4, 1}, {5, 2}, {6, 1}, {7, 1}});
    MakeStageEngine();
    m_pEngine->Cancel();
    EXPECT_FALSE(m_pEngine->Run());
    EXPECT_TRUE(m_Progress.m_Books.empty());
    EXPECT_TRUE(m_Swapper.m_Requests.empty());
    EXPECT_TRUE(m_Errors.m_Errors.empty());
}

// A disk given up stays given up for the rest of the run: it is not asked for again, its books
// are passed over without a report and without changing the result, and the run lists them;
// the disk after it is asked for as usual.
TEST_F(InstallStageTest, AGivenUpDiskIsNotAskedForAgainAndItsBooksPassQuietly) {
    // Disk 2 holds the books of statuses 2 and 5, disk 3 those of 3 and 6.
    PrepareStage("installed", {{1, 1}, {2, 2}, {3, 2}, {4, 1}, {5, 2}, {6, 1}, {7, 1}});
    m_Swapper.m_GiveUp = {2};
    std::map<int, TreeMap> before;
    for (const int lStatus : {2, 5}) {
        before[lStatus] = Tree(Book(IsbnOfStatus(lStatus)));
    }
    EXPECT_TRUE(RunStage());
    EXPECT_EQ(m_Swapper.m_Requests, (std::vector<std::uint16_t>{2, 3}));
    EXPECT_TRUE(m_Errors.m_Errors.empty());
    std::vector<std::string> leftOut;
    for (const KreLeftOutBook& book : m_pEngine->GetLeftOutBooks()) {
        EXPECT_EQ(book.m_Reason, KreLeftOutBook::Reason::kDiskGivenUp);
        EXPECT_EQ(book.m_DiskNumber, 2);
        leftOut.push_back(NarrowText(book.m_Isbn));
    }
    std::sort(leftOut.begin(), leftOut.end());
    std::vector<std::string> expected = {IsbnOfStatus(2), IsbnOfStatus(5)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(leftOut, expected);
    // Only disk 3's book was carried out.
    EXPECT_EQ(m_Progress.m_Books, std::vector<wstring>{WidenText(IsbnOfStatus(3))});
    for (const int lStatus : {2, 5}) {
        EXPECT_SAME_TREE(Tree(Book(IsbnOfStatus(lStatus))), before[lStatus]);
    }
}

// A new book that names no shelf (neither its attributes nor its template set have a "Default
// Bookshelf") is installed all the same and stays on no shelf; the run is done.
TEST_F(InstallStageTest, ANewBookThatNamesNoShelfIsInstalledOnNoShelf) {
    PrepareStage("fresh", {{7, 2}});
    const std::string shelfless = IsbnOnDisk(2);
    {
        KrdPreferences attributes;
        ASSERT_TRUE(attributes.Open(WinPath(SetDiskBook(shelfless) / "attributes")));
        wstring shelf;
        ASSERT_TRUE(attributes.GetString(u"Default Bookshelf", shelf));
        ASSERT_TRUE(attributes.RemoveEntry(u"Default Bookshelf", shelf));
    }
    krd::testing::EndThreadTables();
    EXPECT_TRUE(RunStage());
    EXPECT_TRUE(m_Errors.m_Errors.empty());
    EXPECT_TRUE(m_pEngine->GetLeftOutBooks().empty());
    for (const auto& [isbn, lDisk] : m_Disks) {
        SCOPED_TRACE(isbn);
        EXPECT_TRUE(HasRow(isbn));
        EXPECT_SAME_TREE(InstalledFiles(isbn), ExpectedFrom(SetDiskBook(isbn), false));
        EXPECT_EQ(CountOnShelves(isbn), isbn == shelfless ? 0 : 1);
    }
    KrdBookDO* pBook = m_pLibrary->GetBookDO(WidenText(shelfless));
    ASSERT_NE(pBook, nullptr);
    EXPECT_EQ(pBook->GetBookShelf(), nullptr);
    ExpectNoLeftovers();
    // Run again: every record is done; nothing is carried out or asked for.
    m_Swapper.m_Requests.clear();
    m_Progress.m_Books.clear();
    EXPECT_TRUE(RunStage());
    EXPECT_TRUE(m_Progress.m_Books.empty());
    EXPECT_TRUE(m_Swapper.m_Requests.empty());
}

// The faults, each in a child process that runs the whole stage over the fresh set (one new
// book per disk) or, for a reinstall, over the installed set.
TEST_F(InstallStageTest, FaultsLeaveEachBookWholeOrAbsentAndAreReported) {
    const std::string failed = std::to_string(KreInstallEngine::kMessageBookFailed) + " ";
    const std::string damaged = std::to_string(KreInstallEngine::kMessageBookDamaged) + " ";
    const std::string stopped = std::to_string(KreInstallEngine::kMessageRunStopped) + " ";
    struct Case {
        const char* m_pName;
        std::function<std::vector<std::string>()> m_Prepare;  // the options
        std::function<void(const std::vector<std::string>&)> m_Check;
    };
    const Case cases[] = {
        {"a given-up disk",
         [this]() {
             PrepareStage("fresh", {{7, 2}});
             return std::vector<std::string>{"--give-up", "2"};
         },
         [&](const std::vector<std::string>& in_Lines) {
             EXPECT_EQ(Matching(in_Lines, "disk "), (std::vector<std::string>{"disk 2", "disk 3"}));
             EXPECT_TRUE(Matching(in_Lines, "error ").empty());
             EXPECT_EQ(Matching(in_Lines, "result "), std::vector<std::string>{"result 1"});
             EXPECT_EQ(Matching(in_Lines, "left out "),
                       std::vector<std::string>{"left out " + IsbnOnDisk(2) + " given-up"});
             EXPECT_FALSE(HasRow(IsbnOnDisk(2)));
             EXPECT_FALSE(fs::exists(Book(IsbnOnDisk(2))));
             EXPECT_TRUE(HasRow(IsbnOnDisk(1)));
             EXPECT_TRUE(HasRow(IsbnOnDisk(3)));
         }},
        {"a full disk",
         [this]() {
             PrepareStage("fresh", {{7, 2}});
             const fs::path big =
                 m_Root / "disk3" / "Data" / "Books" / IsbnOnDisk(3) / "data0001" / "big.htm";
             WriteFileBytes(big, std::string(2 << 20, 'x'));
             return std::vector<std::string>{"--file-size-limit", std::to_string(1 << 20)};
         },
         [&](const std::vector<std::string>& in_Lines) {
             EXPECT_EQ(Matching(in_Lines, "error "),
                       std::vector<std::string>{"error " + failed + m_Names[IsbnOnDisk(3)]});
             // The cause travels with the message: the write that failed, in the book's copy.
             const std::vector<std::string> causes = Matching(in_Lines, "cause ");
             ASSERT_EQ(causes.size(), 1u);
             EXPECT_NE(causes[0].find(IsbnOnDisk(3)), std::string::npos) << causes[0];
             EXPECT_NE(causes[0].find("File too large"), std::string::npos) << causes[0];
             EXPECT_EQ(Matching(in_Lines, "result "), std::vector<std::string>{"result 0"});
             EXPECT_FALSE(HasRow(IsbnOnDisk(3)));
             EXPECT_FALSE(fs::exists(Book(IsbnOnDisk(3))));
             EXPECT_TRUE(HasRow(IsbnOnDisk(1)));
             EXPECT_TRUE(HasRow(IsbnOnDisk(2)));
         }},
        {"a truncated library entry",
         [this]() {
             PrepareStage("fresh", {{7, 2}});
             fs::resize_file(m_Root / "disk2" / "Data" / "Books" / IsbnOnDisk(2) / "libentry.dbf",
                             40);
             return std::vector<std::string>{};
         },
         [&](const std::vector<std::string>& in_Lines) {
             const std::vector<std::string> errors = Matching(in_Lines, "error ");
             ASSERT_EQ(errors.size(), 2u);
             EXPECT_EQ(errors[0].rfind("error " + damaged, 0), 0u) << errors[0];
             EXPECT_NE(errors[0].find(IsbnOnDisk(2) + "\\libentry.dbf"), std::string::npos);
             EXPECT_EQ(errors[1], "error " + stopped + m_Names[IsbnOnDisk(2)]);
             // The stop names the damaged table as its cause.
             const std::vector<std::string> causes = Matching(in_Lines, "cause ");
             ASSERT_EQ(causes.size(), 1u);
             EXPECT_NE(causes[0].find("libentry"), std::string::npos) << causes[0];
             EXPECT_EQ(Matching(in_Lines, "result "), std::vector<std::string>{"result 0"});
             EXPECT_FALSE(HasRow(IsbnOnDisk(2)));
             EXPECT_FALSE(fs::exists(Book(IsbnOnDisk(2))));
             EXPECT_TRUE(HasRow(IsbnOnDisk(1)));
             // The run stopped there.
             EXPECT_TRUE(Matching(in_Lines, "book " + IsbnOnDisk(3)).empty());
         }},
        {"a book folder without its library entry",
         [this]() {
             PrepareStage("fresh", {{7, 2}});
             for (const char* pExtension : {".dbf", ".cdx", ".fpt"}) {
                 fs::remove(m_Root / "disk2" / "Data" / "Books" / IsbnOnDisk(2) /
                            (std::string("libentry") + pExtension));
             }
             return std::vector<std::string>{};
         },
         [&](const std::vector<std::string>& in_Lines) {
             EXPECT_EQ(Matching(in_Lines, "error "),
                       std::vector<std::string>{"error " + stopped + m_Names[IsbnOnDisk(2)]});
             // Nothing is damaged: the entry is missing, and the message says where it was
             // looked for.
             const std::vector<std::string> causes = Matching(in_Lines, "cause ");
             ASSERT_EQ(causes.size(), 1u);
             EXPECT_NE(causes[0].find(IsbnOnDisk(2) + "\\libentry"), std::string::npos)
                 << causes[0];
             EXPECT_FALSE(HasRow(IsbnOnDisk(2)));
             EXPECT_FALSE(fs::exists(Book(IsbnOnDisk(2))));
             EXPECT_TRUE(HasRow(IsbnOnDisk(1)));
             EXPECT_TRUE(Matching(in_Lines, "book " + IsbnOnDisk(3)).empty());
         }},
        {"a corrupt table in the book",
         [this]() {
             PrepareStage("fresh", {{7, 2}});
             WriteFileBytes(m_Root / "disk2" / "Data" / "Books" / IsbnOnDisk(2) / "attributes.dbf",
                            "not a table at all, but long enough to be read as a header...");
             return std::vector<std::string>{};
         },
         [&](const std::vector<std::string>& in_Lines) {
             const std::vector<std::string> errors = Matching(in_Lines, "error ");
             ASSERT_EQ(errors.size(), 2u);
             EXPECT_EQ(errors[0].rfind("error " + damaged, 0), 0u) << errors[0];
             EXPECT_NE(errors[0].find(IsbnOnDisk(2) + "\\attributes.dbf"), std::string::npos);
             EXPECT_EQ(errors[1], "error " + stopped + m_Names[IsbnOnDisk(2)]);
             // The stop names the damaged table as its cause.
             const std::vector<std::string> causes = Matching(in_Lines, "cause ");
             ASSERT_EQ(causes.size(), 1u);
             EXPECT_NE(causes[0].find("attributes"), std::string::npos) << causes[0];
             EXPECT_FALSE(HasRow(IsbnOnDisk(2)));
             EXPECT_FALSE(fs::exists(Book(IsbnOnDisk(2))));
             EXPECT_EQ(CountOnShelves(IsbnOnDisk(2)), 0);
             EXPECT_TRUE(HasRow(IsbnOnDisk(1)));
             EXPECT_TRUE(Matching(in_Lines, "book " + IsbnOnDisk(3)).empty());
         }},
        {"a full disk when the book is registered",
         [this]() {
             PrepareStage("fresh", {{7, 2}});
             setenv("QUILLORA_INSTALL_FULL_DISK_AT", "register:2", 1);
             return std::vector<std::string>{};
         },
         [&](const std::vector<std::string>& in_Lines) {
             unsetenv("QUILLORA_INSTALL_FULL_DISK_AT");
             EXPECT_EQ(Matching(in_Lines, "error "),
                       std::vector<std::string>{"error " + stopped + m_Names[IsbnOnDisk(2)]});
             // The table step that failed names its table and the cause.
             const std::vector<std::string> causes = Matching(in_Lines, "cause ");
             ASSERT_EQ(causes.size(), 1u);
             EXPECT_NE(causes[0].find("cannot "), std::string::npos) << causes[0];
             EXPECT_NE(causes[0].find(".dbf"), std::string::npos) << causes[0];
             EXPECT_NE(causes[0].find("No space left on device"), std::string::npos) << causes[0];
             EXPECT_FALSE(HasRow(IsbnOnDisk(2)));
             EXPECT_TRUE(HasRow(IsbnOnDisk(1)));
             // The append that failed left the library's index byte for byte as a run killed
             // just before the registration leaves it: no entry, no page, no repair pending.
             const fs::path index = Product() / "Data" / "library.cdx";
             const std::string cut = ReadFileBytes(index);
             ClearStage();
             PrepareStage("fresh", {{7, 2}});
             int lExit = 0;
             RunStageInChild({"--kill-at", "committed:2"}, &lExit);
             EXPECT_EQ(lExit, -1);
             EXPECT_TRUE(ReadFileBytes(index) == cut) << "library.cdx changed";
         }},
        {"a cancel in the middle of a copy",
         [this]() {
             PrepareStage("fresh", {{7, 2}});
             return std::vector<std::string>{"--cancel-at-half", IsbnOnDisk(2)};
         },
         [&](const std::vector<std::string>& in_Lines) {
             EXPECT_TRUE(Matching(in_Lines, "error ").empty());
             EXPECT_EQ(Matching(in_Lines, "result "), std::vector<std::string>{"result 0"});
             EXPECT_TRUE(HasRow(IsbnOnDisk(1)));
             EXPECT_FALSE(HasRow(IsbnOnDisk(2)));
             EXPECT_FALSE(fs::exists(Book(IsbnOnDisk(2))));
             // The run ended after that book.
             EXPECT_FALSE(HasRow(IsbnOnDisk(3)));
             EXPECT_EQ(Matching(in_Lines, "book " + IsbnOnDisk(3)).size(), 0u);
         }},
        {"a failed reinstall",
         [this]() {
             PrepareStage("installed", {{1, 1}, {2, 2}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}});
             const std::string isbn = IsbnOfStatus(2);
             fs::create_directory_symlink(
                 ".", m_Root / "disk2" / "Data" / "Books" / isbn / "data0001" / "zz");
             m_Before = Tree(Book(isbn));
             return std::vector<std::string>{};
         },
         [&](const std::vector<std::string>& in_Lines) {
             const std::string isbn = IsbnOfStatus(2);
             EXPECT_EQ(Matching(in_Lines, "error "),
                       std::vector<std::string>{"error " + failed + m_Names[isbn]});
             EXPECT_EQ(Matching(in_Lines, "result "), std::vector<std::string>{"result 0"});
             EXPECT_SAME_TREE(Tree(Book(isbn)), m_Before);
             EXPECT_TRUE(HasRow(isbn));
             EXPECT_EQ(CountOnShelves(isbn), 1);
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pName);
        ClearStage();
        const std::vector<std::string> options = test.m_Prepare();
        const std::vector<std::string> lines = RunStageInChild(options);
        std::string output;
        for (const std::string& line : lines) {
            output += line + "\n";
        }
        SCOPED_TRACE(output);
        ExpectNoLeftovers();
        // The library opened again, as the checks read it; its tables read by python3-dbf.
        OpenStageLibrary();
        test.m_Check(lines);
    }
}

// Another program holds a record of the tree table of a book the stage reinstalls: through our
// table layer, as a program of ours that edits it does, or with a POSIX lock, as a program that
// is not ours does. The book is not replaced under it (its folder as it was, its row and shelf
// place kept): its message's cause names the table and says it is in use, and the run goes on.
// Once the holder is gone, the stage run again replaces the book.
TEST_F(InstallStageTest, ABookWhoseTableAnotherProgramHoldsIsReplacedOnlyOnceItIsFree) {
    const std::string failed = std::to_string(KreInstallEngine::kMessageBookFailed) + " ";
    for (const std::string lock : {"lock-record", "lock-from-record"}) {
        SCOPED_TRACE(lock);
        ClearStage();
        PrepareStage("installed", {{1, 1}, {2, 2}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}});
        const std::string isbn = IsbnOfStatus(2);
        WriteFile(Book(isbn) / "stale.txt", "a file the disk no longer has");
        const TreeMap before = Tree(Book(isbn));
        const fs::path tree = Book(isbn) / "tree";
        std::vector<std::string> lines;
        {
            const krd::testing::ExclusiveFileHolder holder(std::vector<std::string>{
                lock, lock == "lock-record" ? NarrowText(WinPath(tree)) : tree.string() + ".dbf",
                "1"});
            ASSERT_TRUE(holder.IsHolding());
            lines = RunStageInChild({});
            EXPECT_SAME_TREE(Tree(Book(isbn)), before);
        }
        EXPECT_EQ(Matching(lines, "error "),
                  std::vector<std::string>{"error " + failed + m_Names[isbn]});
        const std::vector<std::string> causes = Matching(lines, "cause ");
        ASSERT_EQ(causes.size(), 1u) << ::testing::PrintToString(lines);
        for (const std::string& expected : {tree.string() + ".dbf", std::string("in use")}) {
            EXPECT_NE(causes[0].find(expected), std::string::npos) << expected << "\n" << causes[0];
        }
        ExpectNoLeftovers();
        OpenStageLibrary();
        EXPECT_TRUE(HasRow(isbn));
        EXPECT_EQ(CountOnShelves(isbn), 1);

        lines = RunStageInChild({});
        EXPECT_TRUE(Matching(lines, "error ").empty()) << ::testing::PrintToString(lines);
        EXPECT_FALSE(fs::exists(Book(isbn) / "stale.txt"));
        ExpectNoLeftovers();
    }
}

// A child killed with SIGKILL in the middle of a large book's copy; the stage run again
// completes: every chosen book installed once and whole, on its shelf once, no staging
// folder left, and the library's tables readable by python3-dbf.
TEST_F(InstallStageTest, ARunKilledInTheMiddleOfACopyCompletesWhenRunAgain) {
    PrepareStage("fresh", {{7, 2}});
    const std::string large = IsbnOnDisk(2);
    WriteFileBytes(m_Root / "disk2" / "Data" / "Books" / large / "data0001" / "large.htm",
                   std::string(8 << 20, 'p'));
    int lExit = 0;
    const std::vector<std::string> lines = RunStageInChild({"--kill-at-half", large}, &lExit);
    EXPECT_EQ(lExit, -1);
    EXPECT_TRUE(Matching(lines, "result ").empty());
    EXPECT_EQ(Matching(lines, "book " + large).size(), 1u);
    // The killed copy left its staging folder; the first book is in.
    EXPECT_TRUE(fs::exists(Books() / (large + ".adding")));
    EXPECT_TRUE(HasRow(IsbnOnDisk(1)));
    EXPECT_FALSE(HasRow(large));

    // The drive still holds disk 2, as the killed run left it; the user puts disk 1 back.
    fs::remove(Drive());
    fs::create_directory_symlink(m_Root / "disk1", Drive());
    const std::vector<std::string> again = RunStageInChild({});
    EXPECT_EQ(Matching(again, "result "), std::vector<std::string>{"result 1"});
    ExpectNoLeftovers();
    OpenStageLibrary();
    for (const auto& [isbn, lDisk] : m_Disks) {
        SCOPED_TRACE(isbn);
        EXPECT_EQ(CountOnShelves(isbn), 1);
        EXPECT_SAME_TREE(InstalledFiles(isbn), ExpectedFrom(SetDiskBook(isbn), false));
    }
    std::map<std::string, int> rows;
    for (const std::string& row : LibraryRows()) {
        for (const auto& [isbn, lDisk] : m_Disks) {
            rows[isbn] += row.find("ISBN=" + Hex(isbn) + " ") != std::string::npos ? 1 : 0;
        }
    }
    for (const auto& [isbn, lDisk] : m_Disks) {
        EXPECT_EQ(rows[isbn], 1) << isbn;
    }
    // The run made the fresh bookcase's shelves, each in sorted place.
    EXPECT_EQ(Bookcase().size(), 3u);
    ExpectShelvesSorted();
}

// The library as a run leaves it: the library table's rows, each shelf with its books in
// order, and every file of the product folder but the swap table (whose install statuses the
// run writes) and the work folder.
struct LibrarySnapshot {
    std::vector<std::string> m_Rows;
    std::vector<std::pair<std::string, std::vector<std::string>>> m_Shelves;
    TreeMap m_Files;
    // Each book's attributes (NAME/VALUE pairs).
    std::map<std::string, std::map<std::string, std::string>> m_Attributes;
};

class InstallRerunTest : public InstallStageTest {
protected:
    LibrarySnapshot Snapshot() {
        LibrarySnapshot snapshot;
        snapshot.m_Rows = LibraryRows();
        std::sort(snapshot.m_Rows.begin(), snapshot.m_Rows.end());
        for (const auto& [pShelf, books] : Bookcase()) {
            wstring name;
            snapshot.m_Shelves.emplace_back(NarrowText(pShelf->GetDisplayName(name, 0)), books);
        }
        snapshot.m_Files =
            Tree(Product(), {"Temp", "swap.dbf", "swap.cdx", "swap.fpt", "attributes.dbf",
                             "attributes.fpt", "attributes.cdx", "QXBsizes.cdx"});
        for (const auto& [isbn, lDisk] : m_Disks) {
            snapshot.m_Attributes[isbn] = Attributes(Book(isbn));
        }
        return snapshot;
    }
    // The same set installed by one run that nothing cuts, in a fresh copy of the set.
    LibrarySnapshot UncutInstall() {
        CloseLibrary();
        krd::testing::EndThreadTables();
        fs::remove_all(TempPath("set"));
        PrepareStage("fresh", {{7, 2}});
        EXPECT_EQ(Matching(RunStageInChild({}), "result "), std::vector<std::string>{"result 1"});
        OpenStageLibrary();
        return Snapshot();
    }
    void ExpectSameLibrary(const LibrarySnapshot& in_Actual, const LibrarySnapshot& in_Expected) {
        EXPECT_EQ(in_Actual.m_Rows, in_Expected.m_Rows);
        EXPECT_EQ(in_Actual.m_Shelves, in_Expected.m_Shelves);
        EXPECT_SAME_TREE(in_Actual.m_Files, in_Expected.m_Files);
        EXPECT_EQ(in_Actual.m_Attributes, in_Expected.m_Attributes);
    }
    // The install statuses of the product's swap table, by ISBN.
    std::map<std::string, int> Statuses() {
        std::map<std::string, int> statuses;
        KrdSwap swap;
        swap.SetFolders(WinPath(Drive()), WinPath(Product()));
        for (int lRow = 0;; ++lRow) {
            std::unique_ptr<KrdSwapDO> pRecord = swap.GetRecordAt(lRow);
            if (!pRecord) {
                break;
            }
            statuses[NarrowText(pRecord->GetISBN())] = pRecord->GetStatus();
        }
        return statuses;
    }
};

// The steps of a book at which the engine's kill hook cuts a run ("<point>:<n>": the n-th
// book of the fresh set, one book per disk, to reach the point).
class InstallKillTest : public InstallRerunTest,
                        public ::testing::WithParamInterface<const char*> {};

// The run killed at one step of one book, then run again with disk 1 put back: the library
// (its rows, its shelves and their books, its files) is that of a run nothing cut, and every
// record says its book is installed. The second run carries out only the books the first did
// not record as done: the book in hand and those after it (the set's books go one to a disk,
// in disk order).
TEST_P(InstallKillTest, ARunKilledAtAStepOfABookEndsAsAnUncutRunWhenRunAgain) {
    PrepareStage("fresh", {{7, 2}});
    int lExit = 0;
    const std::vector<std::string> killed = RunStageInChild({"--kill-at", GetParam()}, &lExit);
    ASSERT_EQ(lExit, -1) << "not killed at " << GetParam();
    EXPECT_TRUE(Matching(killed, "result ").empty());
    fs::remove(Drive());
    fs::create_directory_symlink(m_Root / "disk1", Drive());
    const std::vector<std::string> again = RunStageInChild({});
    EXPECT_TRUE(Matching(again, "error ").empty());
    EXPECT_EQ(Matching(again, "result "), std::vector<std::string>{"result 1"});
    const std::string point = GetParam();
    const int lInHand = std::stoi(point.substr(point.find(':') + 1));
    const int lFirstUndone = point.rfind("recorded", 0) == 0 ? lInHand + 1 : lInHand;
    std::vector<std::string> expectedBooks;
    for (int lDisk = lFirstUndone; lDisk <= 3; ++lDisk) {
        expectedBooks.push_back("book " + IsbnOnDisk(lDisk) + " " +
                                std::to_string(KrdSwapDO::kActionFull));
    }
    EXPECT_EQ(Matching(again, "book "), expectedBooks);
    ExpectNoLeftovers();
    for (const auto& [isbn, lStatus] : Statuses()) {
        EXPECT_EQ(lStatus, KrdSwapDO::kStatusFull) << isbn;
    }
    OpenStageLibrary();
    const LibrarySnapshot cut = Snapshot();
    for (const auto& [isbn, lDisk] : m_Disks) {
        EXPECT_EQ(CountOnShelves(isbn), 1) << isbn;
    }
    ExpectSameLibrary(cut, UncutInstall());
}

INSTANTIATE_TEST_SUITE_P(Points, InstallKillTest,
                         ::testing::Values("copied:1", "fonts:2", "templates:3", "committed:1",
                                           "committed:2", "registered:1", "registered:2",
                                           "registered:3", "shelved:2", "shelved:3", "recorded:1",
                                           "recorded:3"),
                         [](const ::testing::TestParamInfo<const char*>& in_Info) {
                             std::string name = in_Info.param;
                             std::replace(name.begin(), name.end(), ':', '_');
                             return name;
                         });

// A disk that fills up during the run (the file layer fails every write once the budget is
// spent), then space freed and the stage run again with disk 1 put back: the rerun completes
// without a message, and the library is that of a run nothing cut. The budgets cut the run
// while the fresh library's tables are made, in the first book's copy, between books and in
// the last one.
class InstallFullDiskTest : public InstallRerunTest, public ::testing::WithParamInterface<int> {};

TEST_P(InstallFullDiskTest, TheFirstRunAfterSpaceIsFreedCompletes) {
    PrepareStage("fresh", {{7, 2}});
    int lExit = 0;
    const std::vector<std::string> full =
        RunStageInChild({"--fail-writes-after", std::to_string(GetParam())}, &lExit);
    std::string output;
    for (const std::string& line : full) {
        output += line + "\n";
    }
    SCOPED_TRACE(output);
    // The budget cut the first run: a book failed or stopped it.
    EXPECT_NE(Matching(full, "result "), std::vector<std::string>{"result 1"});
    fs::remove(Drive());
    fs::create_directory_symlink(m_Root / "disk1", Drive());
    const std::vector<std::string> again = RunStageInChild({});
    std::string againOutput;
    for (const std::string& line : again) {
        againOutput += line + "\n";
    }
    SCOPED_TRACE(againOutput);
    EXPECT_TRUE(Matching(again, "error ").empty());
    EXPECT_TRUE(Matching(again, "exception ").empty());
    EXPECT_EQ(Matching(again, "result "), std::vector<std::string>{"result 1"});
    ExpectNoLeftovers();
    OpenStageLibrary();
    LibrarySnapshot rerun = Snapshot();
    for (const auto& [isbn, lDisk] : m_Disks) {
        EXPECT_EQ(CountOnShelves(isbn), 1) << isbn;
    }
    // An append cut by the full disk may leave pages its index took on the index's free list,
    // and a write-back cut there leaves its index marked unfinished, which the next open
    // rebuilds: the same keys (the lookups above found every book), their own page layout.
    LibrarySnapshot uncut = UncutInstall();
    for (LibrarySnapshot* pSnapshot : {&rerun, &uncut}) {
        std::erase_if(pSnapshot->m_Files, [](const auto& in_Entry) {
            return fs::path(in_Entry.first).extension() == ".cdx";
        });
    }
    ExpectSameLibrary(rerun, uncut);
}

INSTANTIATE_TEST_SUITE_P(Budgets, InstallFullDiskTest,
                         ::testing::Values(0, 1000, 5000, 20000, 60000, 150000, 400000, 1000000,
                                           3000000));

// A run killed in the middle of the second book, then the choice made again (the product's
// table built anew from the library, every book in full) and the stage run again: the first
// book, installed in full at the disk's version, has the status that action gives and is
// passed over; only the second and third are copied.
TEST_F(InstallRerunTest, AChoiceMadeAgainAfterAKillCopiesOnlyTheBooksNotInstalled) {
    PrepareStage("fresh", {{7, 2}});
    int lExit = 0;
    RunStageInChild({"--kill-at", "copied:2"}, &lExit);
    ASSERT_EQ(lExit, -1);
    fs::remove(Drive());
    fs::create_directory_symlink(m_Root / "disk1", Drive());
    {
        KrdSwap swap;
        swap.SetFolders(WinPath(Drive()), WinPath(Product()));
        swap.BuildTable();
        ASSERT_TRUE(swap.SetInstallLevel(2));
    }
    krd::testing::EndThreadTables();
    EXPECT_EQ(Statuses()[IsbnOnDisk(1)], KrdSwapDO::kStatusFull);
    const std::vector<std::string> again = RunStageInChild({});
    EXPECT_EQ(Matching(again, "result "), std::vector<std::string>{"result 1"});
    const std::string full = " " + std::to_string(KrdSwapDO::kActionFull);
    EXPECT_EQ(Matching(again, "book "), (std::vector<std::string>{"book " + IsbnOnDisk(2) + full,
                                                                  "book " + IsbnOnDisk(3) + full}));
    ExpectNoLeftovers();
    OpenStageLibrary();
    for (const auto& [isbn, lDisk] : m_Disks) {
        EXPECT_EQ(CountOnShelves(isbn), 1) << isbn;
    }
}

// A book the user took off every shelf after its install stays off the shelves when the stage
// is run again: its record says it is installed.
TEST_F(InstallRerunTest, ABookTakenOffItsShelfStaysOffWhenTheStageRunsAgain) {
    PrepareStage("fresh", {{7, 2}});
    EXPECT_EQ(Matching(RunStageInChild({}), "result "), std::vector<std::string>{"result 1"});
    const std::string isbn = IsbnOnDisk(2);
    OpenStageLibrary();
    KreShelfEngine* pShelves = m_pEngine->GetShelfEngine();
    KrdBookDO* pBook = m_pLibrary->GetBookDO(WidenText(isbn));
    ASSERT_NE(pBook, nullptr);
    for (auto& [pShelf, books] : Bookcase()) {
        if (std::count(books.begin(), books.end(), isbn) == 0) {
            continue;
        }
        KrnDONav shelves(*pShelves->GetBookcaseNav(), true);
        ASSERT_TRUE(pShelves->FindInNav(&shelves, pShelf.get(), true));
        std::unique_ptr<KrnDONav> pNav = pShelves->NewBookcaseNav(shelves.GetCurrentDO());
        ASSERT_NE(pNav, nullptr);
        std::uint8_t code = 0;
        ASSERT_TRUE(pShelves->RemoveBookFromShelf(code, pBook, pNav.get()));
    }
    ASSERT_EQ(CountOnShelves(isbn), 0);
    fs::remove(Drive());
    fs::create_directory_symlink(m_Root / "disk1", Drive());
    const std::vector<std::string> again = RunStageInChild({});
    EXPECT_EQ(Matching(again, "result "), std::vector<std::string>{"result 1"});
    OpenStageLibrary();
    EXPECT_EQ(CountOnShelves(isbn), 0);
    EXPECT_TRUE(HasRow(isbn));
    EXPECT_EQ(CountOnShelves(IsbnOnDisk(1)), 1);
}

// The drive holds another disk of the set when the stage starts (the last disk of an earlier
// run): disk 1 is asked for before its first book, and the run installs every book once. A
// run killed while it reads disk 3 is completed by the next run with disk 3 still in the drive.
TEST_F(InstallRerunTest, ARunStartedWithALaterDiskInTheDriveAsksForDiskOne) {
    PrepareStage("fresh", {{7, 2}});
    fs::remove(Drive());
    fs::create_directory_symlink(m_Root / "disk3", Drive());
    const std::vector<std::string> lines = RunStageInChild({});
    EXPECT_EQ(Matching(lines, "disk "), (std::vector<std::string>{"disk 1", "disk 2", "disk 3"}));
    EXPECT_TRUE(Matching(lines, "error ").empty());
    EXPECT_EQ(Matching(lines, "result "), std::vector<std::string>{"result 1"});
    OpenStageLibrary();
    for (const auto& [isbn, lDisk] : m_Disks) {
        EXPECT_TRUE(HasRow(isbn)) << isbn;
        EXPECT_EQ(CountOnShelves(isbn), 1) << isbn;
    }
    EXPECT_EQ(LibraryRows().size(), m_Disks.size());
}

TEST_F(InstallRerunTest, ARunKilledOnDiskThreeCompletesWithThatDiskInTheDrive) {
    PrepareStage("fresh", {{7, 2}});
    int lExit = 0;
    const std::vector<std::string> killed = RunStageInChild({"--kill-at", "copied:3"}, &lExit);
    ASSERT_EQ(lExit, -1);
    EXPECT_EQ(Matching(killed, "disk "), (std::vector<std::string>{"disk 2", "disk 3"}));
    ASSERT_EQ(fs::read_symlink(Drive()).filename(), "disk3");
    // Run again as it was left, then once more after the complete run: the second finds
    // every record done and asks for no disk.
    const std::vector<std::vector<std::string>> disksAsked = {{"disk 3"}, {}};
    for (const std::vector<std::string>& asked : disksAsked) {
        SCOPED_TRACE(asked.size());
        const std::vector<std::string> again = RunStageInChild({});
        EXPECT_EQ(Matching(again, "disk "), asked);
        EXPECT_TRUE(Matching(again, "error ").empty());
        EXPECT_EQ(Matching(again, "result "), std::vector<std::string>{"result 1"});
        ExpectNoLeftovers();
        OpenStageLibrary();
        for (const auto& [isbn, lDisk] : m_Disks) {
            EXPECT_TRUE(HasRow(isbn)) << isbn;
            EXPECT_EQ(CountOnShelves(isbn), 1) << isbn;
        }
        EXPECT_EQ(LibraryRows().size(), m_Disks.size());
        CloseLibrary();
    }
}

}  // namespace
