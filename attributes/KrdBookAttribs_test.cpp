// A book's attributes over real attribute tables: opening through the library on the sample
// library, the defaults with and without a table, the fallbacks and the special readings, the
// redirect rewrite, the update state and the exported pictures.
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "attributes/KrdBookAttribKeys.h"
#include "attributes/KrdBookAttribs.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruText.h"
#include "foundation/config/ConfigTestSupport.h"
#include "foundation/config/KruLocations.h"
#include "foundation/files/FilesTestSupport.h"
#include "library/KrdLibrary.h"
#include "library/testsupport/SampleLibrary.h"
#include "platform/fs/File.h"
#include "preferences/KrdPreferences.h"
#include "storage/TableTestSupport.h"
#include "storage/tables/KrdAttributesTable.h"

namespace {

namespace fs = std::filesystem;
using krd::testing::EndThreadTables;
using quillora::testing::ConfigTest;
using quillora::testing::ReadFileBytes;
using quillora::testing::WinPath;
using quillora::testing::WriteFileBytes;

// Host files made immutable for the life of the object (test set-up only; the system itself
// never does this): neither written nor given back their write permission, whoever asks.
class ImmutableFiles {
public:
    ImmutableFiles() = default;
    // A copy going out of scope would clear the flag on files that the original still has to keep
    // immutable, so copying is ruled out.
    ImmutableFiles(const ImmutableFiles&) = delete;
    ImmutableFiles& operator=(const ImmutableFiles&) = delete;
    // Linux refuses to delete an immutable file even for root, so the flag has to go before the
    // test folder can be removed.
    ~ImmutableFiles() {
        for (const fs::path& path : m_Paths) {
            SetImmutable(path, false);
        }
    }
    // False when the file system or the process cannot make the file immutable.
    bool Add(const fs::path& in_Path) {
        if (!SetImmutable(in_Path, true)) {
            return false;
        }
        // Only files whose flag was really set are recorded. If the third of three files fails,
        // the destructor still undoes the first two.
        m_Paths.push_back(in_Path);
        return true;
    }

private:
    // Reads the file's flags, changes one bit and writes them back. A read-only handle is
    // required: an immutable file cannot be opened for writing, so the flag could otherwise never
    // be cleared again.
    static bool SetImmutable(const fs::path& in_Path, bool in_bOn) {
        plat::Result<plat::fs::File> file = plat::fs::File::OpenHost(
            in_Path.string(), plat::fs::Access::Read, plat::fs::Disposition::OpenExisting);
        if (!file) {
            return false;
        }
        int lFlags = 0;
        if (::ioctl(file->NativeHandle(), FS_IOC_GETFLAGS, &lFlags) != 0) {
            return false;
        }
        // The other flags must survive the change. With FS_IMMUTABLE_FL being 0x10, flags 0x80000
        // become 0x80010 when set and 0x80000 again when cleared.
        lFlags = in_bOn ? (lFlags | FS_IMMUTABLE_FL) : (lFlags & ~FS_IMMUTABLE_FL);
        // Setting the immutable flag takes a Linux capability that ordinary processes lack; for
        // them this gives false, which lets the caller skip its test.
        return ::ioctl(file->NativeHandle(), FS_IOC_SETFLAGS, &lFlags) == 0;
    }

