// The library's kinds and paths, checked against the kind table written out here from the
// path rules (not computed by the code under test), over the sample library.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "foundation/config/ConfigTestSupport.h"
#include "foundation/files/FilesTestSupport.h"
#include "library/KrdLibrary.h"
#include "library/testsupport/SampleLibrary.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::ConfigTest;
using quillora::testing::kAlphaProductKey;
using quillora::testing::WinPath;
using quillora::testing::WriteFileBytes;

// One row of the kind table. Paths are patterns:
//   @    the location's base folder and "\" (D, S; M for kinds 12 and 21 outside location 2)
//   {P}  the program folder (with its "\"), {U} the user folder
//   {B}  the book folder or set name, {L} the set's language folder
//   {N}  the network level "Network\N\" where it applies, {A} "Network\Admin\" (edition on)
//   "="  as library level; nullptr: no rule
// The test column: 'f' the folder test, 't' a table (its ".dbf"), 'e' any entry of the name,
// 'n' none (answered at once, untested).
struct KindRow {
    int m_lKind;
    const char16_t* m_pName;
    const char16_t* m_pLibrary;
    const char16_t* m_pBookPlain;
    const char16_t* m_pBookEmpty;
    const char16_t* m_pBookRooted;
    char m_cTest;
};

const KindRow kKinds[] = {
    {1, u"library", u"@library", u"=", u"=", u"=", 't'},
    {2, u"bookcase", u"@bookcase", u"=", u"=", u"=", 't'},
    {3, u"", nullptr, u"@Template\\{B}\\{L}\\", u"@Template\\", nullptr, 'f'},
    {4, u"", nullptr, u"@Template\\{B}\\preferences", u"@Template\\", nullptr, 't'},
    {5, u"", nullptr, u"@Template\\{B}\\{L}\\preferences", u"@Template\\", nullptr, 't'},
    {6, u"", nullptr, u"@Template\\{B}", u"@Template\\", nullptr, 'e'},
    {7, u"query", nullptr, u"@Template\\{B}\\{L}\\query", u"@Template\\{L}\\query", nullptr, 't'},
    {8, u"tree", nullptr, u"@Books\\{B}\\tree", u"@tree", u"{B}\\tree", 't'},
    {9, u"viewdata", nullptr, u"@Books\\{B}\\viewdata", u"@viewdata", u"{B}\\viewdata", 't'},
    {10, u"QryConfig", u"@QryConfig", u"=", u"=", u"=", 't'},
    {11, u"query", nullptr, u"@Books\\{B}\\query", u"@query", u"{B}\\query", 't'},
    {12, u"media", u"@MediaDB\\media", u"=", u"=", u"=", 't'},
    {13, u"", nullptr, u"@Books\\{B}\\", u"@Books\\", u"{B}\\", 'f'},
    {14, u"Update", nullptr, u"@Books\\{B}\\Update", u"@Update", u"{B}\\Update", 'f'},
    {15, u"viewdata", nullptr, u"@Books\\{B}\\viewdata", u"@viewdata", u"{B}\\viewdata", 't'},
    {16, u"viewdata", nullptr, u"@Books\\{B}\\Update\\viewdata", u"@viewdata",
     u"{B}\\Update\\viewdata", 't'},
    {17, u"libentry", u"@libentry", u"@Books\\{B}\\libentry", u"@libentry", u"{B}\\libentry", 't'},
    {18, u"briefcase", u"@{N}briefcase", u"=", u"=", u"=", 't'},
    {19, u"preferences", u"@{N}preferences", u"=", u"=", u"=", 't'},
    {20, u"PublisherPrefs", u"@Publisher\\PublisherPrefs", u"=", u"=", u"=", 't'},
    {21, u"", u"@MediaDB\\", u"=", u"=", u"=", 'f'},
    {22, u"Icons", u"@Icons", u"=", u"=", u"=", 'e'},
    {23, u"", u"{P}", u"=", u"=", u"=", 'n'},
    {24, u"", u"{U}", u"=", u"=", u"=", 'n'},
    {25, u"Backgrounds", u"{U}\\Backgrounds", u"=", u"=", u"=", 'n'},
    {26, u"attributes", nullptr, u"@Books\\{B}\\attributes", u"@attributes", u"{B}\\attributes",
     't'},
    {27, u"bgd.jpg", u"@bgd.jpg", u"=", u"=", u"=", 'e'},
    {28, u"copyright", u"@MediaDB\\copyright", u"=", u"=", u"=", 'e'},
    {29, u"photographer", u"@MediaDB\\photographer", u"=", u"=", u"=", 'e'},
    {30, u"", nullptr, u"=", u"=", u"=", '-'},
    {31, u"Fonts", nullptr, u"@Books\\{B}\\Fonts", u"@Fonts", u"{B}\\Fonts", 'e'},
    {32, u"", u"@", u"=", u"=", u"=", 'n'},
    {33, u"InternetMedia", u"@MediaDB\\InternetMedia", u"=", u"=", u"=", 'e'},
    {34, u"bookrights", u"@bookrights", u"=", u"=", u"=", 't'},
    {35, u"annotation", nullptr, u"@Books\\{B}\\annotation", u"@annotation", u"{B}\\annotation",
     't'},
    {36, u"anpackets", nullptr, u"@Books\\{B}\\anpackets", u"@anpackets", u"{B}\\anpackets", 't'},
    {37, u"anofpackt", u"{U}\\Export\\anofpackt", u"=", u"=", u"=", 'n'},
    {38, u"anpcktinfo", u"{U}\\Export\\anpcktinfo", u"=", u"=", u"=", 'n'},
    {39, u"Export", u"{U}\\Export", u"=", u"=", u"=", 'n'},
    {40, u"AnnotationPackets", nullptr, u"@Books\\{B}\\AnnotationPackets", u"@AnnotationPackets",
     u"{B}\\AnnotationPackets", 'e'},
    {41, u"BinderImports", nullptr, u"@{N}BinderImports\\{B}\\", u"@{N}BinderImports\\", u"{B}\\",
     'e'},
    {42, u"briefcasenew", u"@briefcasenew", u"=", u"=", u"=", 't'},
    {43, u"query", u"@{N}BinderImports\\query", u"=", u"=", u"=", 't'},
    {44, u"BookIcon.bmp", nullptr, u"@Books\\{B}\\BookIcon.bmp", u"@BookIcon.bmp",
     u"{B}\\BookIcon.bmp", 'e'},
    {45, u"swap", u"@swap", u"=", u"=", u"=", 't'},
    {46, u"networkusr", u"@networkusr", u"=", u"=", u"=", 't'},
    {47, u"Network", u"@Network", u"=", u"=", u"=", 'e'},
    {48, u"", nullptr, u"@BinderImports\\{B}\\", u"@BinderImports\\", u"{B}\\", 'e'},
    {49, u"ExternalFiles", nullptr, u"@Books\\{B}\\ExternalFiles", u"@ExternalFiles",
     u"{B}\\ExternalFiles", 'e'},
    {50, u"preferences", u"@{A}preferences", u"=", u"=", u"=", 't'},
    {51, u"tools", nullptr, u"@Books\\{B}\\tools", u"@tools", u"{B}\\tools", 'e'},
    {52, u"tools", u"{P}tools", u"=", u"=", u"=", 'n'},
    {53, u"tools", nullptr, u"@Books\\{B}\\tools", u"@tools", u"{B}\\tools", 'e'},
    {54, u"Fonts", u"{P}Fonts", u"=", u"=", u"=", 'n'},
};

