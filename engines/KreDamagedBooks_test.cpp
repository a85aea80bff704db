// The reader over a library with a damaged book: the navigator's library fixture (three books,
// the sample's installed book 1 among them) with book 1's tree table cut or emptied.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Navigator/Source/KrnDONav.h"
#include "Navigator/Source/NavigatorLibraryFixture.h"
#include "engines/KrGuiEngine.h"
#include "engines/KreBinderHandler.h"
#include "engines/KreBookEngine.h"
#include "engines/KreHandlerBase.h"
#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "library/KrdLibrary.h"
#include "storage/KrdThreadTableState.h"

namespace {

class DamagedBookTest : public krn::testing::NavigatorLibraryTest {
protected:
    void TearDown() override {
        DestroyGuiEngine();
        NavigatorLibraryTest::TearDown();
    }
};

TEST_F(DamagedBookTest, ACutTreeTableDoesNotStopTheReader) {
    const std::filesystem::path tree = BookFolder() / "tree.dbf";
    ASSERT_TRUE(std::filesystem::exists(tree));
    for (const std::uintmax_t lSize : {std::filesystem::file_size(tree) / 2, std::uintmax_t{0}}) {
        SCOPED_TRACE(lSize);
        std::filesystem::resize_file(tree, lSize);
        KrGuiEngine* pEngine =
            CreateGuiEngine(quillora::testing::WinPath(m_Root / "Program" / "Engine.dll"));
        ASSERT_NE(nullptr, pEngine);
        pEngine->SetRootFallback(true);
        ASSERT_TRUE(pEngine->OpenLibrary(8));
        try {
            pEngine->CreateEngines(false);
        } catch (const KruException& error) {
            ADD_FAILURE() << "CreateEngines threw " << error.GetCode() << ": "
                          << NarrowText(error.GetMessage());
        }
        // The book is noted once, by its name and the cause, however often it is walked.
        ASSERT_NE(nullptr, pEngine->GetLibrary());
        KreBookHandler* pBooks = pEngine->GetBookHandler();
        ASSERT_NE(nullptr, pBooks);
        const std::vector<wstring>& notes = pEngine->GetLibrary()->GetUnreadableBooks();
        ASSERT_EQ(1u, notes.size());
        EXPECT_NE(wstring::npos, notes[0].find(u"Handbook")) << NarrowText(notes[0]);
        EXPECT_NE(wstring::npos, notes[0].find(u"tree")) << NarrowText(notes[0]);
        DestroyGuiEngine();
    }
}

// Walks every book the book list shows, with the checks of the navigator captured: each book
// is set into the handler and its display walked item by item (each item opened), by position
// and by scroll position.
void WalkBooks(KrGuiEngine& io_Engine) {
    KreBookHandler* pHandler = io_Engine.GetBookHandler();
    KreBookEngine* pBookEngine = io_Engine.GetBookEngine();
    ASSERT_NE(nullptr, pHandler);
    ASSERT_NE(nullptr, pBookEngine);
    std::vector<std::unique_ptr<KrdDO>> books;
    {
        KrnDONav list(*pBookEngine->GetNavigator(), true);
        for (KrdDO* pDO = list.GoToFirst(); pDO != nullptr; pDO = list.GoToNext()) {
            books.push_back(pDO->Clone());
        }
    }
    constexpr int kMostSteps = 500;
    for (const std::unique_ptr<KrdDO>& pBook : books) {
        pHandler->SetBook(pBook.get());
        KrnDONav* pDisplay = pHandler->GetDisplayNav();
        if (pDisplay == nullptr) {
            continue;
        }
        KrnDONav walk(*pDisplay, true);
        int lSteps = 0;
        for (KrdDO* pDO = walk.GoToFirst(); pDO != nullptr && lSteps < kMostSteps;
             pDO = walk.GoToNext(), ++lSteps) {
            walk.ToggleCurrent();
        }
        const std::int32_t lCount = walk.GetNumberOfObjects();
        for (std::int32_t l = 0; l <= lCount; ++l) {
            walk.GoToPosition(l);
            walk.GetCurrentDO();
        }
        walk.SetScrollingRange(100);
        for (std::int32_t l = 0; l <= 100; l += 7) {
            walk.ScrollTo(l);
            walk.GetScrollPosition();
        }
    }
}

// A book whose tree table or index is damaged in any of several ways: the reader opens the
// library, walking every book (the damaged one included) reaches no navigator check, and a
// book whose tree cannot be shown is noted, once, by its name and the cause.
TEST_F(DamagedBookTest, ADamagedBookTreeReachesNoNavigatorCheck) {
    struct Case {
        const char* m_pName;
        std::function<void()> m_Damage;
        const char* m_pNote;  // in the book's note; null: the book is not noted
    };
    const std::filesystem::path tree = BookFolder() / "tree.dbf";
    const std::filesystem::path treeIndex = BookFolder() / "tree.cdx";
    // Changes a number field of every record of the book's tree, as the table holds it.
    auto changeEach = [&](const char* in_pField, std::int32_t in_lBy) {
        std::unique_ptr<KrdTable> pTable = OpenTable(tree);
        ASSERT_NE(nullptr, pTable);
        for (std::int32_t l = 1; l <= pTable->GetRecordCount(); ++l) {
            std::uint32_t lValue = 0;
            ASSERT_EQ(0, pTable->GoTo(l));
            ASSERT_EQ(0, pTable->GetUInt32(in_pField, lValue));
            ASSERT_EQ(0, pTable->AssignUInt32(in_pField,
                                              static_cast<std::uint32_t>(
                                                  static_cast<std::int32_t>(lValue) + in_lBy)));
            ASSERT_EQ(0, pTable->WriteRecord());
        }
        ASSERT_EQ(0, pTable->Flush());
    };
    const char* const kUnreadable = "tree.dbf";  // the table layer's cause names the file
    const char* const kNoRoot = "its tree's first record is not found in its index";
    const Case cases[] = {
        {"tree cut",
         [&] { std::filesystem::resize_file(tree, std::filesystem::file_size(tree) / 2); },
         kUnreadable},
        {"tree emptied", [&] { std::filesystem::resize_file(tree, 0); }, kUnreadable},
        {"tree index gone", [&] { std::filesystem::remove(treeIndex); }, "tree.cdx"},
        {"tree index emptied", [&] { std::filesystem::resize_file(treeIndex, 0); }, "tree.cdx"},
        {"more children claimed", [&] { changeEach("NUMCHILD", 3); }, nullptr},
        {"fewer children claimed", [&] { changeEach("NUMCHILD", -1); }, nullptr},
        {"children numbered past their count", [&] { changeEach("CHILDNUM", 2); }, kNoRoot},
        {"book folder gone", [&] { std::filesystem::remove_all(BookFolder()); },
         "its tree table cannot be found or read"},
    };
    bool bFirst = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pName);
        if (!bFirst) {
            DestroyGuiEngine();
            NavigatorLibraryTest::TearDown();
            NavigatorLibraryTest::SetUp();
        }
        bFirst = false;
        c.m_Damage();
        NotifyFileReplaced(quillora::testing::WinPath(BookFolder() / "tree"));
        KrGuiEngine* pEngine =
            CreateGuiEngine(quillora::testing::WinPath(m_Root / "Program" / "Engine.dll"));
        ASSERT_NE(nullptr, pEngine);
        pEngine->SetRootFallback(true);
        std::string failure;
        krn::testing::CheckCapture checks;
        try {
            ASSERT_TRUE(pEngine->OpenLibrary(8));
            pEngine->CreateEngines(false);
            WalkBooks(*pEngine);
            WalkBooks(*pEngine);  // a book is noted once however often it is walked
        } catch (const KruException& error) {
            failure = NarrowText(error.GetMessage());
        }
        EXPECT_EQ(failure, "");
        EXPECT_EQ(checks.Take(), "");
        ASSERT_NE(nullptr, pEngine->GetLibrary());
        // The fixture's other books have no folders: only the damaged book's note is looked at.
        std::vector<std::string> notes;
        for (const wstring& note : pEngine->GetLibrary()->GetUnreadableBooks()) {
            if (note.find(u"Handbook") != wstring::npos) {
                notes.push_back(NarrowText(note));
            }
        }
        if (c.m_pNote == nullptr) {
            EXPECT_TRUE(notes.empty()) << notes.front();
        } else {
            ASSERT_EQ(1u, notes.size());
            EXPECT_NE(std::string::npos, notes[0].find(c.m_pNote)) << notes[0];
        }
    }
}

