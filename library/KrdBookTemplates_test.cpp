#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <chrono>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "attributes/KrdTemplatePrefs.h"
#include "foundation/KruText.h"
#include "foundation/config/KruSettings.h"
#include "foundation/files/FilesTestSupport.h"
#include "library/BookTestSupport.h"
#include "library/KrdBookAdder.h"
#include "library/testsupport/SampleContent.h"
#include "platform/fonts/FontTestSupport.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::IsolatedFontconfig;
using quillora::testing::ReadFileBytes;
using quillora::testing::WinPath;

// The seven numbers of a fonts stamp "m/d/y h:m:s.ms", each in decimal without a leading zero;
// none when the text has another form.
std::optional<std::array<int, 7>> StampNumbers(const std::string& in_Stamp) {
    static const char kSeparators[] = "// ::.";  // after each number but the last
    std::array<int, 7> numbers{};
    std::size_t lAt = 0;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const std::size_t lStart = lAt;
        while (lAt < in_Stamp.size() && std::isdigit(static_cast<unsigned char>(in_Stamp[lAt]))) {
            ++lAt;
        }
        const std::string digits = in_Stamp.substr(lStart, lAt - lStart);
        if (digits.empty() || digits.size() > 4 || (digits.size() > 1 && digits[0] == '0')) {
            return std::nullopt;
        }
        numbers[i] = std::stoi(digits);
        if (i + 1 < numbers.size()) {
            if (lAt >= in_Stamp.size() || in_Stamp[lAt] != kSeparators[i]) {
                return std::nullopt;
            }
            ++lAt;
        }
    }
    if (lAt != in_Stamp.size()) {
        return std::nullopt;
    }
    return numbers;
}

// The fonts and template steps of adding a book. The sample library with the adder of the
// disk's new book (fonts DejaVuSans.ttf, sub\DejaVuSerif.ttf stored compressed, Herbal.fon) (set
// "Herbal", version 5, with a tree icon and a viewer icon "leaf.bmp"), identified as a book the
// library does not hold.
class BookStepsTest : public quillora::testing::SampleBookTest {
protected:
    void SetUp() override {
        SampleBookTest::SetUp();
        fs::create_directories(DriveC("Windows/Fonts"));
        BeginNewBook();
    }

    // A new adder begun on the disk's book folder.
    void BeginNewBook() {
        m_pAdder.reset();
        m_pAdder = std::make_unique<KrdBookAdder>(&m_Library);
        m_pAdder->SetArchive(false);
        const wstring source = WinPath(DiskBook());
        ASSERT_TRUE(m_pAdder->Begin(&source));
        ASSERT_FALSE(m_pAdder->FindBookInLibrary(1));
        ASSERT_EQ(m_pAdder->GetBookFolderName(), kNewBookIsbn);
    }

    fs::path DiskBook() const { return DiskData() / "Books" / "0-00-000002-7"; }
    fs::path Book() const { return DataFolder() / "Books" / "0-00-000002-7"; }
    fs::path LibrarySet() const { return DataFolder() / "Template" / "Herbal"; }
    fs::path BookSet() const { return Book() / "Herbal"; }
    fs::path Graphics() const { return m_Root / "Program" / "graphics"; }

    // The book's files put in place by hand, as a copy of the disk's folder leaves them.
    void CopyBookByHand() {
        fs::create_directories(Book());
        fs::copy(DiskBook(), Book(), fs::copy_options::recursive);
    }
    // A set folder with the version text (null: no "version" value) and a marker file.
    static void WriteSet(const fs::path& in_Folder, const char* in_pVersion,
                         const std::string& in_Marker) {
        fs::remove_all(in_Folder);
        if (in_pVersion != nullptr) {
            WriteSampleTemplateSet(WinPath(in_Folder), WidenText(in_pVersion));
        } else {
            WriteSampleNameValueTable(WinPath(in_Folder / "preferences"),
                                      {{u"Default Bookshelf", u"Herbs"}});
            WriteSampleNameValueTable(WinPath(in_Folder / "English" / "preferences"), {});
        }
        WriteFile(in_Folder / "marker.txt", in_Marker);
    }
    std::optional<std::int32_t> LibraryVersion() {
        std::int32_t lVersion = 0;
        if (!m_Library.GetTemplatePrefs(u"Herbal")->GetVersion(lVersion)) {
            return std::nullopt;
        }
        return lVersion;
    }