const KindRow kNoRule = {0, u"", nullptr, u"=", u"=", u"=", '-'};

const KindRow& RowOf(int in_lKind) {
    for (const KindRow& row : kKinds) {
        if (row.m_lKind == in_lKind) {
            return row;
        }
    }
    return kNoRule;
}

enum class BookFolder { kEmpty, kPlain, kRooted };

// One library set-up of the table-driven test.
struct LibrarySetup {
    bool m_bFilled;
    bool m_bNetworkEdition;
    const char16_t* m_pUser;
    bool m_bFrenchFolder;
};

// What a path request should give.
struct Expected {
    wstring m_Path;
    bool m_bAnswer;
};

class LibraryPathsTest : public ConfigTest {
protected:
    // Writes the sample library, the program's "product.ini" (network edition or not) and the
    // registry's UI language "French", and opens a library on it in mode 4.
    void OpenOn(const LibrarySetup& in_Setup) {
        // One sample library of each kind per test, written on first use.
        m_Root = TempPath(in_Setup.m_bFilled ? "filled" : "fresh");
        if (!fs::exists(m_Root)) {
            SampleLibraryCounts counts;
            std::string error;
            ASSERT_TRUE(MakeSampleLibrary(m_Root.string(), !in_Setup.m_bFilled, counts, error))
                << error;
        }
        // The settings that the generator's library read are read again for this set-up.
        ResetLocationsForTest();
        ResetSettingsForTest();
        WriteIni(m_Root / "Program" / "product.ini",
                 std::string("[ProductInformation]\nProduct=Alpha\nNE2000=") +
                     (in_Setup.m_bNetworkEdition ? "99" : "0") + "\n");
        SetAppFolderFromPath(WinPath(m_Root / "Program" / "ShelfLoader.exe"));
        SetRegistryText(plat::registry::Root::LocalMachine, kAlphaProductKey, "Language", "French");
        const fs::path french = m_Root / "Program" / "Data" / "Template" / "Basic" / "French";
        if (in_Setup.m_bFrenchFolder) {
            fs::create_directories(french);
        } else {
            fs::remove_all(french);
        }
        m_Program = WinPath(m_Root / "Program");
        m_User = WinPath(m_Root / "User");
        m_Secondary = WinPath(m_Root / "Disk" / "Data") + u"\\";
        m_pLibrary = std::make_unique<KrdLibrary>();
        ASSERT_TRUE(m_pLibrary->Open(m_Program, m_User, 4, nullptr, &m_Secondary));
        m_pLibrary->SetNetworkUser(in_Setup.m_pUser, u"");
        m_Setup = in_Setup;
    }