// A book whose folder is gone cannot be used: the reader's open gives it the inactive status in
// its library row, so that the book list no longer shows it as active; the other books keep
// their statuses (the fixture's book being removed is gone once the library is open), and a
// book whose folder is there stays active.
TEST_F(DamagedBookTest, ABookWhoseFolderIsGoneIsListedInactive) {
    for (const bool bFolderGone : {false, true}) {
        SCOPED_TRACE(bFolderGone);
        if (bFolderGone) {
            std::filesystem::remove_all(BookFolder());
        }
        KrGuiEngine* pEngine =
            CreateGuiEngine(quillora::testing::WinPath(m_Root / "Program" / "Engine.dll"));
        ASSERT_NE(nullptr, pEngine);
        pEngine->SetRootFallback(true);
        ASSERT_TRUE(pEngine->OpenLibrary(8));
        pEngine->CreateEngines(false);
        KreBookEngine* pBooks = pEngine->GetBookEngine();
        ASSERT_NE(nullptr, pBooks);
        std::vector<wstring> names;
        std::vector<std::int32_t> statuses;
        std::vector<std::uint8_t> loaded;
        ASSERT_TRUE(pBooks->ListBooks(names, statuses, loaded));
        std::map<std::string, std::pair<std::int32_t, std::uint8_t>> listed;
        for (std::size_t l = 0; l < names.size(); ++l) {
            listed[NarrowText(names[l])] = {statuses[l], loaded[l]};
        }
        const std::map<std::string, std::pair<std::int32_t, std::uint8_t>> expected = {
            {"The Librarian's Handbook", {bFolderGone ? 1 : 0, 1}},
            {"Beta book", {1, 1}},
        };
        EXPECT_EQ(expected, listed);
        DestroyGuiEngine();
    }
}

}  // namespace