    fs::path ProgramFonts() const { return m_Root / "Program" / "Fonts"; }
    fs::path SystemFonts() const { return DriveC("Windows/Fonts"); }
    // [NetInfo] "Status" of the program's "fonts.ini", or none.
    std::optional<std::string> FontsStamp() const {
        std::string value;
        if (!ReadIniValue(NarrowText(WinPath(ProgramFonts() / "fonts.ini")), "NetInfo", "Status",
                          value)) {
            return std::nullopt;
        }
        return value;
    }

    IsolatedFontconfig m_Fontconfig{m_Temp.Path(), DriveC("Windows/Fonts").string()};
    std::unique_ptr<KrdBookAdder> m_pAdder;
};

// Action 2 of the new book, as far as its fonts and its template set go: the set moves into
// the library without its icon folders, whose files go to the program's graphics folder and
// the library's icons folder, where an icon of the same name stays as it was.
TEST_F(BookStepsTest, TheNewBooksSetMovesIntoTheLibraryAndItsIconsOutOfIt) {
    const fs::path userIcon = DataFolder() / "Icons" / "leaf.bmp";
    WriteFile(userIcon, "the icon the library had");
    std::int32_t lCounter = 0;
    ASSERT_TRUE(m_pAdder->CopyBookFolder(true, 0, &lCounter));
    EXPECT_TRUE(m_pAdder->InstallFonts(nullptr));
    EXPECT_TRUE(m_pAdder->CopyTemplates(nullptr));
    EXPECT_EQ(m_pAdder->GetTemplateName(), u"Herbal");
    EXPECT_TRUE(m_pAdder->UpdateTemplates(nullptr));
    ASSERT_TRUE(m_pAdder->CommitBookFolder());

    EXPECT_TRUE(fs::exists(LibrarySet() / "preferences.dbf"));
    EXPECT_TRUE(fs::exists(LibrarySet() / "English" / "preferences.dbf"));
    EXPECT_FALSE(fs::exists(LibrarySet() / "TreeIcons"));
    EXPECT_FALSE(fs::exists(LibrarySet() / "ViewerIcons"));
    EXPECT_EQ(ReadFileBytes(Graphics() / "leaf.bmp"), SampleIconBitmap());
    EXPECT_EQ(ReadFileBytes(userIcon), "the icon the library had");
    EXPECT_EQ(LibraryVersion(), 5);
    // The book keeps neither its set nor its fonts folder.
    EXPECT_TRUE(fs::exists(Book() / "libentry.dbf"));
    EXPECT_FALSE(fs::exists(BookSet()));
    EXPECT_FALSE(fs::exists(Book() / "Fonts"));
    for (const char* pLeftover : {"Herbal.new", "Herbal.old"}) {
        EXPECT_FALSE(fs::exists(DataFolder() / "Template" / pLeftover)) << pLeftover;
    }
}