    wstring Data() const { return m_Program + u"\\Data"; }

    wstring BookFolderText(int in_lKind, BookFolder in_Folder) const {
        const bool bTemplate = in_lKind >= 3 && in_lKind <= 7;
        switch (in_Folder) {
            case BookFolder::kEmpty:
                return u"";
            case BookFolder::kPlain:
                return bTemplate ? kInstalledBookSet : kInstalledBookIsbn;
            case BookFolder::kRooted:
                return WinPath(m_Root / "Disk" / "Data" / "Books" / "0-00-000002-7");
        }
        return u"";
    }

    static fs::path Host(const wstring& in_Path) {
        std::string host = NarrowText(in_Path.substr(2));  // "Z:" is the host's "/"
        for (char& c : host) {
            c = c == '\\' ? '/' : c;
        }
        return host;
    }

    static bool ExistsOnDisk(const wstring& in_Path, char in_cTest) {
        const fs::path host = Host(in_Path);
        switch (in_cTest) {
            case 'f':
                return fs::is_directory(host);
            case 't':
                return in_Path.back() == u'\\' ? fs::is_directory(host)
                                               : fs::exists(host.string() + ".dbf");
            default:
                return fs::exists(host);
        }
    }

    // The path of the pattern at the base folder, with its placeholders filled in.
    wstring Expand(const wstring& in_Pattern, const wstring& in_Base,
                   const wstring& in_Book) const {
        wstring path;
        for (std::size_t lAt = 0; lAt < in_Pattern.size(); ++lAt) {
            const char16_t c = in_Pattern[lAt];
            if (c == u'@') {
                path += in_Base;
                if (path.back() != u'\\') {
                    path += u'\\';
                }
                continue;
            }
            if (c != u'{') {
                path += c;
                continue;
            }
            const char16_t token = in_Pattern[lAt + 1];
            lAt += 2;
            switch (token) {
                case u'P':
                    path += m_Program + u"\\";
                    break;
                case u'U':
                    path += m_User;
                    break;
                case u'B':
                    path += in_Book;
                    break;
                case u'N':
                    if (m_Setup.m_bNetworkEdition && m_Setup.m_pUser[0] != 0) {
                        path += wstring(u"Network\\") + m_Setup.m_pUser + u"\\";
                    }
                    break;
                case u'A':
                    if (m_Setup.m_bNetworkEdition) {
                        path += u"Network\\Admin\\";
                    }
                    break;
                case u'L':
                    // The language's folder when the set has one, else "English".
                    path += fs::is_directory(Host(path + u"French")) ? u"French" : u"English";
                    break;
            }
        }
        return path;
    }

