// The user's custom book folders with their flags, and the run-time books location.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/KruText.h"
#include "preferences/KrdUserPreferences.h"
#include "preferences/UserPreferencesTestSupport.h"

namespace {

using Strings = std::vector<wstring>;

class BookFoldersTest : public krd::testing::UserPreferencesFixture {
protected:
    // The folders, a "1" or "0" per flag, and the count, as an object opened now on the
    // library's store finds them.
    struct Loaded {
        Strings m_Folders;
        std::string m_Flags;
        std::uint16_t m_wTotal = 0;
        Strings m_Flagged;
    };
    // Each call opens a fresh object, so its answer comes from what has reached the store and not
    // from the lists held by the object under test.
    Loaded Load() {
        KrdUserPreferences prefs;
        EXPECT_TRUE(prefs.Open(&m_Library, 1));
        return Snapshot(prefs);
    }
    static Loaded Snapshot(const KrdUserPreferences& in_Prefs) {
        Loaded loaded;
        // The count bounds the walk, so free entries are included and a folder's position in
        // m_Folders is its index.
        loaded.m_wTotal = in_Prefs.GetTotalCustomFolders();
        for (std::uint16_t i = 0; i < loaded.m_wTotal; ++i) {
            loaded.m_Folders.push_back(in_Prefs.GetCustomFolder(i));
        }
        in_Prefs.GetFlaggedCustomFolders(loaded.m_Flagged);
        for (const wstring& folder : loaded.m_Folders) {
            loaded.m_Flags += FlagOf(in_Prefs, folder);
        }
        return loaded;
    }
    // A folder's flag as GetFlaggedCustomFolders shows it ("-" for a free entry).
    static char FlagOf(const KrdUserPreferences& in_Prefs, const wstring& in_Folder) {
        // GetFlaggedCustomFolders leaves out free entries whatever their flag, so a flag kept on
        // one cannot be seen this way.
        if (in_Folder.empty()) {
            return '-';
        }
        Strings flagged;
        in_Prefs.GetFlaggedCustomFolders(flagged);
        // Looking the folder up by its text is enough, because AddCustomFolder does not list the
        // same text twice.
        return std::find(flagged.begin(), flagged.end(), in_Folder) != flagged.end() ? '1' : '0';
    }
    // Opens the test's own view of the store on first use and keeps it open, so a test can write
    // entries before an object loads them and read back what the object wrote.
    KrdPreferences& Store() {
        if (!m_Store.IsOpen()) {
            EXPECT_TRUE(m_Store.Open(Base("preferences")));
        }
        return m_Store;
    }

