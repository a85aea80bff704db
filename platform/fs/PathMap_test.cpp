#include "platform/fs/PathMap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "platform/fs/Attributes.h"
#include "platform/fs/DriveCTest.h"
#include "platform/fs/InsideFolder.h"
#include "testsupport/TestEnvironment.h"

namespace plat::fs {
namespace {

namespace stdfs = std::filesystem;

using PathMapTest = DriveCTest;

TEST_F(PathMapTest, DefaultDriveMapIsMadeInThePrefix) {
    Result<std::string> root = DriveRoot('c');
    ASSERT_TRUE(root) << root.Message();
    EXPECT_EQ(*root, DriveC());
    EXPECT_TRUE(stdfs::is_directory(DriveC()));
    EXPECT_EQ(stdfs::read_symlink(m_Prefix.Path() / "drives" / "z:"), "/");
    EXPECT_EQ(MappedDrives(), (std::vector<char>{'C', 'Z'}));
}

TEST_F(PathMapTest, WindowsPathsMapToHostPaths) {
    ASSERT_TRUE(MapDrive('D', m_Temp.Path().string()));
    const std::string c = DriveC();
    const std::string d = m_Temp.Path().string();
    const std::string unc = (m_Prefix.Path() / "unc").string();
    struct Case {
        std::string m_Windows;
        std::string m_Host;
    };
    const Case cases[] = {
        {"C:\\dir\\file.txt", c + "/dir/file.txt"},
        {"c:/dir\\\\file.txt", c + "/dir/file.txt"},  // both separators, doubled
        {"C:\\", c},
        {"C:\\a\\..\\..\\..\\b", c + "/b"},   // never above the root
        {"C:\\a\\.\\b.\\c  ", c + "/a/b/c"},  // trailing dots and blanks dropped
        {"d:\\cd\\Setup", d + "/cd/Setup"},
        {"Z:\\media\\cdrom\\Setup", "/media/cdrom/Setup"},
        {"Z:\\", "/"},
        {"\\\\server\\share\\dir\\x", unc + "/server/share/dir/x"},
        {"C:\\caf\xE9", c + "/caf\xC3\xA9"},  // code page 1252 -> UTF-8
    };
    for (const Case& test : cases) {
        Result<std::string> host = ToHostPath(test.m_Windows);
        ASSERT_TRUE(host) << test.m_Windows << ": " << host.Message();
        EXPECT_EQ(*host, test.m_Host) << test.m_Windows;
    }
}

TEST_F(PathMapTest, BadWindowsPathsAreRefusedWithTheirReason) {
    const std::string longest = "C:\\" + std::string(kMaxPathLength - 3, 'a');
    EXPECT_TRUE(ToHostPath(longest)) << "259 characters fit";
    struct Case {
        std::string m_Windows;
        ErrorCode m_Code;
    };
    const Case cases[] = {
        {"", ErrorCode::InvalidName},
        {longest + "a", ErrorCode::TooLong},  // never cut
        {"C:\\a\\..\\" + std::string(kMaxPathLength, 'b'), ErrorCode::TooLong},
        {"C:\\a<b", ErrorCode::InvalidName},
        {"C:\\a\\b:c", ErrorCode::InvalidName},
        {"C:\\a?\\b", ErrorCode::InvalidName},
        {"C:\\tab\there", ErrorCode::InvalidName},
        {"Q:\\x", ErrorCode::PathNotFound},  // drive not mapped
        {"\\\\server", ErrorCode::InvalidName},
        {"\\\\server\\", ErrorCode::InvalidName},
        {"\\\\?\\C:\\x", ErrorCode::InvalidName},
    };
    for (const Case& test : cases) {
        Result<std::string> host = ToHostPath(test.m_Windows);
        ASSERT_FALSE(host) << test.m_Windows;
        EXPECT_EQ(host.Code(), test.m_Code) << test.m_Windows << ": " << host.Message();
        EXPECT_FALSE(host.Message().empty());
    }
    EXPECT_THROW(ToHostPath("Q:\\x").Value(), UsageError);
}

TEST_F(PathMapTest, HostPathsEnteringTheSystemTakeWindowsForm) {
    ASSERT_TRUE(MapDrive('d', m_Temp.Path().string()));
    struct Case {
        std::string m_Host;
        std::string m_Windows;
    };
    const Case cases[] = {
        {"/media/cdrom/Setup", "Z:\\media\\cdrom\\Setup"},
        {"/", "Z:\\"},
        {"/media//cdrom/./x/../Setup/", "Z:\\media\\cdrom\\Setup"},
        {DriveC() + "/Library/Books", "C:\\Library\\Books"},  // the deepest root wins
        {DriveC(), "C:\\"},
        {m_Temp.Path().string() + "/caf\xC3\xA9", "D:\\caf\xE9"},
        {(m_Prefix.Path() / "unc/srv/share/a").string(), "\\\\srv\\share\\a"},
    };
    for (const Case& test : cases) {
        Result<std::string> windows = ToWindowsPath(test.m_Host);
        ASSERT_TRUE(windows) << test.m_Host << ": " << windows.Message();
        EXPECT_EQ(*windows, test.m_Windows) << test.m_Host;
    }

    Result<std::string> cyrillic = ToWindowsPath("/srv/\xD0\x96urnal/books");
    ASSERT_FALSE(cyrillic);
    EXPECT_EQ(cyrillic.Code(), ErrorCode::NoCodePageForm);
    EXPECT_NE(cyrillic.Message().find("the name \"\xD0\x96urnal\" in /srv/\xD0\x96urnal/books"),
              std::string::npos)
        << "the message names the name and the path: " << cyrillic.Message();

    EXPECT_EQ(ToWindowsPath("/srv/what?").Code(), ErrorCode::InvalidName);
    EXPECT_EQ(ToWindowsPath("/" + std::string(300, 'x')).Code(), ErrorCode::TooLong);
}

TEST_F(PathMapTest, LookupIgnoresLetterCaseAndNewNamesAreWrittenAsGiven) {
    // On disk, in UTF-8: "Café/Übersicht.TXT".
    stdfs::create_directories(DriveC() + "/Caf\xC3\xA9");
    quillora::testing::WriteFileBytes(DriveC() +
                                          "/Caf\xC3\xA9/\xC3\x9C"
                                          "bersicht.TXT",
                                      "x");

    // Asked in code page 1252 and in other letter cases.
    Result<std::string> found = ToHostPath(
        "C:\\CAF\xC9\\\xFC"
        "BERSICHT.txt");
    ASSERT_TRUE(found) << found.Message();
    EXPECT_EQ(*found, DriveC() +
                          "/Caf\xC3\xA9/\xC3\x9C"
                          "bersicht.TXT");

    // Existing folders are found, new names kept as written, in UTF-8.
    Result<std::string> fresh = ToHostPath("C:\\caf\xC9\\Neu\\\xC4rger.Txt");
    ASSERT_TRUE(fresh) << fresh.Message();
    EXPECT_EQ(*fresh, DriveC() + "/Caf\xC3\xA9/Neu/\xC3\x84rger.Txt");
}

// FindHostFile answers the host path ToHostPath gives and the identity HostFileIdentity gives,
// from its lookup: a file as written or in another letter case, a link (its target's), a link
// that leads nowhere and a missing file (no identity).
TEST_F(PathMapTest, FindHostFileGivesThePathAndTheFileThere) {
    quillora::testing::WriteFileBytes(DriveC() + "/Table.DBF", "x");
    quillora::testing::WriteFileBytes(DriveC() + "/target.dbf", "y");
    stdfs::create_symlink(DriveC() + "/target.dbf", DriveC() + "/link.dbf");
    stdfs::create_symlink(DriveC() + "/none.dbf", DriveC() + "/dangling.dbf");
    for (const char* pPath : {"C:\\Table.DBF", "C:\\table.dbf", "C:\\link.dbf", "C:\\dangling.dbf",
                              "C:\\missing.dbf"}) {
        SCOPED_TRACE(pPath);
        Result<WindowsPath> path = ParseWindowsPath(pPath);
        ASSERT_TRUE(path);
        Result<HostFileFound> found = FindHostFile(*path);
        ASSERT_TRUE(found) << found.Message();
        EXPECT_EQ(found->m_HostPath, ToHostPath(pPath).Value());
        Result<FileIdentity> identity = HostFileIdentity(found->m_HostPath);
        EXPECT_EQ(found->m_Identity.has_value(), identity.IsOk());
        if (identity) {
            EXPECT_EQ(*found->m_Identity, *identity);
        }
    }
    // A path that cannot be mapped fails as ToHostPath does.
    Result<WindowsPath> unmapped = ParseWindowsPath("Q:\\table.dbf");
    ASSERT_TRUE(unmapped);
    EXPECT_EQ(FindHostFile(*unmapped).Code(), ToHostPath("Q:\\table.dbf").Code());
}

TEST_F(PathMapTest, FileUrlsNameTheHostFileABrowserOpens) {
    // On disk: "Books/Caf\xC3\xA9 #1.GIF"; the URL names it as the host spells it.
    stdfs::create_directories(DriveC() + "/Books");
    quillora::testing::WriteFileBytes(DriveC() + "/Books/Caf\xC3\xA9 #1.GIF", "x");
    struct Case {
        std::string m_Windows;
        std::string m_Url;
    };
    const Case cases[] = {
        {"Z:\\books\\x.gif", "file:///books/x.gif"},
        {"Z:/media/cdrom/", "file:///media/cdrom/"},  // a folder keeps its "/"
        {"Z:\\", "file:///"},
        {"C:\\BOOKS\\caf\xC9 #1.gif", "file://" + DriveC() + "/Books/Caf%C3%A9%20%231.GIF"},
        {"C:\\books\\New 100%\\a?b", ""},  // "?" cannot be in a name
    };
    for (const Case& test : cases) {
        Result<std::string> url = ToFileUrl(test.m_Windows);
        if (test.m_Url.empty()) {
            ASSERT_FALSE(url) << test.m_Windows;
            EXPECT_EQ(url.Code(), ErrorCode::InvalidName) << url.Message();
            continue;
        }
        ASSERT_TRUE(url) << test.m_Windows << ": " << url.Message();
        EXPECT_EQ(*url, test.m_Url) << test.m_Windows;
    }
}

TEST_F(PathMapTest, SeveralMatchesGiveTheSameChoiceEveryTime) {
    for (const char* name : {"book.txt", "Book.txt", "BOOK.txt"}) {
        quillora::testing::WriteFileBytes(DriveC() + "/" + name, name);
    }
    EXPECT_EQ(*ToHostPath("C:\\Book.txt"), DriveC() + "/Book.txt");  // written form wins
    EXPECT_EQ(*ToHostPath("C:\\bOOk.TXT"), DriveC() + "/BOOK.txt");  // else the first by bytes
    EXPECT_EQ(FindEntryNoCase(DriveC(), "BOOK.TXT"), "BOOK.txt");
    EXPECT_EQ(FindEntryNoCase(DriveC(), "none"), "");
}

TEST_F(PathMapTest, RelativePathsStartAtTheCurrentFolder) {
    stdfs::create_directories(DriveC() + "/work/sub");
    const stdfs::path old = stdfs::current_path();
    stdfs::current_path(DriveC() + "/work");
    Result<std::string> current = CurrentFolder();
    Result<std::string> relative = FullWindowsPath("sub\\x.txt");
    Result<std::string> up = FullWindowsPath("..\\y");
    Result<std::string> rooted = FullWindowsPath("\\top");
    Result<std::string> sameDrive = FullWindowsPath("C:z");
    Result<std::string> otherDrive = FullWindowsPath("Z:etc");
    stdfs::current_path(old);

    ASSERT_TRUE(current) << current.Message();
    EXPECT_EQ(*current, "C:\\work");
    EXPECT_EQ(*relative, "C:\\work\\sub\\x.txt");
    EXPECT_EQ(*up, "C:\\y");
    EXPECT_EQ(*rooted, "C:\\top");
    EXPECT_EQ(*sameDrive, "C:\\work\\z");
    EXPECT_EQ(*otherDrive, "Z:\\etc");
}

TEST_F(PathMapTest, ADriveRemappedByAnotherProgramIsSeenAtOnce) {
    stdfs::create_directories(m_Temp.Path() / "one");
    stdfs::create_directories(m_Temp.Path() / "two");
    ASSERT_TRUE(MapDrive('D', (m_Temp.Path() / "one").string()));
    EXPECT_EQ(*ToHostPath("D:\\x"), (m_Temp.Path() / "one" / "x").string());
    // Replaced by hand, as a user would, right after the last lookup.
    const stdfs::path link = m_Prefix.Path() / "drives" / "d:";
    stdfs::remove(link);
    stdfs::create_directory_symlink(m_Temp.Path() / "two", link);
    EXPECT_EQ(*ToHostPath("D:\\x"), (m_Temp.Path() / "two" / "x").string());
    stdfs::remove(link);
    EXPECT_EQ(ToHostPath("D:\\x").Code(), ErrorCode::PathNotFound);
}

// The list of mapped drives is remembered while the map does not change: a drive mapped or
// unmapped since, through the map or by hand, must be in the next answer.
TEST_F(PathMapTest, TheMappedDrivesFollowTheMap) {
    EXPECT_EQ(MappedDrives(), (std::vector<char>{'C', 'Z'}));
    ASSERT_TRUE(MapDrive('D', m_Temp.Path().string()));
    EXPECT_EQ(MappedDrives(), (std::vector<char>{'C', 'D', 'Z'}));
    stdfs::create_directory_symlink(m_Temp.Path(), m_Prefix.Path() / "drives" / "f:");
    EXPECT_EQ(MappedDrives(), (std::vector<char>{'C', 'D', 'F', 'Z'}));
    stdfs::rename(m_Prefix.Path() / "drives" / "f:", m_Prefix.Path() / "drives" / "g:");
    EXPECT_EQ(MappedDrives(), (std::vector<char>{'C', 'D', 'G', 'Z'}));
    stdfs::remove(m_Prefix.Path() / "drives" / "d:");
    EXPECT_EQ(MappedDrives(), (std::vector<char>{'C', 'G', 'Z'}));
}

// A host path reached through a drive root's link takes the drive's letter too. The resolved
// roots are kept while the map is unchanged: a drive mapped elsewhere, by the map or by hand,
// and a root that did not exist yet when last asked must be seen in the next answer.
TEST_F(PathMapTest, HostPathsBehindADrivesLinkFollowTheMap) {
    const stdfs::path real = m_Temp.Path() / "real";
    const stdfs::path other = m_Temp.Path() / "other";
    stdfs::create_directories(real);
    stdfs::create_directories(other);
    stdfs::create_directory_symlink(real, m_Temp.Path() / "via");
    const std::string inReal = (stdfs::canonical(real) / "x").string();
    const std::string inOther = (stdfs::canonical(other) / "x").string();
    ASSERT_TRUE(MapDrive('D', (m_Temp.Path() / "via").string()));
    EXPECT_EQ(*ToWindowsPath(inReal), "D:\\x");
    EXPECT_NE(*ToWindowsPath(inOther), "D:\\x");

    ASSERT_TRUE(MapDrive('D', other.string()));
    EXPECT_NE(*ToWindowsPath(inReal), "D:\\x");
    EXPECT_EQ(*ToWindowsPath(inOther), "D:\\x");
    // By hand, as another program would.
    const stdfs::path link = m_Prefix.Path() / "drives" / "d:";
    stdfs::remove(link);
    stdfs::create_directory_symlink(m_Temp.Path() / "via", link);
    EXPECT_EQ(*ToWindowsPath(inReal), "D:\\x");

    // E: reaches its root through a link whose folder is made only after the first answer.
    const stdfs::path later = m_Temp.Path() / "later";
    stdfs::create_directory_symlink(later, m_Temp.Path() / "to-later");
    ASSERT_TRUE(MapDrive('E', (m_Temp.Path() / "to-later").string()));
    const std::string inLater = (stdfs::canonical(m_Temp.Path()) / "later" / "x").string();
    EXPECT_NE(*ToWindowsPath(inLater), "E:\\x");
    stdfs::create_directories(later);
    EXPECT_EQ(*ToWindowsPath(inLater), "E:\\x");
}

TEST_F(PathMapTest, APlainFolderInTheDriveMapServesAsTheDrive) {
    ASSERT_TRUE(DriveMapFolder());
    stdfs::create_directory(m_Prefix.Path() / "drives" / "e:");
    EXPECT_EQ(*ToHostPath("E:\\a"), (m_Prefix.Path() / "drives" / "e:" / "a").string());
    ASSERT_TRUE(UnmapDrive('Z'));
    EXPECT_EQ(ToHostPath("Z:\\a").Code(), ErrorCode::PathNotFound);
}

// A name taken from outside input opens inside its folder only when every link on its way and
// at its end stays there; a name of nothing passes a look (nothing to read). Both ways of the
// open below a folder answer alike: the kernel's walk and the component walk.
TEST_F(PathMapTest, AnEntryOpensInsideAFolderOnlyWhenItsLinksStayThere) {
    const stdfs::path c = DriveC();
    stdfs::create_directories(c / "src" / "sub");
    stdfs::create_directories(c / "outside");
    quillora::testing::WriteFileBytes(c / "src" / "sub" / "page.html", "in");
    quillora::testing::WriteFileBytes(c / "outside" / "secret.txt", "out");
    stdfs::create_symlink(c / "src" / "sub" / "page.html", c / "src" / "near.html");
    stdfs::create_symlink("sub/page.html", c / "src" / "relative.html");
    stdfs::create_symlink("../near.html", c / "src" / "sub" / "back.html");
    stdfs::create_symlink(c / "outside" / "secret.txt", c / "src" / "far.html");
    stdfs::create_symlink("../outside/secret.txt", c / "src" / "climb.html");
    stdfs::create_symlink("sub/../../outside/secret.txt", c / "src" / "zigzag.html");
    stdfs::create_symlink(c / "outside", c / "src" / "door");
    stdfs::create_symlink(c / "outside" / "gone.txt", c / "src" / "dangling.html");
    stdfs::create_symlink("/etc/passwd", c / "src" / "passwd");
    stdfs::create_symlink("/proc/self/root/etc/passwd", c / "src" / "magic");
    stdfs::create_symlink("loop", c / "src" / "loop");
    // A folder reached through a link holds its own entries.
    stdfs::create_symlink(c / "src", c / "alias");
    struct Case {
        const char* m_pPath;
        const char* m_pFolder;
        ErrorCode m_Code;
    };
    const Case cases[] = {
        {"C:\\src\\sub\\page.html", "C:\\src", ErrorCode::None},
        {"C:\\SRC\\Sub\\PAGE.html", "C:\\src\\", ErrorCode::None},  // letter case ignored
        {"C:\\src\\near.html", "C:\\src", ErrorCode::None},
        {"C:\\src\\relative.html", "C:\\src", ErrorCode::None},
        {"C:\\src\\sub\\back.html", "C:\\src", ErrorCode::None},
        {"C:\\src\\missing.html", "C:\\src", ErrorCode::None},
        {"C:\\alias\\sub\\page.html", "C:\\alias", ErrorCode::None},
        {"C:\\src\\far.html", "C:\\src", ErrorCode::AccessDenied},
        {"C:\\src\\climb.html", "C:\\src", ErrorCode::AccessDenied},
        {"C:\\src\\zigzag.html", "C:\\src", ErrorCode::AccessDenied},
        {"C:\\src\\door\\secret.txt", "C:\\src", ErrorCode::AccessDenied},
        {"C:\\src\\dangling.html", "C:\\src", ErrorCode::AccessDenied},
        {"C:\\src\\passwd", "C:\\src", ErrorCode::AccessDenied},
        {"C:\\src\\magic", "C:\\src", ErrorCode::AccessDenied},
        {"C:\\src\\loop", "C:\\src", ErrorCode::AccessDenied},
        {"C:\\src\\..\\outside\\secret.txt", "C:\\src", ErrorCode::AccessDenied},
        // Named through another folder: not below this one.
        {"C:\\alias\\near.html", "C:\\src", ErrorCode::AccessDenied},
        {"C:\\src\\sub\\page.html", "C:\\src\\sub\\page.html\\x", ErrorCode::NotFound},
        {"C:\\src\\sub\\page.html", "C:\\nowhere", ErrorCode::NotFound},
    };
    for (const bool bWalk : {false, true}) {
        File::UseBeneathWalkForTesting(bWalk);
        for (const Case& test : cases) {
            SCOPED_TRACE(std::string(test.m_pPath) + " in " + test.m_pFolder +
                         (bWalk ? " (walk)" : ""));
            InsideFolder folder(test.m_pFolder);
            const Status checked = folder.Check(test.m_pPath);
            EXPECT_EQ(checked.Code(), test.m_Code) << checked.Message();
            Result<File> opened = folder.OpenFile(test.m_pPath);
            if (test.m_Code == ErrorCode::AccessDenied) {
                EXPECT_TRUE(LeadsOutside(checked));
                EXPECT_TRUE(LeadsOutside(opened.GetStatus())) << opened.Message();
                EXPECT_NE(opened.Message().find("leads outside the folder"), std::string::npos)
                    << opened.Message();
            } else if (test.m_Code == ErrorCode::None &&
                       std::string(test.m_pPath).find("missing") == std::string::npos) {
                ASSERT_TRUE(opened) << opened.Message();
                EXPECT_EQ(*opened->ReadToEnd(16), "in");
            } else {
                EXPECT_FALSE(LeadsOutside(opened.GetStatus())) << opened.Message();
            }
        }
        // The folder itself, and a folder below it through a link that stays inside.
        InsideFolder folder("C:\\src");
        EXPECT_TRUE(folder.OpenFolder("C:\\src"));
        EXPECT_TRUE(folder.OpenFolder("C:\\alias").GetStatus().Code() == ErrorCode::AccessDenied);
        EXPECT_TRUE(LeadsOutside(folder.OpenFolder("C:\\src\\door").GetStatus()));
    }
    File::UseBeneathWalkForTesting(false);

    // Entries changed after an earlier open are judged as they are now: a file replaced by a
    // link leading out, a link made where nothing was, a folder link turned into a folder.
    InsideFolder folder("C:\\src");
    ASSERT_TRUE(folder.OpenFile("C:\\src\\sub\\page.html"));
    ASSERT_TRUE(folder.Check("C:\\src\\sub\\late.html").IsOk());
    stdfs::remove(c / "src" / "sub" / "page.html");
    stdfs::create_symlink(c / "outside" / "secret.txt", c / "src" / "sub" / "page.html");
    stdfs::create_symlink(c / "outside" / "secret.txt", c / "src" / "sub" / "late.html");
    EXPECT_TRUE(LeadsOutside(folder.OpenFile("C:\\src\\sub\\page.html").GetStatus()));
    EXPECT_TRUE(LeadsOutside(folder.Check("C:\\src\\sub\\late.html")));
    stdfs::remove(c / "src" / "door");
    stdfs::create_directory(c / "src" / "door");
    EXPECT_TRUE(folder.Check("C:\\src\\door").IsOk());
}

// Names that code page 1252 cannot hold, which no Windows-form path names, open below their
// folder by their host form: each name on the way found as the layer finds names (the code page's
// letters without regard to case, the other characters as written), with links kept inside.
TEST_F(PathMapTest, ANameBeyondTheCodePageOpensInsideAFolderByItsHostForm) {
    const stdfs::path c = DriveC();
    const std::string chapter = "\xD0\xB3\xD0\xBB\xD0\xB0\xD0\xB2\xD0\xB0.html";  // "глава.html"
    const std::string kanji = "\xE7\xAB\xA0";                                     // "章"
    stdfs::create_directories(c / "src" / ("Sub" + kanji));
    stdfs::create_directories(c / "outside");
    quillora::testing::WriteFileBytes(c / "src" / ("Sub" + kanji) / chapter, "in");
    quillora::testing::WriteFileBytes(c / "src" / (kanji + ".html"), "in");
    quillora::testing::WriteFileBytes(c / "outside" / chapter, "out");
    stdfs::create_symlink(c / "outside" / chapter, c / "src" / ("far" + kanji));
    stdfs::create_symlink("Sub" + kanji + "/" + chapter, c / "src" / ("near" + kanji));
    const std::string host = (c / "src").string();
    struct Case {
        std::string m_Name;
        ErrorCode m_Code;
    };
    const Case cases[] = {
        {"Sub" + kanji + "/" + chapter, ErrorCode::None},
        {"sub" + kanji + "/" + chapter.substr(0, chapter.size() - 4) + "HTML", ErrorCode::None},
        {kanji + ".html", ErrorCode::None},
        {"near" + kanji, ErrorCode::None},
        // The Cyrillic capitals are no letters of the code page: only the letters it has fold.
        {"Sub" + kanji + "/\xD0\x93\xD0\x9B\xD0\x90\xD0\x92\xD0\x90.html", ErrorCode::NotFound},
        {"missing" + kanji, ErrorCode::NotFound},
        {"far" + kanji, ErrorCode::AccessDenied},
        {"../outside/" + chapter, ErrorCode::AccessDenied},
        {"Sub" + kanji + "/../../outside/" + chapter, ErrorCode::AccessDenied},
        {(c / "outside" / chapter).string(), ErrorCode::AccessDenied},
    };
    for (const bool bWalk : {false, true}) {
        File::UseBeneathWalkForTesting(bWalk);
        InsideFolder folder("C:\\src");
        for (const Case& test : cases) {
            SCOPED_TRACE(test.m_Name + (bWalk ? " (walk)" : ""));
            Result<File> opened = folder.OpenFileByHostName(test.m_Name);
            if (test.m_Code == ErrorCode::None) {
                ASSERT_TRUE(opened) << opened.Message();
                EXPECT_EQ(*opened->ReadToEnd(16), "in");
                continue;
            }
            EXPECT_EQ(opened.GetStatus().Code(), test.m_Code) << opened.Message();
            EXPECT_EQ(LeadsOutside(opened.GetStatus()), test.m_Code == ErrorCode::AccessDenied);
            // The failure names the host path as written, whole.
            EXPECT_NE(opened.Message().find(test.m_Name.front() == '/' ? test.m_Name
                                                                       : host + "/" + test.m_Name),
                      std::string::npos)
                << opened.Message();
        }
    }
    File::UseBeneathWalkForTesting(false);
    // A folder that does not exist fails every open as missing.
    EXPECT_EQ(InsideFolder("C:\\nowhere").OpenFileByHostName(kanji).GetStatus().Code(),
              ErrorCode::NotFound);
}

}  // namespace
}  // namespace plat::fs