    // The answer of a request, from the table: the path at the location's base, its disk
    // state, and the fallback of location 0 to location 2.
    Expected Expect(int in_lKind, int in_lLocation, const std::optional<BookFolder>& in_Book,
                    bool in_bNoCheck) const {
        // (in_bNoCheck is a copy: a per-book request of a library-level kind turns it off.)
        const KindRow& row = RowOf(in_lKind);
        const wstring book = in_Book ? BookFolderText(in_lKind, *in_Book) : u"";
        const char16_t* pPattern = row.m_pLibrary;
        if (in_Book) {
            const char16_t* pBook = *in_Book == BookFolder::kEmpty   ? row.m_pBookEmpty
                                    : *in_Book == BookFolder::kPlain ? row.m_pBookPlain
                                                                     : row.m_pBookRooted;
            if (pBook == nullptr) {
                // A rooted set name: no set lies outside the "Template" folder.
                return {u"", false};
            }
            if (wstring(pBook) != u"=") {
                pPattern = pBook;
            } else {
                in_bNoCheck = false;  // handed to the library-level request with the test on
            }
        }
        // The media folder of kinds 12 and 21 is the data folder: Open is given none.
        const wstring base = in_lLocation == 2 ? m_Secondary : Data();
        if (pPattern == nullptr) {
            return {base + (base.back() == u'\\' ? u"" : u"\\"), false};
        }
        Expected expected{Expand(pPattern, base, book), true};
        if (row.m_cTest == 'n' || in_bNoCheck || in_lKind == 32) {
            return expected;
        }
        expected.m_bAnswer = ExistsOnDisk(expected.m_Path, row.m_cTest);
        if (!expected.m_bAnswer && in_lLocation == 0) {
            return Expect(in_lKind, 2, in_Book, false);
        }
        return expected;
    }

    fs::path m_Root;
    wstring m_Program;
    wstring m_User;
    wstring m_Secondary;
    LibrarySetup m_Setup{};
    std::unique_ptr<KrdLibrary> m_pLibrary;
};

TEST_F(LibraryPathsTest, EveryKindAtEveryLocationGivesTheTablesPathAndAnswer) {
    const LibrarySetup setups[] = {
        {true, false, u"", false},    {true, false, u"", true},   {true, true, u"", false},
        {true, true, u"Ann", true},   {false, false, u"", false}, {false, true, u"", true},
        {false, true, u"Ann", false},
    };
    int lChecked = 0;
    for (const LibrarySetup& setup : setups) {
        OpenOn(setup);
        ASSERT_NE(m_pLibrary, nullptr);
        const std::string where = std::string(setup.m_bFilled ? "filled" : "fresh") +
                                  (setup.m_bNetworkEdition ? " network" : "") + " user " +
                                  NarrowText(setup.m_pUser) +
                                  (setup.m_bFrenchFolder ? " French" : "");
        for (int lKind = 0; lKind <= 55; ++lKind) {
            EXPECT_EQ(m_pLibrary->GetKindName(lKind), RowOf(lKind).m_pName) << lKind;
            for (int lLocation : {0, 1, 2}) {
                for (bool bNoCheck : {false, true}) {
                    const std::string what = where + " kind " + std::to_string(lKind) +
                                             " location " + std::to_string(lLocation) +
                                             (bNoCheck ? " unchecked" : "");
                    wstring path = u"old";
                    const Expected library = Expect(lKind, lLocation, std::nullopt, bNoCheck);
                    EXPECT_EQ(m_pLibrary->GetKindPath(path, lKind, lLocation, bNoCheck),
                              library.m_bAnswer)
                        << what;
                    EXPECT_EQ(path, library.m_Path) << what;
                    for (BookFolder folder :
                         {BookFolder::kEmpty, BookFolder::kPlain, BookFolder::kRooted}) {
                        const wstring book = BookFolderText(lKind, folder);
                        const Expected perBook = Expect(lKind, lLocation, folder, bNoCheck);
                        path = u"old";
                        EXPECT_EQ(
                            m_pLibrary->GetBookKindPath(path, lKind, book, lLocation, bNoCheck),
                            perBook.m_bAnswer)
                            << what << " book " << NarrowText(book);
                        EXPECT_EQ(path, perBook.m_Path) << what << " book " << NarrowText(book);
                        ++lChecked;
                    }
                }
            }
        }
    }
    EXPECT_EQ(lChecked, 7 * 56 * 3 * 2 * 3);
}