    std::vector<fs::path> m_Paths;
};

class BookAttribsTest : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        // Comes after the base set-up and before any test opens a table, so that no test starts
        // with table state left on this thread by an earlier one.
        ResetThreadTableState(false);
    }
    void TearDown() override {
        // Undoes the set-up from the inside out: the library goes first, then the thread's tables
        // it worked on, and the base fixture last.
        m_pLibrary.reset();
        EndThreadTables();
        ConfigTest::TearDown();
    }

    // A new, empty attribute table in the test's folder; its Windows-form base path.
    wstring CreateAttributes(const std::string& in_Name = "attributes") {
        const wstring base = WinPath(TempPath(in_Name));
        KrdAttributesTable table;
        table.Attach(base, 1, nullptr);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros work only in functions
        // returning void. After a failure the path is still returned, and the caller's own open
        // reports the consequence.
        EXPECT_TRUE(table.CreateTable());
        return base;
    }

    // A new attribute table holding the records, in order.
    wstring CreateAttributes(const std::vector<std::pair<wstring, wstring>>& in_Records) {
        // Takes the default name, so every table built from records in one test lies at the same
        // base path. Loops call RemoveAttributes between rounds for that reason.
        const wstring base = CreateAttributes();
        KrdPreferences store;
        EXPECT_TRUE(store.Open(base));
        for (const auto& [key, value] : in_Records) {
            // Appending keeps the records in the given order, which matters where a test compares
            // the order of the names in the table.
            EXPECT_TRUE(store.AppendEntry(key, value));
        }
        return base;
    }

    // The attributes opened on a table with the records.
    std::unique_ptr<KrdBookAttribs> Attribs(
        const std::vector<std::pair<wstring, wstring>>& in_Records) {
        // The object is returned even if opening failed, so callers may dereference the result
        // directly, as in Attribs({})->GetJava(text). The failure is recorded here, and the
        // getters then run on a closed object.
        auto pAttribs = std::make_unique<KrdBookAttribs>();
        EXPECT_TRUE(pAttribs->OpenPath(CreateAttributes(in_Records)));
        return pAttribs;
    }

    // The product's settings file with the lines, read afresh.
    void WriteProductIni(const std::string& in_Lines) {
        // The file's folder and the application folder set next must be the same place: the first
        // is the host path of drive C, the second its Windows form. The reset comes last, so that
        // the next reading of a setting meets both.
        WriteIni(DriveC("Program Files/Quillora/product.ini"), in_Lines);
        SetAppFolderFromPath(u"C:\\Program Files\\Quillora\\ShelfLoader.exe");
        ResetSettingsForTest();
    }

    // The sample library, with a library opened on it in mode 4.
    KrdLibrary& SampleLibrary() {
        const fs::path root = TempPath("sample");
        SampleLibraryCounts counts;
        std::string error;
        EXPECT_TRUE(MakeSampleLibrary(root.string(), false, counts, error)) << error;
        // The settings file and the application folder are in place before the library opens, so
        // that opening it already runs under the sample product.
        WriteIni(root / "Program" / "product.ini", "[ProductInformation]\nProduct=Alpha\n");
        SetAppFolderFromPath(WinPath(root / "Program" / "ShelfLoader.exe"));
        m_SampleRoot = root;
        // The sample's disk folder is handed over as the secondary data path. Without it the two
        // locations that look beyond the data folder would have nowhere to find the new book.
        const wstring secondary = WinPath(root / "Disk" / "Data") + u"\\";
        m_pLibrary = std::make_unique<KrdLibrary>();
        EXPECT_TRUE(m_pLibrary->Open(WinPath(root / "Program"), WinPath(root / "User"), 4, nullptr,
                                     &secondary));
        // The fixture owns the library. The reference holds until TearDown or a further call of
        // this helper, which replaces the object.
        return *m_pLibrary;
    }

    // Closes this thread's tables and deletes the attribute table, for the next case.
    void RemoveAttributes() {
        // The tables are closed before their files go, so that the next round does not work on
        // through tables still open on deleted files.
        EndThreadTables();
        for (const char* pExtension : {".dbf", ".cdx", ".fpt"}) {
            // Removing a file that does not exist only returns false, so the first round of a loop
            // may call this before any table has been made.
            fs::remove(TempPath(std::string("attributes") + pExtension));
        }
    }

    fs::path m_SampleRoot;
    // Owned here rather than by the test, so that TearDown can destroy it before it ends the
    // thread's tables.
    std::unique_ptr<KrdLibrary> m_pLibrary;
};

TEST_F(BookAttribsTest, OpenFindsTheBookTableThroughTheLibrary) {
    KrdLibrary& library = SampleLibrary();
    // Each row gives a book, where to look, whether opening succeeds and the shelf then read. The
    // shelf is null in the rows that do not open and is used only behind m_bOpens.
    const struct {
        const char16_t* m_pBook;
        std::int32_t m_lLocation;
        bool m_bOpens;
        const char16_t* m_pShelf;
    } cases[] = {
        // The installed book lies in the data folder.
        {kInstalledBookIsbn, KrdPathLocation::kDataOnly, true, u"Librarian"},
        // The new book lies only on the disk: found there at location 0 and 2.
        {kNewBookIsbn, KrdPathLocation::kDataOnly, false, nullptr},
        {kNewBookIsbn, KrdPathLocation::kDataOrSecondary, true, u"Herbs"},
        {kNewBookIsbn, KrdPathLocation::kSecondaryOnly, true, u"Herbs"},
        {u"0-00-000009-9", KrdPathLocation::kDataOrSecondary, false, nullptr},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(NarrowText(entry.m_pBook) + " at " + std::to_string(entry.m_lLocation));
        // A fresh object for each row, so that a failed open cannot be hidden by the table of the
        // row before.
        KrdBookAttribs attribs;
        EXPECT_EQ(attribs.Open(&library, entry.m_pBook, entry.m_lLocation), entry.m_bOpens);
        EXPECT_EQ(attribs.IsOpen(), entry.m_bOpens);
        // Values that no table holds: if a getter wrote anything in the failing rows, the
        // comparison below would show it.
        wstring shelf = u"untouched";
        std::int32_t lType = 77;
        if (entry.m_bOpens) {
            EXPECT_TRUE(attribs.GetDefaultBookshelf(shelf));
            EXPECT_EQ(shelf, entry.m_pShelf);
        } else {
            // Without a table the defaults do not apply and nothing is touched.
            EXPECT_FALSE(attribs.GetDefaultBookshelf(shelf));
            EXPECT_EQ(shelf, u"untouched");
            EXPECT_FALSE(attribs.GetSearchEngineType(lType));
            EXPECT_EQ(lType, 77);
        }
    }
    // Without a library there is nowhere to look, and opening must answer false even for a book
    // that is installed.
    KrdBookAttribs attribs;
    EXPECT_FALSE(attribs.Open(nullptr, kInstalledBookIsbn, KrdPathLocation::kDataOnly));
}

