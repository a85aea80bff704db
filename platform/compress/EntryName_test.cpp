#include "platform/compress/EntryName.h"

#include <gtest/gtest.h>

namespace plat::compress {
namespace {

TEST(EntryNameTest, SafeNamesSplitIntoComponentsBelowTheFolder) {
    struct Case {
        const char* m_pName;
        std::vector<std::string> m_Parts;
        bool m_bFolder;
    };
    const Case cases[] = {
        {"book.dbf", {"book.dbf"}, false},
        {"media/pic.gif", {"media", "pic.gif"}, false},
        {"media\\pic.gif", {"media", "pic.gif"}, false},
        {"media/", {"media"}, true},
        {"./a//b", {"a", "b"}, false},
        {"a..b/..c", {"a..b", "..c"}, false},  // dots inside a name are harmless
    };
    for (const Case& c : cases) {
        SafeEntryName name;
        ASSERT_TRUE(SplitSafeEntryName(c.m_pName, name)) << c.m_pName;
        EXPECT_EQ(name.m_Parts, c.m_Parts) << c.m_pName;
        EXPECT_EQ(name.m_bFolder, c.m_bFolder) << c.m_pName;
    }
}

TEST(EntryNameTest, NamesLeavingTheFolderAreRefused) {
    for (const char* pName : {"", "/etc/passwd", "\\evil", "../evil", "a/../../evil", "a/..",
                              "..\\evil", "C:evil", "c:\\evil", "a/b:c", ".", "./", "//"}) {
        SafeEntryName name;
        EXPECT_FALSE(SplitSafeEntryName(pName, name)) << pName;
    }
}

TEST(EntryNameTest, PatternsChooseEntries) {
    struct Case {
        const char* m_pPattern;
        const char* m_pName;
        bool m_bMatch;
    };
    const Case cases[] = {
        {"*.*", "book.dbf", true},
        {"*.*", "noext", true},
        {"*.*", "media/deep/pic.gif", true},
        {"*", "media/", true},
        {"libentry.*", "libentry.dbf", true},
        {"libentry.*", "LIBENTRY.CDX", true},
        {"libentry.*", "libentry", true},
        {"libentry.*", "libentry2.dbf", false},
        {"libentry.*", "media/libentry.dbf", false},
        {"libentry.*", "libentry.d/x", false},
        {"lib?ntry.dbf", "libEntry.dbf", true},
        {"*.fpt", "a.fpt", true},
        {"*.fpt", "a.dbf", false},
        {"*.fpt", "sub/a.fpt", false},
        {"sub/*.fpt", "sub\\a.fpt", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchesPattern(c.m_pPattern, c.m_pName), c.m_bMatch)
            << c.m_pPattern << " vs " << c.m_pName;
    }
}

TEST(EntryNameTest, FileSpecsSplitAtTheLastSeparator) {
    EXPECT_EQ(SplitFileSpec("/tmp/book\\*.*").m_Folder, "/tmp/book");
    EXPECT_EQ(SplitFileSpec("/tmp/book\\*.*").m_Pattern, "*.*");
    EXPECT_EQ(SplitFileSpec("C:\\a\\b.qxb\\libentry.*").m_Folder, "C:\\a\\b.qxb");
    EXPECT_EQ(SplitFileSpec("C:\\a\\b.qxb\\libentry.*").m_Pattern, "libentry.*");
    EXPECT_EQ(SplitFileSpec("*.*").m_Folder, "");
    EXPECT_EQ(SplitFileSpec("*.*").m_Pattern, "*.*");
}

}  // namespace
}  // namespace plat::compress