// The library has the set already: the book's set replaces it only when its version is
// higher (as unsigned numbers); an unreadable version on either side keeps both.
TEST_F(BookStepsTest, UpdateTemplatesReplacesTheLibrarysSetOnlyByANewerOne) {
    struct Case {
        const char* m_pWhat;
        const char* m_pLibrary;  // the version texts; null: no "version" value
        const char* m_pBook;
        bool m_bResult;
        bool m_bReplaced;  // the library's set is the book's afterwards
        bool m_bBookKept;  // the book's set folder is still there
    };
    const Case cases[] = {
        {"3 against 5", "3", "5", true, true, false},
        {"equal", "5", "5", true, false, false},
        {"older book", "5", "3", true, false, false},
        // Negative as a signed value, newer as the unsigned one it is compared as.
        {"3 against 3000000000", "3", "3000000000", true, true, false},
        {"library without version", nullptr, "5", false, false, true},
        {"book without version", "5", nullptr, false, false, true},
    };
    CopyBookByHand();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pWhat);
        fs::remove_all(Graphics());
        WriteSet(LibrarySet(), c.m_pLibrary, "library");
        WriteSet(BookSet(), c.m_pBook, "book");
        WriteFile(BookSet() / "TreeIcons" / "stem.bmp", "stem");
        m_Library.ForgetPathsContaining(u"");

        // The library has the set: CopyTemplates leaves the comparison to UpdateTemplates.
        EXPECT_TRUE(m_pAdder->CopyTemplates(nullptr));
        EXPECT_EQ(ReadFileBytes(LibrarySet() / "marker.txt"), "library");
        EXPECT_TRUE(fs::exists(BookSet() / "marker.txt"));

        EXPECT_EQ(m_pAdder->UpdateTemplates(nullptr), c.m_bResult);
        EXPECT_EQ(ReadFileBytes(LibrarySet() / "marker.txt"), c.m_bReplaced ? "book" : "library");
        EXPECT_EQ(fs::exists(BookSet()), c.m_bBookKept);
        if (c.m_bReplaced) {
            EXPECT_EQ(LibraryVersion(), ParseDecimal(WidenText(c.m_pBook)));
            EXPECT_FALSE(fs::exists(LibrarySet() / "TreeIcons"));
            EXPECT_EQ(ReadFileBytes(Graphics() / "stem.bmp"), "stem");
        } else {
            if (c.m_pLibrary != nullptr) {
                EXPECT_EQ(LibraryVersion(), ParseDecimal(WidenText(c.m_pLibrary)));
            } else {
                EXPECT_FALSE(LibraryVersion());
            }
            EXPECT_FALSE(fs::exists(Graphics() / "stem.bmp"));
        }
        for (const char* pLeftover : {"Herbal.new", "Herbal.old"}) {
            EXPECT_FALSE(fs::exists(DataFolder() / "Template" / pLeftover)) << pLeftover;
        }
    }
}

// A copy of the set that fails leaves no part of it in the library, and the book's set stays,
// so that a later comparison cannot throw the book's whole set away against a partial one.
TEST_F(BookStepsTest, AFailedCopyLeavesNoPartialSetAndKeepsTheBooksSet) {
    CopyBookByHand();
    // A link back to the set makes the tree endless: the copy fails partway.
    fs::create_directory_symlink(BookSet(), BookSet() / "loop");

    EXPECT_FALSE(m_pAdder->CopyTemplates(nullptr));
    EXPECT_FALSE(fs::exists(LibrarySet()));
    for (const fs::directory_entry& entry : fs::directory_iterator(DataFolder() / "Template")) {
        EXPECT_EQ(entry.path().filename(), "Basic");
    }
    EXPECT_TRUE(fs::exists(BookSet() / "preferences.dbf"));
    // The icons were copied out before; they are not lost.
    EXPECT_EQ(ReadFileBytes(Graphics() / "leaf.bmp"), SampleIconBitmap());

    // Without a set in the library there is no version to compare with: both stay.
    EXPECT_FALSE(m_pAdder->UpdateTemplates(nullptr));
    EXPECT_TRUE(fs::exists(BookSet() / "preferences.dbf"));
    EXPECT_FALSE(fs::exists(LibrarySet()));
}

