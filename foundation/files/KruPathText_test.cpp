/*
 * Runs the path text helpers over tables of input and expected text; no file or folder is created.
 * Helpers that edit in place work on a fresh copy of each row's input, and most output parameters
 * start as "old", so a helper that leaves its output untouched is caught. The tables also fix the
 * results at the edges: empty text, doubled separators, "/" against "\", dots in folder names and
 * drive-relative paths. A change to a helper that alters one of these shows up as a failed row,
 * with the input in the message.
 */
#include "foundation/files/KruPathText.h"

#include <gtest/gtest.h>

namespace {

// One row for a helper that changes a single text: the text before the call and the text after it.
struct TextCase {
    wstring m_In;
    wstring m_Expected;
};

// Narrow text for readable failure messages.
std::string Show(const wstring& in_Text) {
    // Each 16-bit unit becomes one char, so a unit above 0xFF loses its high byte. That is enough
    // for messages, but the result must not be used to compare texts.
    return std::string(in_Text.begin(), in_Text.end());
}

// Empty text stays empty in all three helpers: a separator added to it would turn "no folder" into
// "\", the root of the current drive.
TEST(PathText, AppendAndStripSeparators) {
    // Only "\" counts as already present, so "a/" still gets one and becomes "a/\".
    const TextCase backslashCases[] = {
        {u"", u""}, {u"C:\\", u"C:\\"}, {u"C:\\x", u"C:\\x\\"}, {u"a/", u"a/\\"}};
    for (const TextCase& c : backslashCases) {
        wstring text = c.m_In;
        AppendBackslash(text);
        EXPECT_EQ(text, c.m_Expected) << Show(c.m_In);
    }
    // The mirror case: a final "\" does not count as a slash, so "a\" becomes "a\/".
    const TextCase slashCases[] = {{u"", u""}, {u"a/", u"a/"}, {u"a\\", u"a\\/"}};
    for (const TextCase& c : slashCases) {
        wstring text = c.m_In;
        AppendSlash(text);
        EXPECT_EQ(text, c.m_Expected) << Show(c.m_In);
    }
    // One call removes one backslash at most, so a text ending in two keeps the first of them.
    const TextCase stripCases[] = {{u"", u""}, {u"C:\\a\\\\", u"C:\\a\\"}, {u"C:\\a", u"C:\\a"}};
    for (const TextCase& c : stripCases) {
        wstring text = c.m_In;
        StripTrailingBackslash(text);
        EXPECT_EQ(text, c.m_Expected) << Show(c.m_In);
    }
    std::string narrow;
    AppendBackslashA(narrow);
    EXPECT_EQ(narrow, "");
    narrow = "C:\\d";
    AppendBackslashA(narrow);
    // The second call finds the backslash of the first and adds nothing, so appending twice gives
    // the same text as appending once.
    AppendBackslashA(narrow);
    EXPECT_EQ(narrow, "C:\\d\\");
    wstring pattern = u"C:\\d\\";
    AppendAllFilesPattern(pattern);
    EXPECT_EQ(pattern, u"C:\\d\\*.*");
    pattern = u"C:\\d\\book";
    AppendAnyExtensionPattern(pattern);
    EXPECT_EQ(pattern, u"C:\\d\\book.*");
}

// The folder keeps its last "\" and the parent drops it. Without a "\" the folder is empty but the
// parent is the whole text, so "a" is its own parent; a loop that climbs with ParentFolder has to
// stop once the text no longer changes.
TEST(PathText, SplittingPaths) {
    struct SplitCase {
        wstring m_Path, m_Name, m_Folder, m_Parent;
    };
    // A path ending in "\" has an empty name, and its parent is that same folder without the "\",
    // not the folder above it. A share path gets no special treatment: "\\srv\share" splits into
    // "\\srv\" and "share".
    const SplitCase cases[] = {
        {u"C:\\a\\b.txt", u"b.txt", u"C:\\a\\", u"C:\\a"},
        {u"C:\\a\\", u"", u"C:\\a\\", u"C:\\a"},
        {u"a", u"a", u"", u"a"},
        {u"b.txt", u"b.txt", u"", u"b.txt"},
        {u"", u"", u"", u""},
        {u"\\\\srv\\share", u"share", u"\\\\srv\\", u"\\\\srv"},
        {u"C:/a/b", u"C:/a/b", u"", u"C:/a/b"},  // only "\" separates
    };
    for (const SplitCase& c : cases) {
        // With "old" in each output, a row that expects empty text proves that the helper cleared
        // it.
        wstring name = u"old", folder = u"old", parent = u"old", folderOnly = u"old";
        SplitPath(c.m_Path, name, &folder);
        EXPECT_EQ(name, c.m_Name) << Show(c.m_Path);
        EXPECT_EQ(folder, c.m_Folder) << Show(c.m_Path);
        FolderOfPath(c.m_Path, folderOnly);
        EXPECT_EQ(folderOnly, c.m_Folder) << Show(c.m_Path);
        ParentFolder(c.m_Path, parent);
        EXPECT_EQ(parent, c.m_Parent) << Show(c.m_Path);
    }
    wstring name;
    SplitPath(u"C:\\x\\y", name);  // no folder wanted
    EXPECT_EQ(name, u"y");
    // SplitPath must finish reading the path before it changes the name; clearing the name first
    // would wipe the input here.
    wstring inPlace = u"C:\\x\\y";
    SplitPath(inPlace, inPlace);  // output may be the input
    EXPECT_EQ(inPlace, u"y");
}

// GetExtension leaves empty text both for "trailing." and for "book"; its result tells them apart,
// true when there is a dot and false when there is none. The search for the dot does not stop at
// "\", so a dot in a folder name can split the path there.
TEST(PathText, Extensions) {
    struct ExtCase {
        wstring m_Path, m_Stem, m_Extension;
        bool m_bHasDot;
    };
    const ExtCase cases[] = {
        {u"C:\\a.b\\file", u"C:\\a", u"b\\file", true},  // the last "." of the whole path
        {u"book.dbf", u"book", u"dbf", true},
        {u"book", u"book", u"", false},
        {u"a.b.c", u"a.b", u"c", true},
        {u"trailing.", u"trailing", u"", true},
        {u"", u"", u"", false},
    };
    for (const ExtCase& c : cases) {
        wstring stem, extension = u"old";
        RemoveExtension(c.m_Path, stem);
        EXPECT_EQ(stem, c.m_Stem) << Show(c.m_Path);
        EXPECT_EQ(GetExtension(c.m_Path, extension), c.m_bHasDot) << Show(c.m_Path);
        EXPECT_EQ(extension, c.m_Extension) << Show(c.m_Path);
    }
}

// The text after the last dot is lowered and then compared with the argument as it was given, so
// an argument with capitals does not match. Only the last dot counts: "x.qxb.bak" has the
// extension "bak". An empty argument matches a path that ends in a dot.
TEST(PathText, HasExtensionIgnoresTheCaseOfThePath) {
    struct HasCase {
        wstring m_Path, m_Extension;
        bool m_bExpected;
    };
    const HasCase cases[] = {
        {u"BOOK.QXB", u"qxb", true},     {u"qxb", u"qxb", true},  // no dot: whole text
        {u"C:\\d\\x.Qxb", u"qxb", true}, {u"x.qxbb", u"qxb", false},
        {u"x.qxb.bak", u"qxb", false},   {u"x.", u"", true},
        {u"x.qxb", u"QXB", false},        // the extension argument is given in lower case
        {u"x.\u00C9", u"\u00E9", false},  // only A to Z change case
    };
    for (const HasCase& c : cases) {
        EXPECT_EQ(HasExtension(c.m_Path, c.m_Extension), c.m_bExpected) << Show(c.m_Path);
    }
    EXPECT_TRUE(IsQxbPath(u"a.QXB"));
    EXPECT_TRUE(IsQxcPath(u"a.qxc"));
    EXPECT_TRUE(IsQxuPath(u"a.qXu"));
    EXPECT_TRUE(IsQxaPath(u"a.qxa"));
    EXPECT_TRUE(IsQxpPath(u"a.qxp"));
    EXPECT_TRUE(IsQxwPath(u"a.qxw"));
    // A near miss, to show that the check looks at its own extension and not just at the "qx" they
    // share.
    EXPECT_FALSE(IsQxwPath(u"a.qxp"));
}

// The result tells whether the text holds a name, not whether it changed: "a.QXA" stays as it is
// and still gives true, and only the empty text gives false. The length check is why ".qxa",
// exactly four characters, is taken as a name without an extension.
TEST(PathText, AppendQxaExtension) {
    struct QxaCase {
        wstring m_In, m_Out;
        bool m_bResult;
    };
    const QxaCase cases[] = {
        {u"", u"", false},
        {u"a.QXA", u"a.QXA", true},
        {u".qxa", u".qxa.qxa", true},  // four characters or fewer always get it
        {u"abcd", u"abcd.qxa", true},
        {u"book", u"book.qxa", true},
        {u"book.qx", u"book.qx.qxa", true},
    };
    for (const QxaCase& c : cases) {
        wstring text = c.m_In;
        EXPECT_EQ(AppendQxaExtension(text), c.m_bResult) << Show(c.m_In);
        EXPECT_EQ(text, c.m_Out) << Show(c.m_In);
    }
}

// A drive path needs a letter, a colon and a "\" as its first three characters. "C:x\" and "\dir"
// are refused because they depend on the current folder or the current drive, and "\\" because no
// server name follows.
TEST(PathText, IsRootedPath) {
    const std::pair<wstring, bool> cases[] = {
        {u"\\\\srv\\share", true}, {u"\\dir", false}, {u"C:", false},
        {u"C:\\", true},           {u"z:\\x", true},  {u"1:\\x", false},
        {u"C:x\\", false},         {u"\\\\", false},  {u"", false},
        {u"C:/x", false},
    };
    for (const auto& [path, bExpected] : cases) {
        EXPECT_EQ(IsRootedPath(path), bExpected) << Show(path);
    }
}

// The text alone decides, with both "\" and "/" as separators. A ".." component is refused even
// where the path would end up inside the folder, as in "a/../b", while "..x" and "x.." are
// ordinary names. "C:x" fails although it has no separator, since it names a drive.
TEST(PathText, IsNameInsideFolder) {
    const std::pair<wstring, bool> cases[] = {
        {u"a.gif", true},
        {u"data0001\\0000001A.mov", true},
        {u"a/b.txt", true},
        {u"..x", true},
        {u"x..", true},
        {u".\\a", true},
        {u"", false},
        {u"..", false},
        {u"..\\x", false},
        {u"../x", false},
        {u"a\\..\\..\\x", false},
        {u"a\\..", false},
        {u"a/../b", false},
        {u"\\x", false},
        {u"/etc/passwd", false},
        {u"\\\\srv\\x", false},
        {u"C:\\x", false},
        {u"C:x", false},
        {u"... \\a.gif", false},  // dots and blanks only: a climb as the system reads it
        {u"a\ta.gif", false},
        {u"a?.gif", false},
        {u"a\"b", false},
    };
    for (const auto& [name, bExpected] : cases) {
        EXPECT_EQ(IsNameInsideFolder(name), bExpected) << Show(name);
    }
}

// Stricter than IsNameInsideFolder: "a\b" lies inside a folder but is two names, so it fails here.
// "." and ". ." fail as well, because they stand for a folder and not for an entry in it.
TEST(PathText, IsSingleName) {
    // A name from a record or a setting must stay one entry of the folder it is joined to.
    const std::pair<wstring, bool> cases[] = {
        {u"0-00-000001-X", true}, {u"Basic", true}, {u"..x", true},
        {u"a b", true},           {u"", false},     {u".", false},
        {u"..", false},           {u". .", false},  {u"a\\b", false},
        {u"a/b", false},          {u"C:x", false},  {u"C:\\x", false},
        {u"\\\\srv", false},      {u"a?", false},   {u"a\tb", false},
    };
    for (const auto& [name, bExpected] : cases) {
        EXPECT_EQ(IsSingleName(name), bExpected) << Show(name);
    }
}

TEST(PathText, RelativePath) {
    struct RelCase {
        wstring m_From, m_To, m_Expected;
    };
    const RelCase cases[] = {
        {u"C:\\a\\b\\", u"C:\\a\\c\\d\\", u"..\\c\\d\\"},
        {u"C:\\a\\", u"C:\\a\\", u""},
        {u"C:\\a\\b\\c\\", u"C:\\a\\", u"..\\..\\"},  // the to-folder runs out first
        {u"C:\\a\\", u"C:\\a\\b\\c\\", u"b\\c\\"},    // the from-folder runs out first
        {u"C:\\a\\", u"D:\\a\\", u"..\\..\\D:\\a\\"},
        {u"C:\\A\\", u"C:\\a\\", u"..\\a\\"},        // components compare exactly
        {u"C:\\a\\x.txt", u"C:\\b\\y", u"..\\b\\"},  // text after the last "\" is not used
    };
    for (const RelCase& c : cases) {
        wstring out = u"old";
        EXPECT_TRUE(RelativePath(c.m_From, c.m_To, out));
        EXPECT_EQ(out, c.m_Expected) << Show(c.m_From) << " -> " << Show(c.m_To);
    }
}

// The two helpers do not mirror each other: IsValidFileName refuses a double quote,
// MakeValidFileName keeps it. Empty text counts as valid, so a caller that needs a name has to
// check for that itself.
TEST(PathText, FileNames) {
    const std::pair<wstring, bool> validCases[] = {
        {u"a:b", false}, {u"a\\b", false},    {u"a/b", false},        {u"a*", false},
        {u"a?", false},  {u"\"a\"", false},   {u"<a", false},         {u"a>", false},
        {u"a|b", false}, {u"book.dbf", true}, {u"caf\u00E9 a", true}, {u"", true},
    };
    for (const auto& [name, bExpected] : validCases) {
        EXPECT_EQ(IsValidFileName(name), bExpected) << Show(name);
    }
    // Both slashes are removed, while the other replaced characters each become "_". In
    // "\x*y?z<>|" the "\" goes, "*" and "?" give one "_" each and "<>|" gives three.
    const TextCase makeCases[] = {
        {u"a/b:c", u"ab_c"},
        {u"\\x*y?z<>|", u"x_y_z___"},
        {u"say \"hi\"", u"say \"hi\""},  // the double quote stays
        {u"fine", u"fine"},
    };
    for (const TextCase& c : makeCases) {
        wstring name = c.m_In;
        MakeValidFileName(name);
        EXPECT_EQ(name, c.m_Expected) << Show(c.m_In);
    }
}

// A double "\" is accepted only at the start of a share path and a colon only after the drive
// letter. Relative paths and "/" are refused, and a bare root such as "D:\" passes.
TEST(PathText, WellFormedFolderPaths) {
    const std::pair<wstring, bool> cases[] = {
        {u"D:\\new\\sub", true},      {u"D:\\new\\\\sub", false}, {u"D:\\a:b", false},
        {u"D:\\a/b", false},          {u"new\\sub", false},       {u"\\\\srv\\share\\x", true},
        {u"\\\\srv\\\\share", false}, {u"D:\\a\"b", false},       {u"D:\\", true},
    };
    for (const auto& [path, bExpected] : cases) {
        EXPECT_EQ(IsWellFormedFolderPath(path), bExpected) << Show(path);
    }
}

}  // namespace
