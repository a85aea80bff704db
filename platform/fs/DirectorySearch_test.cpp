/*
 * Runs directory searches against real files in a private prefix, reached through the Windows-form
 * paths of its C: drive. The fixture gives every test the same Lib folder, and a test then adds,
 * renames or removes entries on the host side and searches again. FindEntries is checked for
 * names, order, facts and failure codes. PatternMatches is checked for agreeing with a listing,
 * both where it answers a single name by lookup and where it has to read the folder.
 */
#include "platform/fs/DirectorySearch.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fs/DriveCTest.h"
#include "testsupport/TestEnvironment.h"

namespace plat::fs {
namespace {

namespace stdfs = std::filesystem;

class DirectorySearchTest : public DriveCTest {
protected:
    void SetUp() override {
        // The base makes the drive map first, so that C: leads to the drive_c folder in which Host
        // places Lib.
        DriveCTest::SetUp();
        m_Lib = Host("Lib");
        stdfs::create_directories(m_Lib / "sub");
        // Six of these names can be listed. The Cyrillic one has no code page 1252 form and
        // "what?" holds a wildcard character, so both belong in m_Unrepresentable. The five bytes
        // written to each file are the size checked later.
        for (const char* name : {"Book.dbf", "book.CDX", "Book", "books.dbf", "Readme",
                                 "caf\xC3\xA9.txt", "\xD0\x96urnal.txt", "what?"}) {
            quillora::testing::WriteFileBytes(m_Lib / name, "12345");
        }
    }

    // A failed search is recorded as a test failure and gives an empty list, so it cannot pass for
    // a pattern that matches nothing.
    static std::vector<std::string> Names(std::string_view in_Pattern) {
        Result<SearchResult> found = FindEntries(in_Pattern);
        EXPECT_TRUE(found) << in_Pattern << ": " << found.Message();
        std::vector<std::string> names;
        if (found) {
            for (const DirEntry& entry : found->m_Entries) {
                names.push_back(entry.m_Name);
            }
        }
        return names;
    }