TEST_F(BookAttribsTest, DefaultsOfAbsentKeysNeedAnOpenTable) {
    KrdBookAttribs closed;
    auto pOpen = Attribs({});
    struct Numbers {
        // Every start value differs from the default expected for it, so a getter that returns
        // true without writing is caught. For example, the search type starts at -5 and must
        // become 1, and m_bOff starts true and must become false.
        std::int32_t m_lSearch = -5, m_lMedia = -5, m_lTable = -5, m_lLanguage = -5, m_lWidth = -5,
                     m_lPacketSize = -5, m_lStatus = -5, m_lLastFound = -5;
        bool m_bActive = false, m_bOff = true, m_bInvisible = true, m_bHighlight = true;
        wstring m_CgiPath, m_ServerName, m_Recheck;
    };
    // The getters fall into three groups when the key is absent: default with true, default with
    // false, and false with the variable left alone. Callers of the second group get a usable
    // value in spite of the false.
    Numbers open;
    EXPECT_TRUE(pOpen->GetSearchEngineType(open.m_lSearch));
    EXPECT_TRUE(pOpen->GetMediaSearchEngineType(open.m_lMedia));
    EXPECT_TRUE(pOpen->GetTableType(open.m_lTable));
    EXPECT_TRUE(pOpen->GetSearchLanguage(open.m_lLanguage));
    EXPECT_TRUE(pOpen->GetFullScreenWidth(open.m_lWidth));
    EXPECT_TRUE(pOpen->GetUpdatePacketSize(open.m_lPacketSize));
    EXPECT_TRUE(pOpen->GetUpdateActiveStatus(open.m_bActive));
    EXPECT_TRUE(pOpen->GetInvisibleUpdate(open.m_bInvisible));
    EXPECT_TRUE(pOpen->GetHighlightQry(open.m_bHighlight));
    EXPECT_TRUE(pOpen->GetUpdatesCgiPath(open.m_CgiPath));
    EXPECT_TRUE(pOpen->GetUpdateServerName(open.m_ServerName));
    EXPECT_TRUE(pOpen->GetHowOftenToRecheck(open.m_Recheck));
    // Defaulted and reported: the default, with false.
    EXPECT_FALSE(pOpen->GetUpdateStatus(open.m_lStatus));
    EXPECT_FALSE(pOpen->GetTurnedUpdateOff(open.m_bOff));
    // Plain: false, the number kept.
    EXPECT_FALSE(pOpen->GetLastVersionFound(open.m_lLastFound));
    EXPECT_EQ(open.m_lSearch, 1);
    EXPECT_EQ(open.m_lMedia, 2);
    EXPECT_EQ(open.m_lTable, 1);
    EXPECT_EQ(open.m_lLanguage, 2);
    EXPECT_EQ(open.m_lWidth, 62);
    EXPECT_EQ(open.m_lPacketSize, 0);
    EXPECT_EQ(open.m_lStatus, 1);
    EXPECT_EQ(open.m_lLastFound, -5);
    EXPECT_TRUE(open.m_bActive);
    EXPECT_FALSE(open.m_bOff);
    EXPECT_FALSE(open.m_bInvisible);
    EXPECT_FALSE(open.m_bHighlight);
    EXPECT_EQ(open.m_CgiPath, u"/scripts/redirectcgi.exe?function=Update");
    EXPECT_EQ(open.m_ServerName, u"QuilloraStore");
    EXPECT_EQ(open.m_Recheck, u"14");
    // This getter returns the number itself, so a caller cannot tell an absent key from a stored
    // 0.
    EXPECT_EQ(pOpen->GetHyperQueryStatus(), 0);

    // Starts again from the -5 values, because on a closed object the same getters must leave them
    // as they are.
    Numbers none;
    EXPECT_FALSE(closed.GetSearchEngineType(none.m_lSearch));
    EXPECT_FALSE(closed.GetFullScreenWidth(none.m_lWidth));
    EXPECT_FALSE(closed.GetUpdateStatus(none.m_lStatus));
    EXPECT_FALSE(closed.GetUpdateActiveStatus(none.m_bActive));
    EXPECT_FALSE(closed.GetUpdateServerName(none.m_ServerName));
    EXPECT_FALSE(closed.GetHowOftenToRecheck(none.m_Recheck));
    EXPECT_EQ(none.m_lSearch, -5);
    EXPECT_EQ(none.m_lWidth, -5);
    EXPECT_EQ(none.m_lStatus, -5);
    EXPECT_FALSE(none.m_bActive);
    EXPECT_EQ(none.m_ServerName, u"");
    // The two version numbers answer 0 without a table.
    EXPECT_FALSE(closed.GetLastVersionFound(none.m_lLastFound));
    // Compare the open table above: there an absent number left -5 in place, here it is
    // overwritten with 0.
    EXPECT_EQ(none.m_lLastFound, 0);
    EXPECT_EQ(closed.GetHyperQueryStatus(), 0);
    // Writing and exporting are refused too. On an open table that merely holds no pictures,
    // ExportGifFiles answers true instead.
    EXPECT_FALSE(closed.SetAuthor(u"Nobody"));
    EXPECT_FALSE(closed.ExportGifFiles(WinPath(TempPath("gif"))));
}