// An icon folder goes only when all its files are where they should be; "LeafviewPath" of the
// engine's settings names the graphics folder, which is made when missing.
TEST_F(BookStepsTest, AnIconFolderStaysWhenNotAllOfItsFilesCouldBeCopied) {
    WriteIni(m_Root / "Program" / "Engine.ini", "[graphics]\nLeafviewPath=art\\leaf\n");
    const fs::path set = TempPath("Set");
    WriteFile(set / "TreeIcons" / "a.bmp", "tree a");
    WriteFile(set / "TreeIcons" / "b.bmp", "tree b");
    WriteFile(set / "ViewerIcons" / "v.bmp", "viewer v");
    WriteFile(set / "ViewerIcons" / "nested" / "n.bmp", "nested");

    m_pAdder->MoveTemplateIcons(WinPath(set));
    const fs::path art = m_Root / "Program" / "art" / "leaf";
    EXPECT_EQ(ReadFileBytes(art / "a.bmp"), "tree a");
    EXPECT_EQ(ReadFileBytes(art / "b.bmp"), "tree b");
    EXPECT_FALSE(fs::exists(set / "TreeIcons"));
    // A sub-folder is not an icon: the copy fails and the folder stays with all it holds.
    EXPECT_EQ(ReadFileBytes(set / "ViewerIcons" / "v.bmp"), "viewer v");
    EXPECT_EQ(ReadFileBytes(set / "ViewerIcons" / "nested" / "n.bmp"), "nested");

    // A graphics folder that cannot be made: the tree icons stay too.
    fs::remove_all(m_Root / "Program" / "art");
    WriteFile(m_Root / "Program" / "art", "a file in the way");
    WriteFile(set / "TreeIcons" / "a.bmp", "tree a");
    m_pAdder->MoveTemplateIcons(WinPath(set));
    EXPECT_EQ(ReadFileBytes(set / "TreeIcons" / "a.bmp"), "tree a");
}

// Without a set name, or without the set's folder in the book, nothing is copied; a set name
// that is not one plain name is refused before any folder is touched.
TEST_F(BookStepsTest, ASetNameOrFolderThatIsNotThereCopiesNothing) {
    CopyBookByHand();
    ASSERT_TRUE(quillora::testing::MovePathForTest(BookSet(), Book() / "Elsewhere"));
    EXPECT_FALSE(m_pAdder->CopyTemplates(nullptr));
    EXPECT_TRUE(m_pAdder->UpdateTemplates(nullptr));  // nothing left to compare
    EXPECT_FALSE(fs::exists(LibrarySet()));
    ASSERT_TRUE(quillora::testing::MovePathForTest(Book() / "Elsewhere", BookSet()));

    for (const wstring& name : {wstring(u"..\\Basic"), wstring(u"..")}) {
        m_pAdder.reset();
        {
            std::unique_ptr<KrdTable> pEntry = OpenTable(DiskBook() / "libentry.dbf");
            ASSERT_EQ(0, pEntry->GoTo(1));
            ASSERT_EQ(0, pEntry->AssignString("TEMPNAME", name));
            ASSERT_EQ(0, pEntry->Flush());
        }
        BeginNewBook();
        m_pAdder->ReadTemplateName(nullptr);
        EXPECT_EQ(m_pAdder->GetTemplateName(), u"") << NarrowText(name);
        EXPECT_FALSE(m_pAdder->CopyTemplates(nullptr));
        EXPECT_FALSE(m_pAdder->UpdateTemplates(nullptr));
    }
    EXPECT_TRUE(fs::exists(DataFolder() / "Template" / "Basic" / "preferences.dbf"));
    EXPECT_TRUE(fs::exists(BookSet() / "preferences.dbf"));
}

// The book updater's suffix: the set folder is renamed to its name with the suffix first.
TEST_F(BookStepsTest, ASuffixRenamesTheBooksSetFolderFirst) {
    CopyBookByHand();
    m_pAdder->ReadTemplateName(nullptr);
    WriteSet(BookSet(), "5", "book");
    const wstring suffix = u"_upd";
    wstring source;
    m_pAdder->GetTemplateSource(source, &suffix);
    EXPECT_EQ(source, WinPath(Book()) + u"\\Herbal_upd");
    EXPECT_FALSE(fs::exists(BookSet()));
    EXPECT_EQ(ReadFileBytes(Book() / "Herbal_upd" / "marker.txt"), "book");
    m_pAdder->GetTemplateSource(source, nullptr);
    EXPECT_EQ(source, WinPath(Book()) + u"\\Herbal");
}