    stdfs::path m_Lib;
};

TEST_F(DirectorySearchTest, PatternsFollowTheDosRulesInAStableOrder) {
    using Names_t = std::vector<std::string>;
    struct Case {
        const char* m_pPattern;
        Names_t m_Names;
    };
    // The order ignores case: "Book" is a prefix of the next names, "." sorts before "s", so
    // "Book.dbf" precedes "books.dbf". "book.*" and "*." also match names without a dot.
    const Case cases[] = {
        {"C:\\lib\\*.*",
         {".", "..", "Book", "book.CDX", "Book.dbf", "books.dbf", "caf\xE9.txt", "Readme", "sub"}},
        {"C:\\LIB\\book.*", {"Book", "book.CDX", "Book.dbf"}},
        {"c:/lib/*.DBF", {"Book.dbf", "books.dbf"}},
        {"C:\\lib\\CAF\xC9*", {"caf\xE9.txt"}},
        {"C:\\lib\\*.", {".", "..", "Book", "Readme", "sub"}},
        {"C:\\lib\\readme", {"Readme"}},
        {"C:\\lib\\nothing*", {}},
        {"C:\\*", {"Lib"}},  // a drive root lists no "." and ".."
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Names(c.m_pPattern), c.m_Names) << c.m_pPattern;
    }
}

TEST_F(DirectorySearchTest, EntriesCarryTheirFactsAndUnrepresentableNamesAreReported) {
    Result<SearchResult> found = FindEntries("C:\\Lib\\*");
    ASSERT_TRUE(found) << found.Message();
    // Returns a copy; a missing name is reported and yields an empty entry, so the remaining
    // checks still run.
    const auto entry = [&](const std::string& in_Name) {
        for (const DirEntry& e : found->m_Entries) {
            if (e.m_Name == in_Name) {
                return e;
            }
        }
        ADD_FAILURE() << in_Name << " not listed";
        return DirEntry{};
    };
    EXPECT_TRUE(entry("sub").m_Info.IsFolder());
    EXPECT_TRUE(entry("..").m_Info.IsFolder());
    EXPECT_EQ(entry("Book.dbf").m_Info.m_Size, 5u);
    EXPECT_EQ(entry("Book.dbf").m_Info.m_lAttributes, kAttributeNormal);
    std::vector<std::string> left = found->m_Unrepresentable;
    // Left-out names arrive in the order the host reads the folder, which is not fixed, so they
    // are sorted before comparing.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"what?", "\xD0\x96urnal.txt"}));
}

TEST_F(DirectorySearchTest, LinksAreMarkedAsReparsePoints) {
    stdfs::create_directory_symlink(m_Lib / "sub", m_Lib / "linked");
    Result<SearchResult> found = FindEntries("C:\\Lib\\linked");
    ASSERT_TRUE(found);
    ASSERT_EQ(found->m_Entries.size(), 1u);
    // The folder flag comes from the link's target, the link flag from the entry itself.
    EXPECT_TRUE(found->m_Entries[0].m_Info.IsFolder());
    EXPECT_TRUE(found->m_Entries[0].m_Info.IsLink());
}

TEST_F(DirectorySearchTest, FailuresSayWhy) {
    EXPECT_EQ(FindEntries("C:\\missing\\*.*").Code(), ErrorCode::PathNotFound);
    // Book.dbf exists but is a file, which counts as a missing folder.
    EXPECT_EQ(FindEntries("C:\\Lib\\Book.dbf\\*").Code(), ErrorCode::PathNotFound);
    EXPECT_EQ(FindEntries("C:\\Lib\\").Code(), ErrorCode::InvalidName);
    EXPECT_EQ(FindEntries("C:\\Lib\\a|b").Code(), ErrorCode::InvalidName);
    EXPECT_TRUE(PatternMatches("C:\\lib\\BOOKS.*"));
    EXPECT_FALSE(PatternMatches("C:\\lib\\none.*"));
    // PatternMatches turns a failed search into false.
    EXPECT_FALSE(PatternMatches("C:\\missing\\*"));
}

// A pattern without wildcards is answered without listing the folder; the answer must be the
// one a listing gives: any letter case, links by their targets (a link to nothing is no
// match), a link to nothing not hiding another match in another case.
TEST_F(DirectorySearchTest, OneNameMatchesAsTheListingDoes) {
    // Needs a host file system that tells letter case apart. Asking for BOOKS.DBF finds this dead
    // link first, so the lookup gives no answer and the listing goes on to find books.dbf.
    stdfs::create_symlink(m_Lib / "nowhere", m_Lib / "BOOKS.DBF");  // beside books.dbf
    stdfs::create_symlink(m_Lib / "nowhere", m_Lib / "gone.txt");
    stdfs::create_symlink(m_Lib / "Readme", m_Lib / "linked.txt");
    const struct {
        const char* m_pPattern;
        bool m_bMatches;
    } cases[] = {
        {"C:\\lib\\Book.dbf", true},     {"C:\\LIB\\BOOK.DBF", true},
        {"C:\\lib\\CAF\xC9.TXT", true},  {"C:\\lib\\SUB", true},
        {"C:\\lib\\readme.", true},      {"C:\\lib\\BOOKS.DBF", true},
        {"C:\\lib\\books.dbf", true},    {"C:\\lib\\GONE.TXT", false},
        {"C:\\lib\\Linked.txt", true},   {"C:\\lib\\none.dbf", false},
        {"C:\\lib\\Book.dbf\\x", false}, {"C:\\missing\\Book.dbf", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PatternMatches(c.m_pPattern), c.m_bMatches) << c.m_pPattern;
    }
}

// The names of a folder looked at once are remembered: a file created, renamed or removed
// afterwards, by this process or another, must be seen by the next look.
TEST_F(DirectorySearchTest, OneNameSeesEntriesMadeAfterTheFolderWasRead) {
    // The patterns are spelled in another case than the files on disk, so a direct look at the
    // name fails and the remembered names must answer.
    EXPECT_FALSE(PatternMatches("C:\\lib\\NEW.TXT"));
    quillora::testing::WriteFileBytes(m_Lib / "new.txt", "1");
    EXPECT_TRUE(PatternMatches("C:\\lib\\NEW.TXT"));
    stdfs::rename(m_Lib / "new.txt", m_Lib / "Other.txt");
    EXPECT_FALSE(PatternMatches("C:\\lib\\NEW.TXT"));
    EXPECT_TRUE(PatternMatches("C:\\lib\\OTHER.TXT"));
    stdfs::remove(m_Lib / "Other.txt");
    EXPECT_FALSE(PatternMatches("C:\\lib\\OTHER.TXT"));
    // A folder replaced by another under its name: the new folder's names count.
    EXPECT_FALSE(PatternMatches("C:\\lib\\SUB\\INSIDE.TXT"));
    stdfs::rename(m_Lib / "sub", m_Lib / "old-sub");
    stdfs::create_directory(m_Lib / "sub");
    quillora::testing::WriteFileBytes(m_Lib / "sub" / "inside.txt", "1");
    EXPECT_TRUE(PatternMatches("C:\\lib\\SUB\\INSIDE.TXT"));
    EXPECT_FALSE(PatternMatches("C:\\lib\\SUB\\OUTSIDE.TXT"));
    // These renames change no entry inside either folder, only which folder bears the name sub, so
    // names remembered for that path must not outlive the swap.
    stdfs::rename(m_Lib / "sub", m_Lib / "new-sub");
    stdfs::rename(m_Lib / "old-sub", m_Lib / "sub");
    EXPECT_FALSE(PatternMatches("C:\\lib\\SUB\\INSIDE.TXT"));
}

}  // namespace
}  // namespace plat::fs