TEST_F(BookAttribsTest, StoredValuesAndTheirKinds) {
    // All values are stored as text, and each getter converts to its own type. The numbers differ
    // from the defaults, so a getter that ignored the table would fail.
    auto pAttribs = Attribs({{u"Search Engine Type", u"3"},
                             {u"Search Language", u"65535"},
                             {u"Hyper-Query Status", u"1"},
                             {u"FullScreenWidth", u"80"},
                             {u"Update Status", u"4"},
                             {u"Turned Update Off", u"7"},
                             {u"Update Active Status", u"0"},
                             {u"Merging Level", u"3"},
                             {u"Last Version Found", u"12"},
                             {u"Table Attribute Type", u"border|1\r\nwidth|90%\r\n"}});
    std::int32_t lValue = 0;
    EXPECT_TRUE(pAttribs->GetSearchEngineType(lValue));
    EXPECT_EQ(lValue, 3);
    EXPECT_TRUE(pAttribs->GetSearchLanguage(lValue));
    EXPECT_EQ(lValue, 65535);  // an unsigned 16-bit value, widened
    EXPECT_EQ(pAttribs->GetHyperQueryStatus(), 1);
    EXPECT_TRUE(pAttribs->GetFullScreenWidth(lValue));
    EXPECT_EQ(lValue, 80);
    EXPECT_TRUE(pAttribs->GetUpdateStatus(lValue));
    EXPECT_EQ(lValue, 4);
    EXPECT_TRUE(pAttribs->GetLastVersionFound(lValue));
    EXPECT_EQ(lValue, 12);
    // One variable serves both flags on purpose. The stored 7 has to turn false into true, which
    // shows that a flag need not be 1, and the stored 0 then has to turn true back into false.
    bool bFlag = false;
    EXPECT_TRUE(pAttribs->GetTurnedUpdateOff(bFlag));
    EXPECT_TRUE(bFlag);
    EXPECT_TRUE(pAttribs->GetUpdateActiveStatus(bFlag));
    EXPECT_FALSE(bFlag);
    std::uint16_t wLevel = 0;
    EXPECT_TRUE(pAttribs->GetMergingLevel(wLevel));
    EXPECT_EQ(wLevel, 3);
    std::vector<wstring> names;
    std::vector<wstring> values;
    // The two lists run in parallel: line i of the stored text gives names[i] before the bar and
    // values[i] after it. The final line break adds no empty third entry.
    EXPECT_TRUE(pAttribs->GetTableAttributeType(names, values));
    EXPECT_EQ(names, (std::vector<wstring>{u"border", u"width"}));
    EXPECT_EQ(values, (std::vector<wstring>{u"1", u"90%"}));
}