namespace {

// A cut data file, one whose header is zeroed, and two stale indexes: one from before a record
// was added (the index misses it), and one beside an older copy of the data file (the index
// lists records the file no longer holds).
enum class Damage { kCut, kZeroedHeader, kIndexBehind, kOlderData };

// The files of a table (data, index, memo), each with its size and a hash of its bytes.
std::map<std::string, std::pair<std::size_t, std::size_t>> TableFiles(
    const std::filesystem::path& in_Folder, const std::string& in_Table) {
    std::map<std::string, std::pair<std::size_t, std::size_t>> files;
    for (const char* pExtension : {".dbf", ".cdx", ".fpt"}) {
        const std::filesystem::path path = in_Folder / (in_Table + pExtension);
        if (std::filesystem::exists(path)) {
            const std::string bytes = quillora::testing::ReadFileBytes(path);
            files[in_Table + pExtension] = {bytes.size(), std::hash<std::string>()(bytes)};
        }
    }
    return files;
}

// A library table the reader owns, damaged: the open fails with the cause naming the file
// (never an empty library, shelf list or briefcase), and nothing is written over the files.
TEST_F(DamagedBookTest, ADamagedLibraryTableFailsTheOpenWithItsCause) {
    struct Case {
        const char* m_pTable;
        Damage m_Damage;
        const char* m_pFile;   // the extension of the file the message names
        const char* m_pCause;  // in the message
    };
    const char* const kStale = "does not match its data file";
    const Case cases[] = {
        {"library", Damage::kCut, ".dbf", "more than the file holds"},
        {"library", Damage::kZeroedHeader, ".dbf", "is not a data file"},
        {"library", Damage::kIndexBehind, ".cdx", kStale},
        {"library", Damage::kOlderData, ".cdx", kStale},
        {"bookcase", Damage::kCut, ".dbf", "more than the file holds"},
        {"bookcase", Damage::kZeroedHeader, ".dbf", "is not a data file"},
        {"bookcase", Damage::kIndexBehind, ".cdx", kStale},
        {"bookcase", Damage::kOlderData, ".cdx", kStale},
        {"briefcase", Damage::kCut, ".dbf", "more than the file holds"},
        {"briefcase", Damage::kZeroedHeader, ".dbf", "is not a data file"},
        {"briefcase", Damage::kIndexBehind, ".cdx", kStale},
        {"briefcase", Damage::kOlderData, ".cdx", kStale},
    };
    bool bFirst = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.m_pTable) + " " + std::to_string(static_cast<int>(c.m_Damage)));
        if (!bFirst) {
            NavigatorLibraryTest::TearDown();
            NavigatorLibraryTest::SetUp();
        }
        bFirst = false;
        const std::filesystem::path dbf = DataFolder() / (std::string(c.m_pTable) + ".dbf");
        const std::filesystem::path cdx = DataFolder() / (std::string(c.m_pTable) + ".cdx");
        // Adds a record through the table, its index told of it.
        auto addRecord = [&] {
            std::unique_ptr<KrdTable> pTable = OpenTable(dbf);
            ASSERT_NE(nullptr, pTable);
            ASSERT_EQ(0, pTable->AppendStart());
            ASSERT_EQ(0, pTable->Blank());
            ASSERT_EQ(0, pTable->AssignUInt32("ID", 77));
            ASSERT_EQ(0, pTable->Append());
            ASSERT_EQ(0, pTable->Flush());
        };
        switch (c.m_Damage) {
            case Damage::kCut:
                std::filesystem::resize_file(dbf, std::filesystem::file_size(dbf) / 2);
                break;
            case Damage::kZeroedHeader: {
                std::string bytes = quillora::testing::ReadFileBytes(dbf);
                std::fill(bytes.begin(), bytes.begin() + 32, '\0');
                quillora::testing::WriteFileBytes(dbf, bytes);
                break;
            }
            case Damage::kIndexBehind: {
                const std::string before = quillora::testing::ReadFileBytes(cdx);
                addRecord();
                quillora::testing::WriteFileBytes(cdx, before);
                break;
            }
            case Damage::kOlderData: {
                const std::string before = quillora::testing::ReadFileBytes(dbf);
                addRecord();
                quillora::testing::WriteFileBytes(dbf, before);
                break;
            }
        }
        // No table manager may hand out the files as they were before the damage.
        NotifyFileReplaced(quillora::testing::WinPath(DataFolder() / c.m_pTable));
        const auto damaged = TableFiles(DataFolder(), c.m_pTable);
        KrGuiEngine* pEngine =
            CreateGuiEngine(quillora::testing::WinPath(m_Root / "Program" / "Engine.dll"));
        ASSERT_NE(nullptr, pEngine);
        pEngine->SetRootFallback(true);
        std::string failure;
        try {
            pEngine->OpenLibrary(8);
            pEngine->CreateEngines(false);
        } catch (const KruException& error) {
            failure = std::to_string(error.GetCode()) + " " + NarrowText(error.GetMessage());
        }
        DestroyGuiEngine();
        EXPECT_EQ(failure.rfind("3 ", 0), 0u) << failure;
        EXPECT_NE(failure.find(std::string(c.m_pTable) + c.m_pFile), std::string::npos) << failure;
        EXPECT_NE(failure.find(c.m_pCause), std::string::npos) << failure;
        EXPECT_EQ(TableFiles(DataFolder(), c.m_pTable), damaged);
    }
}

}  // namespace