// The answers that the table's rules give on the sample library, written out, so that the
// oracle above cannot agree with the code on a wrong path.
TEST_F(LibraryPathsTest, TheSampleLibrarysOwnAnswers) {
    OpenOn({true, false, u"", false});
    const wstring data = Data();
    struct Case {
        int m_lKind;
        const char16_t* m_pBook;
        int m_lLocation;
        bool m_bAnswer;
        wstring m_Path;
    };
    const Case cases[] = {
        {1, nullptr, 0, true, data + u"\\library"},
        {45, nullptr, 0, true, m_Secondary + u"swap"},  // missing in D: found on the disk
        {45, nullptr, 1, false, data + u"\\swap"},      // location 1 never falls back
        {12, nullptr, 2, false, m_Secondary + u"MediaDB\\media"},
        {8, u"0-00-000001-X", 1, true, data + u"\\Books\\0-00-000001-X\\tree"},
        {8, u"", 1, false, data + u"\\tree"},
        {13, u"", 1, true, data + u"\\Books\\"},
        {16, u"", 1, false, data + u"\\viewdata"},
        {5, u"Basic", 1, true, data + u"\\Template\\Basic\\English\\preferences"},
        {4, u"", 1, true, data + u"\\Template\\"},
        {7, u"Basic", 1, true, data + u"\\Template\\Basic\\English\\query"},
        {7, u"", 0, false, m_Secondary + u"Template\\English\\query"},
        {11, u"0-00-000001-X", 1, true, data + u"\\Books\\0-00-000001-X\\query"},
        {11, u"0-00-000002-7", 0, true, m_Secondary + u"Books\\0-00-000002-7\\query"},
        {31, u"0-00-000002-7", 0, true, m_Secondary + u"Books\\0-00-000002-7\\Fonts"},
        {19, nullptr, 1, true, data + u"\\preferences"},
        {50, nullptr, 1, true, data + u"\\preferences"},
        {32, nullptr, 1, true, data + u"\\"},
        {30, nullptr, 1, false, data + u"\\"},
    };
    for (const Case& c : cases) {
        wstring path;
        const bool bAnswer =
            c.m_pBook == nullptr
                ? m_pLibrary->GetKindPath(path, c.m_lKind, c.m_lLocation, false)
                : m_pLibrary->GetBookKindPath(path, c.m_lKind, c.m_pBook, c.m_lLocation, false);
        EXPECT_EQ(bAnswer, c.m_bAnswer) << c.m_lKind;
        EXPECT_EQ(path, c.m_Path) << c.m_lKind;
    }
    // The per-book request of a library-level kind is the library-level request.
    wstring perBook;
    wstring library;
    for (int lLocation : {0, 1, 2}) {
        EXPECT_EQ(m_pLibrary->GetBookKindPath(perBook, 1, u"0-00-000001-X", lLocation, false),
                  m_pLibrary->GetKindPath(library, 1, lLocation, false));
        EXPECT_EQ(perBook, library);
    }
}

TEST_F(LibraryPathsTest, NamesThatWouldLeaveTheLibraryGiveFalse) {
    OpenOn({true, true, u"", false});
    const wstring unsafe[] = {u"..", u"a\\b", u"C:x", u"a/..", u"."};
    for (const wstring& name : unsafe) {
        for (const auto& [lKind, lLocation] :
             {std::pair{8, 0}, std::pair{13, 1}, std::pair{41, 2}, std::pair{4, 0}, std::pair{6, 1},
              std::pair{7, 2}, std::pair{3, 0}}) {
            wstring path = u"old";
            EXPECT_FALSE(m_pLibrary->GetBookKindPath(path, lKind, name, lLocation, false))
                << NarrowText(name) << " kind " << lKind;
            EXPECT_TRUE(path.empty()) << NarrowText(name) << " kind " << lKind;
            path = u"old";
            EXPECT_FALSE(m_pLibrary->GetBookKindPath(path, lKind, name, lLocation, true));
        }
        // As the network user's name, in every path that holds it.
        m_pLibrary->SetNetworkUser(name, u"");
        for (int lKind : {18, 19, 43}) {
            wstring path;
            EXPECT_FALSE(m_pLibrary->GetKindPath(path, lKind, 0, true)) << lKind;
            EXPECT_TRUE(path.empty());
        }
        wstring path;
        EXPECT_FALSE(m_pLibrary->GetBookKindPath(path, 41, kInstalledBookIsbn, 1, true));
        EXPECT_TRUE(m_pLibrary->GetKindPath(path, 50, 1, true));  // the administrator's
        EXPECT_TRUE(m_pLibrary->GetBookKindPath(path, 48, kInstalledBookIsbn, 1, true));
        m_pLibrary->SetNetworkUser(u"", u"");
    }
    // A rooted book folder is the record's own location; a rooted set name is not a set.
    wstring path;
    EXPECT_TRUE(m_pLibrary->GetBookKindPath(path, 8, u"C:\\Books\\Atlas", 1, true));
    EXPECT_EQ(path, u"C:\\Books\\Atlas\\tree");
    EXPECT_FALSE(m_pLibrary->GetBookKindPath(path, 6, u"C:\\Sets\\Basic", 1, true));

    // As the UI language.
    ResetSettingsForTest();
    SetRegistryText(plat::registry::Root::LocalMachine, kAlphaProductKey, "Language", "..");
    KrdLibrary library;
    ASSERT_TRUE(library.Open(m_Program, m_User, 4, nullptr, &m_Secondary));
    for (int lKind : {3, 5, 7}) {
        EXPECT_FALSE(library.GetBookKindPath(path, lKind, kInstalledBookSet, 1, true)) << lKind;
        EXPECT_TRUE(path.empty());
    }
    EXPECT_TRUE(library.GetBookKindPath(path, 4, kInstalledBookSet, 1, true));
}