TEST_F(BookAttribsTest, HeadingsFallBackOnlyForAPresentEmptyPiece) {
    // Level 4 has no record at all and level 3 an empty one, which is the difference under test:
    // only the empty record sends the reader to the common piece for levels 2 to 6.
    auto pAttribs = Attribs({{u"Before <H2-6>", u"<hr>"},
                             {u"After <H2-6>", u"<br>"},
                             {u"Before <H3>", u""},
                             {u"Before <H5>", u"<b>"},
                             {u"After <H6>", u""},
                             {u"Before <H1>", u""},
                             {u"End <H2>", u""}});
    using Getter = bool (KrdBookAttribs::*)(wstring&);
    const struct {
        Getter m_pGetter;
        const char* m_pName;
        bool m_bResult;
        const char16_t* m_pText;
    } cases[] = {
        {&KrdBookAttribs::GetBeforeH4, "absent: no fallback", false, u""},
        {&KrdBookAttribs::GetBeforeH3, "empty: the common piece", true, u"<hr>"},
        {&KrdBookAttribs::GetBeforeH5, "its own piece", true, u"<b>"},
        {&KrdBookAttribs::GetAfterH6, "empty: the common After", true, u"<br>"},
        // Empty with no common piece: the common read's false.
        {&KrdBookAttribs::GetEndH2, "empty, no common End", false, u""},
        // Level 1 has no fallback.
        {&KrdBookAttribs::GetBeforeH1, "level 1 empty", true, u""},
        {&KrdBookAttribs::GetBeforeH2To6, "the common piece itself", true, u"<hr>"},
    };
    for (const auto& entry : cases) {
        // Starting from "old" shows that the text is replaced in every case, being emptied even
        // where the getter returns false.
        wstring text = u"old";
        // unique_ptr offers no ->* operator, so the object is dereferenced first and the member
        // pointer applied to it.
        EXPECT_EQ(((*pAttribs).*entry.m_pGetter)(text), entry.m_bResult) << entry.m_pName;
        EXPECT_EQ(text, entry.m_pText) << entry.m_pName;
    }
}

TEST_F(BookAttribsTest, JavaPrefersThePcKey) {
    wstring text;
    // Each temporary object lives to the end of its statement, so it is gone before the next
    // statement builds its table at the same path.
    EXPECT_FALSE(Attribs({})->GetJava(text));
    EXPECT_TRUE(Attribs({{u"Java", u"applet"}})->GetJava(text));
    EXPECT_EQ(text, u"applet");
    // The plain key is stored first and still loses, so the choice goes by key and not by record
    // order.
    EXPECT_TRUE(Attribs({{u"Java", u"applet"}, {u"JavaPC", u"pc applet"}})->GetJava(text));
    EXPECT_EQ(text, u"pc applet");
}

TEST_F(BookAttribsTest, OpenLevelAndCopyrightsPage) {
    // The level comes out one lower than stored: "3" gives 2 and "1" gives 0, while an absent key
    // gives 1. The page is brought to exactly nine digits: 42 is filled up with zeros, and
    // 4123456789 loses its leading 4.
    const struct {
        std::vector<std::pair<wstring, wstring>> m_Records;
        std::uint16_t m_wLevel;
        bool m_bPage;
        const char16_t* m_pPage;
    } cases[] = {
        {{}, 1, false, u""},
        {{{u"Open Level", u"1"}, {u"Copyrights Page #", u"42"}}, 0, true, u"000000042"},
        {{{u"Open Level", u"3"}, {u"Copyrights Page #", u"4123456789"}}, 2, true, u"123456789"},
        // A stored 0 wraps round.
        {{{u"Open Level", u"0"}, {u"Copyrights Page #", u"0"}}, 65535, true, u"000000000"},
    };
    for (const auto& entry : cases) {
        RemoveAttributes();
        auto pAttribs = std::make_unique<KrdBookAttribs>();
        ASSERT_TRUE(pAttribs->OpenPath(CreateAttributes(entry.m_Records)));
        // No row expects 99, so a level that was not written shows up. For the stored 0, taking
        // one away in 16 unsigned bits gives 65535.
        std::uint16_t wLevel = 99;
        EXPECT_TRUE(pAttribs->GetOpenLevel(wLevel));
        EXPECT_EQ(wLevel, entry.m_wLevel);
        wstring page = u"old";
        // An absent page number returns false and also empties the text, so "old" must not remain
        // in the first row.
        EXPECT_EQ(pAttribs->GetCopyrightsPage(page), entry.m_bPage);
        EXPECT_EQ(page, entry.m_pPage);
        // Released before the next round closes the thread's tables and deletes the files beneath
        // them.
        pAttribs.reset();
    }
}

TEST_F(BookAttribsTest, OriginalVersionIsRecordedOnce) {
    auto pAttribs = Attribs({{u"Update Version #", u"3"}});
    wstring version;
    // This getter also writes: with no original number stored, it takes the update number 3 and
    // records it as the original one.
    EXPECT_TRUE(pAttribs->GetOriginalVersion(version));
    EXPECT_EQ(version, u"3");
    // Later updates change the update number, not the original one.
    EXPECT_TRUE(pAttribs->SetUpdateVersion(u"5"));
    EXPECT_TRUE(pAttribs->GetOriginalVersion(version));
    EXPECT_EQ(version, u"3");
    // A second store on the same table looks at the raw records. Exactly one value must be there,
    // so the second reading did not append another.
    KrdPreferences store;
    ASSERT_TRUE(store.Open(WinPath(TempPath("attributes"))));
    std::vector<wstring> values;
    EXPECT_TRUE(store.GetAllValues(u"Original Version #", values));
    EXPECT_EQ(values, std::vector<wstring>{u"3"});

    // Neither number: false, the text emptied.
    version = u"old";
    EXPECT_FALSE(Attribs({})->GetOriginalVersion(version));
    EXPECT_EQ(version, u"");
}