    KrdPreferences m_Store;
};

// One object goes through the operations in turn; after each, the object and a second object
// opened on the store show the same folders, flags and count.
TEST_F(BookFoldersTest, AddAndRemoveKeepIndicesAndWriteAtOnce) {
    enum class Op { kAdd, kRemove };
    struct Step {
        const char* m_pLabel;
        Op m_Op;
        wstring m_Path;
        bool m_bFlag;
        bool m_bResult;
        Strings m_Folders;    // after the step
        std::string m_Flags;  // "1"/"0" per folder, "-" for a free entry
        std::uint16_t m_wTotal;
    };
    // Each row starts from the state the row before it left, so the order matters. For example,
    // "E:\New" gets index 0 because an earlier row freed it, and its flag reads "0" although the
    // folder formerly there had "1".
    const Step kSteps[] = {
        {"first folder, no flag", Op::kAdd, u"C:\\Books", false, true, {u"C:\\Books\\"}, "0", 1},
        {"same folder with its backslash sets the flag",
         Op::kAdd,
         u"C:\\Books\\",
         true,
         true,
         {u"C:\\Books\\"},
         "1",
         1},
        {"listed folder with flag false keeps its flag",
         Op::kAdd,
         u"C:\\Books",
         false,
         true,
         {u"C:\\Books\\"},
         "1",
         1},
        {"another letter case is another folder",
         Op::kAdd,
         u"c:\\books",
         false,
         true,
         {u"C:\\Books\\", u"c:\\books\\"},
         "10",
         2},
        {"third folder, flagged",
         Op::kAdd,
         u"D:\\More",
         true,
         true,
         {u"C:\\Books\\", u"c:\\books\\", u"D:\\More\\"},
         "101",
         3},
        {"removing frees the entry, the count stays",
         Op::kRemove,
         u"C:\\Books\\",
         false,
         true,
         {u"", u"c:\\books\\", u"D:\\More\\"},
         "-01",
         3},
        {"removing it again",
         Op::kRemove,
         u"C:\\Books",
         false,
         false,
         {u"", u"c:\\books\\", u"D:\\More\\"},
         "-01",
         3},
        {"removing a folder never listed",
         Op::kRemove,
         u"Z:\\None",
         false,
         false,
         {u"", u"c:\\books\\", u"D:\\More\\"},
         "-01",
         3},
        {"an empty path is no folder, even beside a free entry",
         Op::kAdd,
         u"",
         true,
         false,
         {u"", u"c:\\books\\", u"D:\\More\\"},
         "-01",
         3},
        {"removing an empty path",
         Op::kRemove,
         u"",
         false,
         false,
         {u"", u"c:\\books\\", u"D:\\More\\"},
         "-01",
         3},
        {"the next folder takes the free index and its own flag",
         Op::kAdd,
         u"E:\\New",
         false,
         true,
         {u"E:\\New\\", u"c:\\books\\", u"D:\\More\\"},
         "001",
         3},
        {"with no free entry the list grows",
         Op::kAdd,
         u"F:\\Last\\",
         true,
         true,
         {u"E:\\New\\", u"c:\\books\\", u"D:\\More\\", u"F:\\Last\\"},
         "0011",
         4},
    };
    // This object stays open through all the steps, so its lists in memory are changed step by
    // step and not reloaded.
    KrdUserPreferences prefs;
    ASSERT_TRUE(prefs.Open(&m_Library, 1));
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.m_pLabel);
        // m_bFlag has no effect on a removal.
        const bool bResult = step.m_Op == Op::kAdd
                                 ? prefs.AddCustomFolder(step.m_Path, step.m_bFlag)
                                 : prefs.RemoveCustomFolder(step.m_Path);
        EXPECT_EQ(bResult, step.m_bResult);
        // The second snapshot is loaded while prefs is still open, so a change held back until
        // closing would show up as a difference. After the removal both must give "-01" with a
        // count of 3: the freed entry is stored as an empty text and keeps its place.
        for (const Loaded& loaded : {Snapshot(prefs), Load()}) {
            EXPECT_EQ(loaded.m_wTotal, step.m_wTotal);
            EXPECT_EQ(loaded.m_Folders, step.m_Folders);
            EXPECT_EQ(loaded.m_Flags, step.m_Flags);
        }
        for (std::size_t i = 0; i < step.m_Folders.size(); ++i) {
            const wstring& folder = step.m_Folders[i];
            // An empty path gives -1 before the list is searched, so a free entry is not taken for
            // a match.
            EXPECT_EQ(prefs.FindCustomFolder(folder), folder.empty() ? -1 : static_cast<int>(i));
        }
    }
    // The search adds the missing backslash before it compares, but it compares letter case
    // exactly, so the next line finds nothing.
    EXPECT_EQ(prefs.FindCustomFolder(u"D:\\More"), 2);
    EXPECT_EQ(prefs.FindCustomFolder(u"d:\\more"), -1);
    // The list holds indices 0 to 3, so 4 is the first one past its end and 65535 the highest the
    // index type can hold.
    EXPECT_EQ(prefs.GetCustomFolder(4), u"");
    EXPECT_EQ(prefs.GetCustomFolder(65535), u"");
    // The old content must be gone afterwards, which shows that the call clears the list before
    // filling it.
    Strings flagged{u"stale"};
    EXPECT_TRUE(prefs.GetFlaggedCustomFolders(flagged));
    EXPECT_EQ(flagged, (Strings{u"D:\\More\\", u"F:\\Last\\"}));
}