// ---- the path cache

class PathCacheTest : public ConfigTest {
protected:
    // Opens the library in mode 4 on the test's "Prog" and "User" folders (the user folder
    // made first) with the secondary data folder given.
    // Opens in mode 5: the folders and paths, no component (the test folders hold no
    // library whose preferences could open).
    bool OpenOnTestFolders(KrdLibrary& io_Library, const wstring& in_Secondary) {
        fs::create_directories(TempPath("User"));
        return io_Library.Open(WinPath(TempPath("Prog")), WinPath(TempPath("User")), 5, nullptr,
                               &in_Secondary);
    }
};

TEST_F(PathCacheTest, BucketsAreTheSumOfTheUnitsInSixteenBitsModuloTwenty) {
    EXPECT_EQ(KrdLibrary::HashPath(u"A"), 5);
    EXPECT_EQ(KrdLibrary::HashPath(u"AB"), 11);
    EXPECT_EQ(KrdLibrary::HashPath(u""), 0);
    // 258 units of 255 sum to 65790, kept in 16 bits: 254, bucket 14.
    EXPECT_EQ(KrdLibrary::HashPath(wstring(258, u'\u00FF')), 14);
}

TEST_F(PathCacheTest, RemembersBothAnswersUntilTold) {
    KrdLibrary library;
    const fs::path table = TempPath("library.dbf");
    const wstring path = WinPath(TempPath("library"));

    // Missing, then made behind the cache's back: still missing.
    EXPECT_FALSE(library.PathExists(path, 1, 0));
    WriteFileBytes(table, "");
    EXPECT_FALSE(library.PathExists(path, 1, 1));  // locations 0 and 1 share the entry
    EXPECT_TRUE(library.PathExists(path, 1, 2));   // location 2 asks the disk
    // Told: existing.
    EXPECT_TRUE(library.UpdatePathCache(path, true));
    EXPECT_TRUE(library.PathExists(path, 1, 0));
    // Removed, and told to forget: the disk is asked again.
    fs::remove(table);
    EXPECT_TRUE(library.PathExists(path, 1, 0));
    EXPECT_TRUE(library.UpdatePathCache(path, false));
    EXPECT_FALSE(library.PathExists(path, 1, 0));

    // A path never asked is not added by an update, and location 2 never enters the cache.
    const wstring other = WinPath(TempPath("other"));
    EXPECT_TRUE(library.UpdatePathCache(other, true));
    EXPECT_FALSE(library.PathExists(other, 1, 2));
    WriteFileBytes(TempPath("other.dbf"), "");
    EXPECT_TRUE(library.PathExists(other, 1, 1));
    // A remembered answer holds whatever the kind of a later question.
    fs::remove(TempPath("other.dbf"));
    EXPECT_TRUE(library.PathExists(other, 13, 1));
}

TEST_F(PathCacheTest, TwoSpellingsOfOnePathAreTwoEntries) {
    KrdLibrary library;
    fs::create_directories(TempPath("Lib"));
    WriteFileBytes(TempPath("Lib/library.dbf"), "");
    const wstring upper = WinPath(TempPath("Lib")) + u"\\library";
    const wstring lower = WinPath(TempPath("lib")) + u"\\LIBRARY";
    EXPECT_TRUE(library.PathExists(upper, 1, 1));
    EXPECT_TRUE(library.PathExists(lower, 1, 1));  // the disk finds it without regard to case
    fs::remove(TempPath("Lib/library.dbf"));
    library.UpdatePathCache(upper, false);
    EXPECT_FALSE(library.PathExists(upper, 1, 1));
    EXPECT_TRUE(library.PathExists(lower, 1, 1));  // its own entry still remembers

    // Forgetting by a part of the path is case-sensitive; the empty text forgets everything.
    library.ForgetPathsContaining(u"\\Lib\\");
    EXPECT_TRUE(library.PathExists(lower, 1, 1));
    library.ForgetPathsContaining(u"");
    EXPECT_FALSE(library.PathExists(lower, 1, 1));
    library.ClearPathCache();
}