// ---- fonts

TEST_F(BookStepsTest, TheBooksFontsGoIntoBothFontsFoldersAndTheTimeIsStamped) {
    CopyBookByHand();
    using namespace std::chrono;
    const system_clock::time_point before = floor<milliseconds>(system_clock::now());
    ASSERT_TRUE(m_pAdder->InstallFonts(nullptr));
    const system_clock::time_point after = system_clock::now();

    const fs::path dejavu = "/usr/share/fonts/truetype/dejavu";
    for (const char* pName : {"DejaVuSans.ttf", "DejaVuSerif.ttf"}) {
        const std::string bytes = ReadFileBytes(dejavu / pName);  // the serif one expanded
        for (const fs::path& folder : {ProgramFonts(), SystemFonts()}) {
            EXPECT_TRUE(fs::exists(folder / pName) && ReadFileBytes(folder / pName) == bytes)
                << folder / pName;
        }
    }
    EXPECT_FALSE(fs::exists(ProgramFonts() / "Herbal.fon"));
    EXPECT_FALSE(fs::exists(Book() / "Fonts"));  // with the .fon file

    // month/day/year hour:minute:second.milliseconds in UTC, no number padded.
    const std::optional<std::string> stamp = FontsStamp();
    ASSERT_TRUE(stamp);
    const std::optional<std::array<int, 7>> numbers = StampNumbers(*stamp);
    ASSERT_TRUE(numbers) << *stamp;
    const auto& n = *numbers;
    const system_clock::time_point stamped = sys_days{year{n[2]} / n[0] / n[1]} + hours{n[3]} +
                                             minutes{n[4]} + seconds{n[5]} + milliseconds{n[6]};
    EXPECT_LE(before, stamped) << *stamp;
    EXPECT_LE(stamped, after) << *stamp;
}

TEST_F(BookStepsTest, ABookWithoutFontsTouchesNoFontsFolder) {
    CopyBookByHand();
    fs::remove_all(Book() / "Fonts");
    EXPECT_TRUE(m_pAdder->InstallFonts(nullptr));
    EXPECT_FALSE(fs::exists(ProgramFonts()));
    EXPECT_TRUE(fs::is_empty(SystemFonts()));
    // A fonts folder given that does not exist: nothing either.
    const wstring missing = WinPath(TempPath("NoFonts"));
    EXPECT_TRUE(m_pAdder->InstallFonts(&missing));
    EXPECT_FALSE(FontsStamp());
}

// A font that does not go in keeps the book's whole fonts folder, the only copy of it, and
// writes no stamp; the other fonts are installed all the same.
TEST_F(BookStepsTest, AFailingFontKeepsTheBooksFontsFolder) {
    CopyBookByHand();
    WriteFile(Book() / "Fonts" / "broken.ttf", "not a font");
    EXPECT_FALSE(m_pAdder->InstallFonts(nullptr));
    for (const char* pName :
         {"broken.ttf", "DejaVuSans.ttf", "sub/DejaVuSerif.ttf", "Herbal.fon"}) {
        EXPECT_TRUE(fs::exists(Book() / "Fonts" / pName)) << pName;
    }
    EXPECT_TRUE(fs::exists(SystemFonts() / "DejaVuSans.ttf"));
    EXPECT_TRUE(fs::exists(ProgramFonts() / "DejaVuSerif.ttf"));
    EXPECT_FALSE(fs::exists(ProgramFonts() / "broken.ttf"));
    EXPECT_FALSE(FontsStamp());

    // Mended, the next installation removes the folder and stamps.
    fs::remove(Book() / "Fonts" / "broken.ttf");
    EXPECT_TRUE(m_pAdder->InstallFonts(nullptr));
    EXPECT_FALSE(fs::exists(Book() / "Fonts"));
    EXPECT_TRUE(FontsStamp());
}

}  // namespace
