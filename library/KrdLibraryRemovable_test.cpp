// The removable-drive and custom-folder markers of book locations, resolved by the library on
// the sample library, with the drives of a machine of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruText.h"
#include "foundation/config/ConfigTestSupport.h"
#include "foundation/drives/KruDisk.h"
#include "foundation/files/FilesTestSupport.h"
#include "library/KrdBookAdder.h"
#include "library/KrdLibrary.h"
#include "library/testsupport/SampleLibrary.h"
#include "platform/removable/RemovableTestSupport.h"
#include "preferences/KrdPreferences.h"
#include "preferences/KrdUserPreferenceKeys.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::ConfigTest;
using quillora::testing::FakeMachine;
using quillora::testing::FakeMount;
using quillora::testing::WinPath;

// The custom books folders the user's preferences list: 0 and 12 in use, 5 a free entry.
constexpr char16_t kFolder0[] = u"F:\\Shelf\\";
constexpr char16_t kFolder12[] = u"G:\\Books Twelve\\";

class LibraryRemovableTest : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        ResetDisksForTest();
        m_Root = TempPath("sample");
        SampleLibraryCounts counts;
        std::string error;
        ASSERT_TRUE(MakeSampleLibrary(m_Root.string(), false, counts, error)) << error;
        ResetLocationsForTest();
        ResetSettingsForTest();
        WriteIni(m_Root / "Program" / "product.ini", "[ProductInformation]\nProduct=Alpha\n");
        SetAppFolderFromPath(WinPath(m_Root / "Program" / "ShelfLoader.exe"));
        WriteCustomFolders();
        m_pLibrary = OpenLibrary();
    }
    void TearDown() override {
        m_pLibrary.reset();
        ResetDisksForTest();
        ConfigTest::TearDown();
    }

    std::unique_ptr<KrdLibrary> OpenLibrary() {
        const wstring secondary = WinPath(m_Root / "Disk" / "Data") + u"\\";
        auto pLibrary = std::make_unique<KrdLibrary>();
        EXPECT_TRUE(pLibrary->Open(WinPath(m_Root / "Program"), WinPath(m_Root / "User"), 4,
                                   nullptr, &secondary));
        return pLibrary;
    }

    // Lists 13 custom folders in the user's preferences, of which only 0 and 12 are in use.
    void WriteCustomFolders() {
        KrdPreferences store;
        ASSERT_TRUE(store.Open(WinPath(m_Root / "Program" / "Data" / "preferences")));
        ASSERT_TRUE(store.SetShort(TotalCustomFoldersKey, 13));
        for (int lIndex = 0; lIndex < 13; ++lIndex) {
            const wstring folder = lIndex == 0 ? kFolder0 : lIndex == 12 ? kFolder12 : u"";
            ASSERT_TRUE(
                store.SetString(BookCustomFolderKey + WidenText(std::to_string(lIndex)), folder));
        }
    }

    static FakeMount RewritableCd(char in_cLetter) {
        FakeMount cd;
        cd.m_cLetter = in_cLetter;
        cd.m_FileSystem = "udf";
        cd.m_Options = "rw";
        cd.m_Vendor = "HL-DT-ST";
        return cd;
    }

    fs::path m_Root;
    std::unique_ptr<KrdLibrary> m_pLibrary;
    FakeMachine m_Machine{m_Temp.Path() / "machine"};
};

struct ResolveCase {
    const char16_t* m_pPath;
    bool m_bAnswer;
    std::int32_t m_lKind;         // the kind reported; 0: left as it was
    const char16_t* m_pExpected;  // the path afterwards
};

void CheckCases(KrdLibrary& io_Library, std::initializer_list<ResolveCase> in_Cases) {
    for (const ResolveCase& test : in_Cases) {
        SCOPED_TRACE(NarrowText(test.m_pPath));
        std::int32_t lKind = 0;
        wstring path = test.m_pPath;
        EXPECT_EQ(io_Library.ResolveRemovablePath(lKind, path), test.m_bAnswer);
        EXPECT_EQ(lKind, test.m_lKind);
        EXPECT_EQ(path, test.m_pExpected);
    }
}

// No rewritable CD drive and no Iomega drive on this machine (the Iomega library is not beside
// the program either).
TEST_F(LibraryRemovableTest, MarkersResolveOnlyToPlacesThisComputerHas) {
    using K = KrdBookLocationKind;
    CheckCases(*m_pLibrary,
               {
                   {u"Atlas", true, K::kPlainPath, u"Atlas"},
                   {u"C:\\Books\\Atlas", true, K::kPlainPath, u"C:\\Books\\Atlas"},
                   {u"<12>\\Atlas", true, K::kCustomFolder, u"G:\\Books Twelve\\Atlas"},
                   {u"<0>\\Atlas", true, K::kCustomFolder, u"F:\\Shelf\\Atlas"},
                   {u"<000>\\Atlas", true, K::kCustomFolder, u"F:\\Shelf\\Atlas"},
                   {u"<012>\\Atlas", true, K::kCustomFolder, u"G:\\Books Twelve\\Atlas"},
                   // A free entry, and numbers past the list: no folder to put there.
                   {u"<5>\\Atlas", false, 0, u"<5>\\Atlas"},
                   {u"<13>\\Atlas", false, 0, u"<13>\\Atlas"},
                   {u"<999>\\Atlas", false, 0, u"<999>\\Atlas"},
                   // Malformed markers.
                   {u"<1000>\\Atlas", false, 0, u"<1000>\\Atlas"},
                   {u"<65537>\\Atlas", false, 0, u"<65537>\\Atlas"},
                   {u"<abc>\\Atlas", false, 0, u"<abc>\\Atlas"},
                   {u"<-1>\\Atlas", false, 0, u"<-1>\\Atlas"},
                   {u"< 12>\\Atlas", false, 0, u"< 12>\\Atlas"},
                   {u"<>\\Atlas", false, 0, u"<>\\Atlas"},
                   {u"Atlas<", false, 0, u"Atlas<"},
                   {u"<12\\Atlas", false, 0, u"<12\\Atlas"},
                   // Drives this computer does not have: the kind is told, the path kept.
                   {u"<CDW>\\Atlas", false, K::kRewritableCd, u"<CDW>\\Atlas"},
                   {u"<IOM>\\Atlas", false, K::kIomegaDrive, u"<IOM>\\Atlas"},
                   {u"<iom>\\Atlas", false, K::kIomegaDrive, u"<iom>\\Atlas"},
               });
}