TEST_F(PathCacheTest, AStrayFileOfATablesNameIsNotTheTable) {
    // "library.bak" and a folder "library" in the data folder: neither is the library table,
    // so the request falls back to the disk's table instead of opening nothing.
    const fs::path data = TempPath("Prog/Data");
    const fs::path disk = TempPath("Disk/Data");
    fs::create_directories(data / "library");
    fs::create_directories(disk);
    WriteFileBytes(data / "library.bak", "old");
    WriteFileBytes(disk / "library.dbf", "");
    KrdLibrary library;
    const wstring secondary = WinPath(disk);
    ASSERT_TRUE(OpenOnTestFolders(library, secondary));
    wstring path;
    EXPECT_TRUE(library.GetKindPath(path, 1, 0, false));
    EXPECT_EQ(path, secondary + u"\\library");
    EXPECT_FALSE(KrdLibrary::TestPathOnDisk(WinPath(data / "library"), 1));
    // Kinds that are no tables keep the test of any entry of the name.
    EXPECT_TRUE(KrdLibrary::TestPathOnDisk(WinPath(data / "library"), 22));
    EXPECT_TRUE(KrdLibrary::TestPathOnDisk(WinPath(data / "library"), 13));
}

TEST_F(PathCacheTest, RefreshBookPathMarksAndForgetsTheBooksPaths) {
    const fs::path data = TempPath("Prog/Data");
    fs::create_directories(data);
    KrdLibrary library;
    const wstring secondary = WinPath(TempPath("Disk"));
    ASSERT_TRUE(OpenOnTestFolders(library, secondary));
    wstring path;
    EXPECT_FALSE(library.GetBookKindPath(path, 26, u"Atlas", 1, false));
    fs::create_directories(data / "Books" / "Atlas");
    WriteFileBytes(data / "Books" / "Atlas" / "attributes.dbf", "");
    EXPECT_FALSE(library.GetBookKindPath(path, 26, u"Atlas", 1, false));
    EXPECT_TRUE(library.RefreshBookPath(26, u"Atlas", true));
    EXPECT_TRUE(library.GetBookKindPath(path, 26, u"Atlas", 1, false));
    fs::remove_all(data / "Books");
    EXPECT_TRUE(library.GetBookKindPath(path, 26, u"Atlas", 1, false));
    EXPECT_TRUE(library.RefreshBookPath(26, u"Atlas", false));
    EXPECT_FALSE(library.GetBookKindPath(path, 26, u"Atlas", 1, false));
    EXPECT_TRUE(library.RefreshBookPath(26, u"..", true));  // nothing to refresh
}

// ---- opening and the small path services

TEST_F(PathCacheTest, OpenSetsTheFoldersAndRefusesWithoutASecondaryFolderInSomeModes) {
    const wstring program = WinPath(TempPath("Prog"));
    const wstring user = WinPath(TempPath("User"));
    fs::create_directories(TempPath("User"));
    {
        KrdLibrary library;
        ASSERT_TRUE(library.Open(program + u"\\", user, 5));
        EXPECT_EQ(library.GetProgramFolder(), program + u"\\");
        EXPECT_EQ(library.GetDataFolder(), program + u"\\Data");
        EXPECT_EQ(library.GetMediaFolder(), program + u"\\Data");
        EXPECT_EQ(library.GetSecondaryDataFolder(), u"Z:\\");  // no disk: the drive root
        EXPECT_EQ(library.GetQueryFolder(), user + u"\\qlqry");
        EXPECT_TRUE(fs::is_directory(TempPath("User/qlqry")));
        EXPECT_TRUE(fs::is_directory(TempPath("User/Backgrounds")));
    }
    fs::remove_all(TempPath("User"));
    fs::create_directories(TempPath("User"));
    for (std::int32_t lMode : {0, 1, 9, 11, 12, 40}) {
        KrdLibrary library;
        try {
            library.Open(program, user, lMode);
            ADD_FAILURE() << "mode " << lMode << " opened without a secondary folder";
        } catch (const KruException& error) {
            EXPECT_EQ(error.GetCode(), 6);
            EXPECT_TRUE(error.GetMessage().empty());
        }
        EXPECT_TRUE(fs::is_empty(TempPath("User"))) << lMode;
    }
    {
        // A given secondary folder and media folder are used as they are; mode 8 creates
        // nothing in the user folder (its components find no preferences to open here).
        KrdLibrary library;
        const wstring secondary = u"D:\\Data";
        const wstring media = u"E:\\Media";
        EXPECT_FALSE(library.Open(program, user, 8, &media, &secondary));
        EXPECT_EQ(library.GetSecondaryDataFolder(), secondary);
        EXPECT_TRUE(fs::is_empty(TempPath("User")));
        wstring path;
        EXPECT_TRUE(library.GetKindPath(path, 12, 1, true));
        EXPECT_EQ(path, u"E:\\Media\\MediaDB\\media");
        EXPECT_TRUE(library.GetKindPath(path, 12, 2, true));
        EXPECT_EQ(path, u"D:\\Data\\MediaDB\\media");
        EXPECT_TRUE(library.GetKindPath(path, 21, 0, true));
        EXPECT_EQ(path, u"E:\\Media\\MediaDB\\");
    }
    // The user folder's own kinds are answered untested; empty folders have no rule.
    KrdLibrary unopened;
    wstring path;
    EXPECT_FALSE(unopened.GetKindPath(path, 23, 0, true));
    EXPECT_FALSE(unopened.GetKindPath(path, 24, 0, true));
}