// Open reads the count and the numbered lists: a missing entry is free, a missing flag false,
// and entries beyond the count are not read.
TEST_F(BookFoldersTest, OpenLoadsTheNumberedLists) {
    // A count of 3 makes 2 the highest index read, so entry 3 below is in the store but is not
    // loaded.
    ASSERT_TRUE(Store().SetShort(TotalCustomFoldersKey, 3));
    ASSERT_TRUE(Store().SetString(u"BookCustomFolder#0", u"A:\\Zero\\"));
    ASSERT_TRUE(Store().SetString(u"BookCustomFolder#2", u"A:\\Two\\"));
    ASSERT_TRUE(Store().SetString(u"BookCustomFolder#3", u"A:\\Beyond\\"));
    ASSERT_TRUE(Store().SetBool(u"BkCustomFolderFl#0", true));
    // Entry 1 has a flag but no folder. It loads as a free entry whose flag is true, which the
    // later add has to overwrite.
    ASSERT_TRUE(Store().SetBool(u"BkCustomFolderFl#1", true));
    const Loaded loaded = Load();
    EXPECT_EQ(loaded.m_wTotal, 3);
    EXPECT_EQ(loaded.m_Folders, (Strings{u"A:\\Zero\\", u"", u"A:\\Two\\"}));
    // Entry 0 is flagged, entry 1 is free, and entry 2 has no stored flag and so reads false.
    EXPECT_EQ(loaded.m_Flags, "1-0");
    EXPECT_EQ(loaded.m_Flagged, (Strings{u"A:\\Zero\\"}));

    KrdUserPreferences prefs;
    ASSERT_TRUE(prefs.Open(&m_Library, 1));
    EXPECT_EQ(prefs.FindCustomFolder(u"A:\\Beyond"), -1);
    // Index 1 is the first empty entry among the three held, so the folder goes there and the
    // count stays 3.
    ASSERT_TRUE(prefs.AddCustomFolder(u"B:\\One", false));
    EXPECT_EQ(prefs.FindCustomFolder(u"B:\\One"), 1);
    EXPECT_EQ(prefs.GetTotalCustomFolders(), 3);
    // Starts as true because GetBool leaves its argument alone when the key is missing; the false
    // expected below must therefore come from the store.
    bool bFlag = true;
    EXPECT_TRUE(Store().GetBool(u"BkCustomFolderFl#1", bFlag));
    EXPECT_FALSE(bFlag);
}

// A library without custom folders.
TEST_F(BookFoldersTest, EmptyStoreHasNoFolders) {
    KrdUserPreferences prefs;
    // Without a stored count the total stays 0, and neither numbered list is read.
    ASSERT_TRUE(prefs.Open(&m_Library, 1));
    EXPECT_EQ(prefs.GetTotalCustomFolders(), 0);
    EXPECT_EQ(prefs.GetCustomFolder(0), u"");
    EXPECT_EQ(prefs.FindCustomFolder(u"C:\\Books"), -1);
    Strings flagged{u"stale"};
    EXPECT_TRUE(prefs.GetFlaggedCustomFolders(flagged));
    EXPECT_TRUE(flagged.empty());
}

// The books location lives with the object only: it reads 1 until set, 0 reads as 1, and the
// folder keeps one trailing backslash; nothing reaches the store.
TEST_F(BookFoldersTest, BooksLocationIsKeptAtRunTimeOnly) {
    KrdUserPreferences prefs;
    ASSERT_TRUE(prefs.Open(&m_Library, 1));
    // Taken after the open, so that the comparison at the end covers just the setters.
    const auto before = krd::testing::TableFiles(TempPath("preferences"));
    EXPECT_EQ(prefs.GetBooksLocationKind(), 1);
    EXPECT_EQ(prefs.GetBooksFolder(), u"");
    // Of these values 0 alone is changed on reading; a negative kind such as -2 comes back as it
    // was set.
    const struct {
        std::int32_t m_lSet, m_lRead;
    } kKinds[] = {{3, 3}, {0, 1}, {4, 4}, {7, 7}, {-2, -2}};
    for (const auto& kind : kKinds) {
        prefs.SetBooksLocationKind(kind.m_lSet);
        EXPECT_EQ(prefs.GetBooksLocationKind(), kind.m_lRead) << kind.m_lSet;
    }
    // A missing backslash is added, an existing one is not doubled, and an empty path stays empty
    // instead of becoming a lone backslash.
    const struct {
        const char16_t* m_pSet;
        const char16_t* m_pRead;
    } kFolders[] = {{u"F:\\Shelf", u"F:\\Shelf\\"}, {u"F:\\Shelf\\", u"F:\\Shelf\\"}, {u"", u""}};
    for (const auto& folder : kFolders) {
        prefs.SetBooksFolder(folder.m_pSet);
        EXPECT_EQ(prefs.GetBooksFolder(), folder.m_pRead);
    }
    EXPECT_EQ(krd::testing::TableFiles(TempPath("preferences")), before);
    // The first object was last set to -2, so reading 1 here shows that a new object on the same
    // library does not take the value over.
    KrdUserPreferences other;
    ASSERT_TRUE(other.Open(&m_Library, 1));
    EXPECT_EQ(other.GetBooksLocationKind(), 1);
}

}  // namespace