TEST_F(BookAttribsTest, OriginalVersionOfATableThatCannotBeWritten) {
    const wstring base = CreateAttributes({{u"Update Version #", u"7"}});
    // A distribution disk's copy: files that no one, not even the super-user, can write or
    // make writable. The table layer then opens them read-only.
    ImmutableFiles disk;
    // All three files of the table need the flag. Skipping leaves the test at once, and the
    // destructor of disk frees those already marked. As a local, disk is also gone before
    // TearDown, yet it outlives attribs, which is declared later.
    for (const char* pExtension : {".dbf", ".cdx", ".fpt"}) {
        if (!disk.Add(TempPath(std::string("attributes") + pExtension))) {
            GTEST_SKIP() << "this file system keeps no immutable files";
        }
    }
    KrdBookAttribs attribs;
    // The table has to be opened after the flags are set, since opening decides whether it is
    // read-only.
    ASSERT_TRUE(attribs.OpenPath(base));
    // Proves the precondition: if this write succeeded, the getter below could record its value
    // and the test would show nothing about read-only tables.
    ASSERT_FALSE(attribs.SetUpdateStatus(2)) << "the table was written";
    // The value is known although it cannot be recorded.
    wstring version;
    EXPECT_TRUE(attribs.GetOriginalVersion(version));
    EXPECT_EQ(version, u"7");
}

TEST_F(BookAttribsTest, RedirectAddressesGoToTheWebServer) {
    WriteProductIni(
        "[Services]\nScriptServerURL=http://cgi.example.org\nWebServerURL=https://"
        "web.example.org\n");
    // The address expected in place of the CGI server's redirect program. Whatever follows the
    // question mark is carried over unchanged.
    const wstring web = u"https://web.example.org/TheScrutinex/Scripts/Redirect.asp";
    // In the second row the first address has both server and path replaced. The second names
    // another server and stays whole although its path is the redirect program's. The third has
    // only its server replaced, as its path is a different one.
    const struct {
        std::vector<std::pair<wstring, wstring>> m_Records;
        wstring m_UrlBase;
        wstring m_Subscription;
        wstring m_Updates;
    } cases[] = {
        // The built-in addresses, rewritten.
        {{},
         web + u"?function=bookmedia&ISBN=**isbn**&RegistrationID=**aidee**&Embed=**kenOlo**"
               u"&Format=**Sug**&BookMediaID=**bookmediaaidee**",
         web + u"?function=subscription&ISBN=**isbn**&CurrentUpdateVersion=**version**"
               u"&RegistrationID=**aidee**",
         u"https://web.example.org"},
        // Stored addresses naming the CGI server in any letter case; the rest stays.
        {{{u"URL Base", u"HTTP://CGI.Example.ORG/Scripts/RedirectCGI.exe?x=**isbn**&Y=1"},
          {u"Subscription Site", u"http://other.example.net/scripts/redirectcgi.exe?s=1"},
          {u"URL for updates", u"Http://Cgi.Example.Org/updates"}},
         web + u"?x=**isbn**&Y=1",
         u"http://other.example.net/scripts/redirectcgi.exe?s=1",
         u"https://web.example.org/updates"},
    };
    for (const auto& entry : cases) {
        // Both rows use the same base path, so the first row's table has to go before the second
        // is created.
        RemoveAttributes();
        auto pAttribs = Attribs(entry.m_Records);
        wstring text;
        EXPECT_TRUE(pAttribs->GetUrlBase(text));
        EXPECT_EQ(text, entry.m_UrlBase);
        EXPECT_TRUE(pAttribs->GetSubscriptionSite(text));
        EXPECT_EQ(text, entry.m_Subscription);
        EXPECT_TRUE(pAttribs->GetUrlForUpdates(text));
        EXPECT_EQ(text, entry.m_Updates);
        // The path on the update server is never rewritten.
        EXPECT_TRUE(pAttribs->GetUpdatesCgiPath(text));
        EXPECT_EQ(text, u"/scripts/redirectcgi.exe?function=Update");
    }
}

TEST_F(BookAttribsTest, RedirectRootsDefaultToReservedHosts) {
    // No settings file is written here, so neither server address is configured and the built-in
    // host must appear.
    auto pAttribs = Attribs({});
    wstring text;
    EXPECT_TRUE(pAttribs->GetUrlForUpdates(text));
    EXPECT_EQ(text, u"https://www.example.com");
    EXPECT_TRUE(pAttribs->GetUrlBase(text));
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test;
    // it yields npos when the text begins otherwise.
    EXPECT_EQ(text.rfind(u"https://www.example.com/TheScrutinex/Scripts/Redirect.asp?", 0), 0U)
        << NarrowText(text);
}