// A drive that appears after a search found none is found by the next resolution.
TEST_F(LibraryRemovableTest, RewritableCdMarkerResolvesOnceTheDriveAppears) {
    using K = KrdBookLocationKind;
    CheckCases(*m_pLibrary, {{u"<CDW>\\Atlas", false, K::kRewritableCd, u"<CDW>\\Atlas"}});
    m_Machine.Mount(RewritableCd('E'));
    CheckCases(
        *m_pLibrary,
        {
            {u"<CDW>\\Atlas", true, K::kRewritableCd, u"E:\\QuilloraBooks\\Atlas"},
            {u"<cdw>\\0-00-000001-X", true, K::kRewritableCd, u"E:\\QuilloraBooks\\0-00-000001-X"},
        });
}

// Before the components are open there are no custom folders to resolve to.
TEST_F(LibraryRemovableTest, CustomFolderMarkerNeedsTheUsersPreferences) {
    KrdLibrary library;
    const wstring secondary = WinPath(m_Root / "Disk" / "Data") + u"\\";
    ASSERT_TRUE(library.Open(WinPath(m_Root / "Program"), WinPath(m_Root / "User"), 5, nullptr,
                             &secondary));
    EXPECT_FALSE(library.IsUserPreferencesOpen());
    CheckCases(library, {{u"<12>\\Atlas", false, 0, u"<12>\\Atlas"}});
}

// An adder whose ISBN the test sets, as the disk's library entry would.
class LocationAdder : public KrdBookAdder {
public:
    LocationAdder(KrdLibrary* in_pLibrary, const wstring& in_Isbn) : KrdBookAdder(in_pLibrary) {
        m_sIsbn = in_Isbn;
    }
};

TEST_F(LibraryRemovableTest, TheBooksLocationGivesTheFolderAndTheMarkerOnlyWhereThePlaceExists) {
    using K = KrdBookLocationKind;
    KrdUserPreferences& preferences = m_pLibrary->GetUserPreferences();
    const struct {
        std::int32_t m_lKind;
        const char16_t* m_pBooksFolder;
        const char16_t* m_pIsbn;
        bool m_bAnswer;
        const char16_t* m_pFolder;  // afterwards; for false, unchanged (empty)
        const char16_t* m_pPath;
    } cases[] = {
        {K::kPlainPath, u"", u"0-00-000001-X", true, u"0-00-000001-X", u"0-00-000001-X"},
        // No rewritable CD drive: the book stays in the library, and the record says so.
        {K::kRewritableCd, u"", u"0-00-000001-X", true, u"0-00-000001-X", u"0-00-000001-X"},
        {K::kIomegaDrive, u"", u"0-00-000001-X", true, u"0-00-000001-X", u"0-00-000001-X"},
        {K::kCustomFolder, kFolder12, u"0-00-000001-X", true, u"G:\\Books Twelve\\0-00-000001-X",
         u"<12>\\0-00-000001-X"},
        // A folder the list does not hold cannot be named by a marker.
        {K::kCustomFolder, u"H:\\Elsewhere\\", u"0-00-000001-X", false, u"", u""},
        // A BOOKPATH over its 30 characters would be cut: refused.
        {K::kCustomFolder, kFolder12, u"0-00-000001-X-0123456789-01234", false, u"", u""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(NarrowText(test.m_pIsbn) + " kind " + std::to_string(test.m_lKind));
        preferences.SetBooksLocationKind(test.m_lKind);
        preferences.SetBooksFolder(test.m_pBooksFolder);
        LocationAdder adder(m_pLibrary.get(), test.m_pIsbn);
        EXPECT_EQ(adder.SetRemovableLocation(), test.m_bAnswer);
        EXPECT_EQ(adder.GetBookFolderName(), wstring(test.m_pFolder));
        EXPECT_EQ(adder.GetBookPath(), wstring(test.m_pPath));
    }

    m_Machine.Mount(RewritableCd('E'));
    ResetDisksForTest();
    preferences.SetBooksLocationKind(K::kRewritableCd);
    LocationAdder adder(m_pLibrary.get(), u"0-00-000001-X");
    EXPECT_TRUE(adder.SetRemovableLocation());
    EXPECT_EQ(adder.GetBookFolderName(), u"E:\\QuilloraBooks\\0-00-000001-X");
    EXPECT_EQ(adder.GetBookPath(), u"<CDW>\\0-00-000001-X");
}

}  // namespace