TEST_F(PathCacheTest, TheDistributionDisksDataFolderIsFoundOnItsDrive) {
    InstallProgram("[ProductInformation]\nProduct=Alpha\n");
    fs::create_directories(TempPath("User"));
    MountDisk('E', "disk", "[ProductInformation]\nProduct=Alpha\nDiskNo=1\n");
    KrdLibrary library;
    wstring path;
    EXPECT_TRUE(library.AppendDataFolder(path));
    EXPECT_EQ(path, u"E:\\Data");
    ASSERT_TRUE(library.Open(u"C:\\Prog", WinPath(TempPath("User")), 11));
    EXPECT_EQ(library.GetSecondaryDataFolder(), u"E:\\Data");
}

TEST_F(PathCacheTest, TheHelpFileLiesBesideADataFolder) {
    fs::create_directories(TempPath("Prog/Help"));
    fs::create_directories(TempPath("Disk/Data"));
    // Each library holds a copy of the compression library, of which two at most can be
    // loaded at once: one library lives at a time.
    auto pLibrary = std::make_unique<KrdLibrary>();
    KrdLibrary& library = *pLibrary;
    const wstring secondary = WinPath(TempPath("Disk/Data"));
    ASSERT_TRUE(OpenOnTestFolders(library, secondary));
    wstring path;
    EXPECT_TRUE(library.GetHelpFile(path, 1));
    EXPECT_EQ(path, WinPath(TempPath("Prog")) + u"\\Help\\Quillora.hlp");
    EXPECT_TRUE(library.GetHelpFile(path, 0));
    EXPECT_EQ(path, WinPath(TempPath("Prog")) + u"\\Help\\Quillora.cnt");
    EXPECT_FALSE(library.GetHelpFile(path, 2));
    EXPECT_TRUE(path.empty());

    // Beside the disk's data folder when the program has none.
    fs::remove_all(TempPath("Prog/Help"));
    fs::create_directories(TempPath("Disk/Help"));
    pLibrary.reset();
    KrdLibrary second;
    ASSERT_TRUE(OpenOnTestFolders(second, secondary));
    EXPECT_TRUE(second.GetHelpFile(path, 1));
    EXPECT_EQ(path, WinPath(TempPath("Disk")) + u"\\Help\\Quillora.hlp");

    // A secondary folder without "Data" in its path (a drive root) has no help beside it.
    fs::remove_all(TempPath("Disk/Help"));
    const wstring root = u"Z:\\";
    KrdLibrary third;
    ASSERT_TRUE(OpenOnTestFolders(third, root));
    EXPECT_FALSE(third.GetHelpFile(path, 1));
    EXPECT_TRUE(path.empty());
}

TEST(LibraryText, TextBeforeTheLastOccurrence) {
    const struct {
        const char16_t* m_pSource;
        const char16_t* m_pPattern;
        bool m_bFound;
        const char16_t* m_pOut;
    } cases[] = {
        {u"C:\\Prog\\Data", u"Data", true, u"C:\\Prog\\"},
        {u"C:\\Data\\Prog\\Data\\x", u"Data", true, u"C:\\Data\\Prog\\"},
        {u"C:\\", u"Data", false, u""},
        {u"abc", u"", true, u"abc"},
        {u"", u"", true, u""},
    };
    for (const auto& c : cases) {
        wstring out = u"old";
        EXPECT_EQ(KrdLibrary::GetTextBeforeLast(c.m_pSource, c.m_pPattern, out), c.m_bFound);
        EXPECT_EQ(out, c.m_pOut);
    }
}

}  // namespace