TEST_F(BookAttribsTest, HowOftenToRecheck) {
    // The stored text is returned as it stands when its number is not zero, hence " 7d" keeps its
    // blank and letter. A zero or unreadable number gives "1". The last two values fit a 16-bit
    // reading: 65536 leaves 0 and becomes "1", while 65537 leaves 1 and is returned unchanged.
    const struct {
        const char16_t* m_pStored;
        const char16_t* m_pDays;
    } cases[] = {
        {nullptr, u"14"}, {u"0", u"1"},     {u"", u"1"},      {u"x", u"1"},
        {u"7", u"7"},     {u" 7d", u" 7d"}, {u"65536", u"1"}, {u"65537", u"65537"},
    };
    for (const auto& entry : cases) {
        RemoveAttributes();
        std::vector<std::pair<wstring, wstring>> records;
        // A null row stores no record, which is not the same as the empty text: absent gives 14
        // days, empty gives 1.
        if (entry.m_pStored != nullptr) {
            records.push_back({u"How Often To Recheck", entry.m_pStored});
        }
        wstring days;
        EXPECT_TRUE(Attribs(records)->GetHowOftenToRecheck(days));
        EXPECT_EQ(days, entry.m_pDays) << (entry.m_pStored ? NarrowText(entry.m_pStored) : "");
    }
}

TEST_F(BookAttribsTest, CopyableKeysLeaveOutTheUpdateState) {
    // These keys describe the updating of one particular copy of a book, so they must not travel
    // along when attributes are copied.
    for (const wstring* pKey : {&BookAttribUpdateLastCheckedKey, &BookAttribHowOftenToRecheckKey,
                                &BookAttribUpdateStatusKey, &BookAttribUpdateActiveStatusKey,
                                &BookAttribUpdateFilenameKey, &BookAttribTurnedUpdateOffKey}) {
        EXPECT_FALSE(KrdBookAttribs::IsCopyableKey(*pKey)) << NarrowText(*pKey);
    }
    // The comparison is exact in letter case: "Update Status" is held back, but this spelling is
    // not recognised and counts as copyable.
    EXPECT_TRUE(KrdBookAttribs::IsCopyableKey(u"update status"));
    EXPECT_TRUE(KrdBookAttribs::IsCopyableKey(u"Update Version #"));
    EXPECT_TRUE(KrdBookAttribs::IsCopyableKey(u""));
}

TEST_F(BookAttribsTest, UpdateSiteCredentialsFallBackToTheServerFile) {
    // The password holds a percent sign, a semicolon and a quotation mark. All must come through,
    // so the value is neither expanded nor cut at a comment sign nor stripped of quotes.
    WriteIni(DriveC("Server.ini"), "[ServerInformation]\nUsername=reader\nPassword=p%w;rd\"1\n");
    auto pAttribs = Attribs({});
    wstring text;
    EXPECT_TRUE(pAttribs->GetUpdatesSiteUser(text));
    EXPECT_EQ(text, u"reader");
    EXPECT_TRUE(pAttribs->GetUpdatesSitePasswrd(text));
    EXPECT_EQ(text, u"p%w;rd\"1");
    // A stored password comes back in its stored form.
    EXPECT_TRUE(pAttribs->SetUpdatesSitePasswrd(u"  s3cr\u00e9t  "));
    EXPECT_TRUE(pAttribs->GetUpdatesSitePasswrd(text));
    EXPECT_EQ(text, u"  s3cr\u00e9t  ");
}

