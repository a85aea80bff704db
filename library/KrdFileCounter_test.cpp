// The rotating file names: the sequence of names, which files each new name deletes, and that
// the user's own files in the same folder are never among them.
#include "library/KrdFileCounter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "foundation/KruText.h"
#include "foundation/files/FilesTestSupport.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::FileTest;
using quillora::testing::MakeReadOnly;
using quillora::testing::WinPath;
using quillora::testing::WriteFileBytes;

// Fixture around one folder that the counter prunes. The tests fill it with small files and
// compare the whole directory listing after a name is taken, so a file deleted wrongly shows up as
// well as one left behind wrongly.
class FileCounterTest : public FileTest {
protected:
    void SetUp() override { fs::create_directories(m_Folder); }

    void Write(const std::string& in_Name) { WriteFileBytes(m_Folder / in_Name, "x"); }

    // The names of the folder's entries.
    std::set<std::string> Entries() const {
        // A sorted set, because a directory is listed in no fixed order and the tests compare
        // complete listings.
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_Folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // Takes a name and checks on the way that the answer is the caller's own string and not a
    // copy.
    static std::string Next(KrdFileCounter& io_Counter) {
        wstring name;
        wstring& answer = io_Counter.NextName(name);
        EXPECT_EQ(&answer, &name);
        return NarrowText(name);
    }

    // The files that a page generator writes with a counter name (the name right before the
    // extension), and one without an extension.
    static std::vector<std::string> GeneratedFiles(const std::string& in_Name) {
        // The last entry has no extension and covers the rule that a counter name may also stand
        // at the very end of a file name.
        return {"an000000123B1" + in_Name + ".htm", "NoConnection" + in_Name + ".htm",
                "fs000000007B1" + in_Name + ".htm", "leaf" + in_Name + ".gif", "x" + in_Name};
    }

    fs::path m_Folder = TempPath("User");
};

TEST_F(FileCounterTest, EachNameDeletesTheGenerationElevenBehindAndKeepsTheNewerOnes) {
    // Generated files of generations 1 to 25 and files of the user that contain counter names
    // elsewhere: after name n, exactly the generations up to n - 11 are gone.
    for (int lGen = 1; lGen <= 25; ++lGen) {
        for (const std::string& name : GeneratedFiles("_L" + std::to_string(lGen) + "_")) {
            Write(name);
        }
    }
    // Each of these misses the rule by a little: a letter or a space follows the closing "_", the
    // closing or the leading "_" is absent, or the base "L" is not there.
    const std::vector<std::string> userFiles = {
        "my_L1_notes.txt", "_L1_draft.htm", "copy of _L2_ page", "_L1", "L1_.htm", "_1_.htm"};
    for (const std::string& name : userFiles) {
        Write(name);
    }

    KrdFileCounter counter(WinPath(m_Folder), u"L");
    for (int lName = 1; lName <= 25; ++lName) {
        ASSERT_EQ(Next(counter), "_L" + std::to_string(lName) + "_");
        const std::set<std::string> entries = Entries();
        for (int lGen = 1; lGen <= 25; ++lGen) {
            // Name 11 gives 0, so nothing is gone yet; name 12 gives 1, so generation 1 goes;
            // after name 25 generations 1 to 14 are gone and 15 to 25, eleven of them, are left.
            const bool bGone = lGen <= lName - 11;
            for (const std::string& name : GeneratedFiles("_L" + std::to_string(lGen) + "_")) {
                EXPECT_EQ(entries.count(name) == 0, bGone) << name << " after name " << lName;
            }
        }
        for (const std::string& name : userFiles) {
            EXPECT_EQ(entries.count(name), 1u) << name << " after name " << lName;
        }
    }
}

TEST_F(FileCounterTest, TheTwelfthNameDeletesGenerationOneOnlyWithTheFolderTrailingBackslash) {
    Write("page_L1_.htm");
    Write("PAGE_l1_.HTM");  // the file system compares names without regard to case
    // Holds "_L1" but not "_L1_", so it must not be taken for generation 1.
    Write("page_L11_.htm");
    Write("page_L12_.htm");
    // The name matches generation 1, but a folder has to stay.
    fs::create_directories(m_Folder / "folder_L1_.d");
    Write("locked_L1_.htm");
    MakeReadOnly(m_Folder / "locked_L1_.htm");

    KrdFileCounter counter(WinPath(m_Folder) + u"\\", u"L");
    for (int lName = 1; lName <= 11; ++lName) {
        Next(counter);
        // Six entries were made above, five files and one folder; the first eleven names have no
        // generation to delete.
        EXPECT_EQ(Entries().size(), 6u) << "name " << lName << " deleted something";
    }
    EXPECT_EQ(Next(counter), "_L12_");
    // Both spellings of page_L1_ are gone; the folder and the read-only file match as well and are
    // still there.
    EXPECT_EQ(Entries(), (std::set<std::string>{"page_L11_.htm", "page_L12_.htm", "folder_L1_.d",
                                                "locked_L1_.htm"}));
}

TEST_F(FileCounterTest, AUserFileThatContainsACounterNameSurvivesTwentyNames) {
    Write("my_1_notes.txt");
    Write("an000000001B1_1_.htm");
    Write("an000000001B1_9_.htm");
    Write("an000000001B1_10_.htm");

    KrdFileCounter counter(WinPath(m_Folder), u"");
    for (int lName = 1; lName <= 20; ++lName) {
        EXPECT_EQ(Next(counter), "_" + std::to_string(lName) + "_");
    }
    // With an empty base the twentieth name deletes generation 20 - 11 = 9, so generation 10 is
    // the oldest one left. "my_1_notes.txt" outlives name 12, which deletes generation 1.
    EXPECT_EQ(Entries(), (std::set<std::string>{"my_1_notes.txt", "an000000001B1_10_.htm"}));
}

TEST_F(FileCounterTest, AFrozenCounterRepeatsItsNameDeletesNothingAndResumesFromIt) {
    for (int lGen = 0; lGen <= 14; ++lGen) {
        Write("page_" + std::to_string(lGen) + "_.htm");
    }
    const std::size_t lAll = Entries().size();

    KrdFileCounter counter(WinPath(m_Folder), u"");
    counter.SetEnabled(false);
    // More calls than the eleven generations kept, so a count that went on growing while frozen
    // would show in the name or in a deletion.
    for (int lName = 1; lName <= 15; ++lName) {
        EXPECT_EQ(Next(counter), "_0_");
    }
    EXPECT_EQ(Entries().size(), lAll);

    counter.SetEnabled(true);
    for (int lName = 1; lName <= 12; ++lName) {
        EXPECT_EQ(Next(counter), "_" + std::to_string(lName) + "_");
    }
    EXPECT_EQ(Entries().count("page_1_.htm"), 0u);
    // Just one file fewer: page_0_.htm is still there, so the eleventh name, for which 11 - 11 is
    // 0, deletes nothing.
    EXPECT_EQ(Entries().size(), lAll - 1);

    // Frozen past eleven: the same name again, and generation 2 stays.
    counter.SetEnabled(false);
    EXPECT_EQ(Next(counter), "_12_");
    EXPECT_EQ(Next(counter), "_12_");
    EXPECT_EQ(Entries().count("page_2_.htm"), 1u);
    counter.SetEnabled(true);
    // 13 - 11 is 2, so generation 2 goes now and generation 3 waits for the next name.
    EXPECT_EQ(Next(counter), "_13_");
    EXPECT_EQ(Entries().count("page_2_.htm"), 0u);
    EXPECT_EQ(Entries().count("page_3_.htm"), 1u);
}

TEST_F(FileCounterTest, AMissingFolderStillGivesNames) {
    KrdFileCounter counter(WinPath(TempPath("gone")), u"L");
    for (int lName = 1; lName <= 13; ++lName) {
        EXPECT_EQ(Next(counter), "_L" + std::to_string(lName) + "_");
    }
    // An empty folder text must be as harmless as a folder that does not exist; thirteen names
    // take both counters past the first deletion.
    KrdFileCounter noFolder(u"", u"");
    for (int lName = 1; lName <= 13; ++lName) {
        EXPECT_EQ(Next(noFolder), "_" + std::to_string(lName) + "_");
    }
}

}  // namespace