TEST_F(BookAttribsTest, SettersAddOnceAndChangeInPlace) {
    auto pAttribs = Attribs({{u"Author", u"First"}});
    // Author already has a record, so its value changes and its place at the head of the table
    // stays. Keys not yet present are added behind it in the order of their first setting.
    EXPECT_TRUE(pAttribs->SetAuthor(u"Second"));
    EXPECT_TRUE(pAttribs->SetIsbn(u"0-00-000001-X"));
    EXPECT_TRUE(pAttribs->SetTurnedUpdateOff(true));
    EXPECT_TRUE(pAttribs->SetUpdateActiveStatus(false));
    EXPECT_TRUE(pAttribs->SetPacketFree(true));
    EXPECT_TRUE(pAttribs->SetNoOfHighlights(65535));
    // A negative status is stored as its unsigned 32-bit form: -1 becomes 4294967295, as the raw
    // value below shows.
    EXPECT_TRUE(pAttribs->SetUpdateStatus(-1));
    // The second setting of this key must change the existing record from 1 to 0; appending would
    // make the name appear twice in the list below.
    EXPECT_TRUE(pAttribs->SetTurnedUpdateOff(false));
    std::uint16_t wCount = 0;
    EXPECT_TRUE(pAttribs->GetNoOfHighlights(wCount));
    EXPECT_EQ(wCount, 65535);
    KrdPreferences store;
    // Reading through a separate store shows the stored text itself, which the typed getters would
    // convert.
    ASSERT_TRUE(store.Open(WinPath(TempPath("attributes"))));
    std::vector<wstring> names;
    EXPECT_TRUE(store.GetAllNames(names));
    EXPECT_EQ(names, (std::vector<wstring>{u"Author", u"ISBN", u"Turned Update Off",
                                           u"Update Active Status", u"Packet Free",
                                           u"No. of Highlights", u"Update Status"}));
    const struct {
        const char16_t* m_pKey;
        const char16_t* m_pStored;
    } stored[] = {{u"Author", u"Second"},           {u"Turned Update Off", u"0"},
                  {u"Update Active Status", u"0"},  {u"Packet Free", u"1"},
                  {u"No. of Highlights", u"65535"}, {u"Update Status", u"4294967295"}};
    for (const auto& entry : stored) {
        wstring value;
        EXPECT_TRUE(store.GetString(entry.m_pKey, value));
        EXPECT_EQ(value, entry.m_pStored) << NarrowText(entry.m_pKey);
    }
    // A copy reads the same table with a store of its own.
    KrdBookAttribs copy(*pAttribs);
    wstring author;
    EXPECT_TRUE(copy.GetAuthor(author));
    EXPECT_EQ(author, u"Second");
    EXPECT_FALSE(KrdBookAttribs(KrdBookAttribs()).IsOpen());
}

TEST_F(BookAttribsTest, PicturesAreExportedByteForByte) {
    // As 7 and 256 share no factor, 300 steps of 7 run through all 256 byte values. Zero bytes and
    // line breaks are thus included, and any handling as text would alter the file.
    std::string picture(300, '\0');
    for (std::size_t i = 0; i < picture.size(); ++i) {
        picture[i] = static_cast<char>(i * 7);
    }
    const fs::path source = TempPath("picture.bin");
    WriteFileBytes(source, picture);
    const wstring base = CreateAttributes();
    {
        // The block limits this store to the filling of the table, before the attributes under
        // test open it.
        KrdPreferences store;
        ASSERT_TRUE(store.Open(base));
        ASSERT_TRUE(store.SetFromFile(u"Background", WinPath(source)));
        ASSERT_TRUE(store.SetFromFile(u"Additional Gif File", WinPath(source)));
        // Pictures 1, 3 and 20 and a picture 0 that is never exported.
        for (const char16_t* pKey :
             {u"Gif File #1", u"Gif File #3", u"Gif File #20", u"Gif File #0"}) {
            ASSERT_TRUE(store.SetFromFile(pKey, WinPath(source)));
        }
    }
    KrdBookAttribs attribs;
    ASSERT_TRUE(attribs.OpenPath(base));
    EXPECT_TRUE(attribs.ExportBackground(WinPath(TempPath("bgd.jpg"))));
    EXPECT_EQ(ReadFileBytes(TempPath("bgd.jpg")), picture);
    EXPECT_TRUE(attribs.ExportAdditionalGifFile(WinPath(TempPath("more.gif"))));
    EXPECT_EQ(ReadFileBytes(TempPath("more.gif")), picture);
    // The path is only a beginning: the picture number is put straight behind it, giving gif1,
    // gif3 and gif20 without an extension.
    EXPECT_TRUE(attribs.ExportGifFiles(WinPath(TempPath("gif"))));
    // Runs one past both ends of the exported range. The missing numbers 2 and 4 to 19 show that a
    // gap does not end the export, and 0 and 21 must yield no file.
    for (int lIndex = 0; lIndex <= 21; ++lIndex) {
        const fs::path file = TempPath("gif" + std::to_string(lIndex));
        const bool bPresent = lIndex == 1 || lIndex == 3 || lIndex == 20;
        EXPECT_EQ(fs::exists(file), bPresent) << lIndex;
        if (bPresent) {
            EXPECT_EQ(ReadFileBytes(file), picture) << lIndex;
        }
    }
    // Absent pictures: false, no file.
    KrdBookAttribs empty;
    // Another base name keeps this empty table apart from the one filled above, which is still
    // open.
    ASSERT_TRUE(empty.OpenPath(CreateAttributes("other")));
    EXPECT_FALSE(empty.ExportBackground(WinPath(TempPath("none.jpg"))));
    EXPECT_FALSE(fs::exists(TempPath("none.jpg")));
    // Finding no numbered picture at all counts as success here, unlike the single background
    // picture, whose absence is reported.
    EXPECT_TRUE(empty.ExportGifFiles(WinPath(TempPath("none"))));
}

}  // namespace
