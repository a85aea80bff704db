// The book object: attaching to the sample library's book, the attribute lock across threads
// and processes, the attribute cache and the book's attribute policies.
#include "library/KrdBook.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "attributes/KrdBookAttribs.h"
#include "datamodel/KrdFactory.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "foundation/config/ConfigTestSupport.h"
#include "foundation/files/FilesTestSupport.h"
#include "foundation/sync/KruSemaphore.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "library/KrdOpenTable.h"
#include "library/KrdQLBook.h"
#include "library/testsupport/SampleLibrary.h"
#include "platform/fs/File.h"
#include "platform/module/Library.h"
#include "platform/sync/SyncTestSupport.h"
#include "preferences/KrdPreferences.h"
#include "storage/KrdTable.h"
#include "storage/KrdThreadTableState.h"
#include "storage/tables/KrdPreferencesTable.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::CommandResult;
using quillora::testing::ConfigTest;
using quillora::testing::RunCommand;
using quillora::testing::WinPath;
using quillora::testing::WriteFileBytes;

constexpr const char kSemaphoreName[] = "BookAttributes";
constexpr auto kPromptly = std::chrono::seconds(10);

std::string Probe() {
    return (plat::module::ExecutableFolder().Value() / "book_lock_probe").string();
}

// Ends the table layer's state of a thread that used tables.
void EndThreadTables() {
    std::unique_ptr<KrdTable> pTable = KrdFactory().CreateTable(1);
    pTable->DeleteTableManager();
    pTable->DeleteSettings();
}

// Whether the work ends within a few seconds (a book that waits for a lock held elsewhere would
// not). The work is left running when it does not end: the test has failed then.
bool EndsPromptly(std::function<void()> in_Work) {
    auto pTask = std::make_shared<std::packaged_task<void()>>(std::move(in_Work));
    std::future<void> done = pTask->get_future();
    std::thread([pTask] {
        (*pTask)();
        EndThreadTables();
    }).detach();
    return done.wait_for(kPromptly) == std::future_status::ready;
}

class BookTest : public ConfigTest {
protected:
    void SetUp() override {
        ConfigTest::SetUp();
        m_Root = TempPath("sample");
        SampleLibraryCounts counts;
        std::string error;
        ASSERT_TRUE(MakeSampleLibrary(m_Root.string(), false, counts, error)) << error;
        m_Secondary = WinPath(m_Root / "Disk" / "Data") + u"\\";
        WriteIni(m_Root / "Program" / "product.ini", "[ProductInformation]\nProduct=Alpha\n");
        SetAppFolderFromPath(WinPath(m_Root / "Program" / "ShelfLoader.exe"));
        m_Library.SetProgressCallback(&BookTest::OnProgress, 0);
        ASSERT_TRUE(m_Library.Open(ProgramFolder(), UserFolder(), 4, nullptr, &m_Secondary));
        wstring path;
        m_Library.GetKindPath(path, KrdLibraryKind::kLibraryTable, KrdPathLocation::kDataOnly,
                              false);
        std::unique_ptr<KrdTable> pTable = OpenExistingTable(1, path);
        ASSERT_TRUE(pTable);
        ASSERT_EQ(0, pTable->SeekString(kInstalledBookIsbn, "ISBN", true));
        m_pRecord = std::make_unique<KrdBookDO>(&m_Library);
        ASSERT_TRUE(m_pRecord->ReadRecord(*pTable));
        s_lProgressCalls = 0;
    }

    wstring ProgramFolder() const { return WinPath(m_Root / "Program"); }
    wstring UserFolder() const { return WinPath(m_Root / "User"); }
    fs::path BookFolder(const char* in_pData) const {
        return m_Root / in_pData / "Data" / "Books" / NarrowText(kInstalledBookIsbn);
    }
    // The installed book's attribute table, or its copy on the disk.
    wstring AttributesTable(const char* in_pData = "Program") const {
        return WinPath(BookFolder(in_pData) / "attributes");
    }

    // Writes attributes behind every book's back.
    static void Write(const std::vector<std::pair<wstring, wstring>>& in_Values,
                      const wstring& in_Table) {
        KrdPreferences store;
        ASSERT_TRUE(store.Open(in_Table));
        for (const auto& [key, value] : in_Values) {
            ASSERT_TRUE(store.SetString(key, value)) << NarrowText(key);
        }
    }
    void Write(const std::vector<std::pair<wstring, wstring>>& in_Values) {
        Write(in_Values, AttributesTable());
    }
    wstring Stored(const wstring& in_Key) {
        KrdPreferences store;
        EXPECT_TRUE(store.Open(AttributesTable()));
        wstring value;
        return store.GetString(in_Key, value) ? value : u"<absent>";
    }
    // Removes every entry of the key.
    void Erase(const wstring& in_Key) {
        KrdPreferences store;
        ASSERT_TRUE(store.Open(AttributesTable()));
        std::vector<wstring> values;
        store.GetAllValues(in_Key, values);
        for (const wstring& value : values) {
            ASSERT_TRUE(store.RemoveEntry(in_Key, value));
        }
    }
    void RemoveAttributes(const char* in_pData = "Program") {
        for (const char* pExtension : {".dbf", ".cdx", ".fpt"}) {
            fs::remove(BookFolder(in_pData) / (std::string("attributes") + pExtension));
        }
        m_Library.ForgetPathsContaining(u"attributes");
    }

    std::unique_ptr<KrdQLBook> Attached() {
        auto pBook = std::make_unique<KrdQLBook>();
        EXPECT_TRUE(pBook->Attach(m_pRecord.get(), &m_Library));
        return pBook;
    }

    static void OnProgress(std::int32_t, std::int32_t, std::int32_t) { ++s_lProgressCalls; }

    static inline int s_lProgressCalls = 0;
    plat::sync::testing::PrivateLockFolder m_Locks;
    fs::path m_Root;
    wstring m_Secondary;
    KrdLibrary m_Library;
    std::unique_ptr<KrdBookDO> m_pRecord;
};

// ---- attaching

TEST_F(BookTest, AttachReadsTheBasicAttributes) {
    Write({{u"Author", u"A. Reader"},
           {u"Search Engine Type", u"2"},
           {u"Media Search Engine Type", u"1"},
           {u"Search Language", u"3"},
           {u"No. of Highlights", u"7"},
           {u"Open Level", u"3"},
           {u"WebSiteAttached", u"1"},
           {u"Web Site Name", u"Leaves"}});
    std::unique_ptr<KrdQLBook> pBook = Attached();
    EXPECT_EQ(1, pBook->GetBookKind());
    EXPECT_NE(m_pRecord.get(), pBook->GetBookDO());  // the book keeps its own clone
    ASSERT_NE(nullptr, pBook->GetBookID());
    EXPECT_EQ(pBook->GetBookDO()->GetBookID(), pBook->GetBookID());
    EXPECT_EQ(m_pRecord->GetIDValue(), pBook->GetBookID()->GetValue());
    EXPECT_EQ(u"A. Reader", pBook->GetAuthor());
    EXPECT_EQ(2, pBook->GetSearchEngineType());
    EXPECT_EQ(1, pBook->GetMediaSearchEngineType());
    EXPECT_EQ(3, pBook->GetSearchLanguage());
    EXPECT_EQ(1, pBook->GetTableType());
    EXPECT_EQ(7, pBook->GetNoOfHighlights());
    EXPECT_EQ(2, pBook->GetOpenLevel());  // stored less one
    EXPECT_TRUE(pBook->IsWebSiteAttached());
    EXPECT_EQ(u"Leaves", pBook->GetWebSiteName());
    EXPECT_TRUE(pBook->IsAttributesLoaded());
    EXPECT_FALSE(pBook->IsLocked());

    // The lock is free again once the book is attached.
    KruSemaphore other(kSemaphoreName);
    EXPECT_TRUE(other.Wait(0));
    other.Release();
}

TEST_F(BookTest, ABookWithoutAttributesAttachesWithTheDefaults) {
    Write({{u"Author", u"A. Reader"}, {u"Search Engine Type", u"2"}});
    RemoveAttributes();
    std::unique_ptr<KrdQLBook> pBook = Attached();
    EXPECT_EQ(1, pBook->GetSearchEngineType());
    EXPECT_EQ(2, pBook->GetMediaSearchEngineType());
    EXPECT_EQ(2, pBook->GetSearchLanguage());
    EXPECT_EQ(1, pBook->GetTableType());
    EXPECT_EQ(u"", pBook->GetAuthor());
    EXPECT_EQ(u"", pBook->GetWebSiteName());
    EXPECT_EQ(u"", pBook->GetBookVersion());
    EXPECT_EQ(u"1.0.0.0", pBook->GetMinPcEngineVersion());
    EXPECT_FALSE(pBook->SetUpdateVersion(u"4"));
    EXPECT_FALSE(pBook->IsLocked());
}

TEST_F(BookTest, AttributesComeFromAnotherFolderOnceNamed) {
    // The new book's folder on the disk is not a folder of the data folder: nothing is read,
    // and the values already loaded stay.
    Write({{u"Author", u"A. Reader"}, {u"After Index List", u"</ul>"}});
    std::unique_ptr<KrdQLBook> pBook = Attached();
    EXPECT_EQ(u"", pBook->GetAfterIndexList());
    EXPECT_TRUE(pBook->OpenAttributesFrom(u"0-00-000001-X"));
    EXPECT_EQ(u"</ul>", pBook->GetAfterIndexList());
    EXPECT_TRUE(pBook->OpenAttributesFrom(u"no-such-book"));
    EXPECT_EQ(u"A. Reader", pBook->GetAuthor());
    EXPECT_EQ(u"</ul>", pBook->GetAfterIndexList());
    EXPECT_FALSE(pBook->IsLocked());
}

// ---- the cache

struct CachedText {
    const char* m_pName;
    wstring (KrdBook::*m_pGetter)();
    bool (KrdBookAttribs::*m_pReader)(wstring&);
    const char16_t* m_pKey;
};

#define CACHED(Getter, Reader, Key) \
    { #Getter, &KrdBook::Getter, &KrdBookAttribs::Reader, Key }

const CachedText kCachedTexts[] = {
    CACHED(GetH1Attributes, GetH1Attributes, u"<H1> attributes"),
    CACHED(GetH2Attributes, GetH2Attributes, u"<H2> attributes"),
    CACHED(GetH3Attributes, GetH3Attributes, u"<H3> attributes"),
    CACHED(GetH4Attributes, GetH4Attributes, u"<H4> attributes"),
    CACHED(GetH5Attributes, GetH5Attributes, u"<H5> attributes"),
    CACHED(GetH6Attributes, GetH6Attributes, u"<H6> attributes"),
    CACHED(GetBeforeH1, GetBeforeH1, u"Before <H1>"),
    CACHED(GetBeforeH2, GetBeforeH2, u"Before <H2>"),
    CACHED(GetBeforeH3, GetBeforeH3, u"Before <H3>"),
    CACHED(GetBeforeH4, GetBeforeH4, u"Before <H4>"),
    CACHED(GetBeforeH5, GetBeforeH5, u"Before <H5>"),
    CACHED(GetBeforeH6, GetBeforeH6, u"Before <H6>"),
    CACHED(GetAfterH1, GetAfterH1, u"After <H1>"),
    CACHED(GetAfterH2, GetAfterH2, u"After <H2>"),
    CACHED(GetAfterH3, GetAfterH3, u"After <H3>"),
    CACHED(GetAfterH4, GetAfterH4, u"After <H4>"),
    CACHED(GetAfterH5, GetAfterH5, u"After <H5>"),
    CACHED(GetAfterH6, GetAfterH6, u"After <H6>"),
    CACHED(GetEndH1, GetEndH1, u"End <H1>"),
    CACHED(GetEndH2, GetEndH2, u"End <H2>"),
    CACHED(GetEndH3, GetEndH3, u"End <H3>"),
    CACHED(GetEndH4, GetEndH4, u"End <H4>"),
    CACHED(GetEndH5, GetEndH5, u"End <H5>"),
    CACHED(GetEndH6, GetEndH6, u"End <H6>"),
    CACHED(GetBeforeH2To6, GetBeforeH2To6, u"Before <H2-6>"),
    CACHED(GetAfterH2To6, GetAfterH2To6, u"After <H2-6>"),
    CACHED(GetEndH2To6, GetEndH2To6, u"End <H2-6>"),
    CACHED(GetBodyAttributes, GetBodyAttributes, u"Body attributes"),
    CACHED(GetTableAttributes, GetTableAttributes, u"Table attributes"),
    CACHED(GetAfterBody, GetAfterBody, u"After <BODY>"),
    CACHED(GetBeforeCaption, GetBeforeCaption, u"Before Caption"),
    CACHED(GetAfterCaption, GetAfterCaption, u"After Caption"),
    CACHED(GetCaptionBackground, GetCaptionBackgrnd, u"Caption Backgrnd"),
    CACHED(GetCaptionColor, GetCaptionColor, u"Caption Color"),
    CACHED(GetBorder, GetBorder, u"Border"),
    CACHED(GetCopyrightsPage, GetCopyrightsPage, u"Copyrights Page #"),
    CACHED(GetCellSpacing, GetCellSpacing, u"Cell Spacing"),
    CACHED(GetRealIsbn, GetRealIsbn, u"RealISBN"),
    CACHED(GetBeforeCopyright, GetBeforeCopyright, u"Before Copyright"),
    CACHED(GetAfterCopyright, GetAfterCopyright, u"After Copyright"),
    CACHED(GetBeforeParagraph, GetBeforeP, u"Before <p>"),
    CACHED(GetAfterParagraph, GetAfterP, u"After </p>"),
    CACHED(GetBeforeTable, GetBeforeTable, u"Before <table>"),
    CACHED(GetAfterTable, GetAfterTable, u"After </table>"),
    CACHED(GetBeforeChildHyperlinks, GetBeforeChildHyperlinks, u"Before Child Hyperlinks"),
    CACHED(GetHyperlinkAttributes, GetHyperlinkAttributes, u"Hyperlink attributes"),
    CACHED(GetJava, GetJava, u"JavaPC"),
    CACHED(GetDeweyDecimal, GetDeweyDecimal, u"Dewey Decimal"),
    CACHED(GetPublisher, GetPublisher, u"Publisher"),
    CACHED(GetCopyright, GetCopyright, u"Copyright"),
    CACHED(GetCopyrightHLinkTxt, GetCopyrightHLinkTxt, u"Copyright HLink Txt"),
    CACHED(GetLocNumber, GetLocNumber, u"LOC Number"),
    CACHED(GetBookVersion, GetBookVersion, u"Book Version #"),
    CACHED(GetTextDate, GetTextDate, u"Text Date"),
    CACHED(GetCompileDate, GetCompileDate, u"Compile Date"),
    CACHED(GetUrlBase, GetUrlBase, u"URL Base"),
    CACHED(GetWebSiteUrl, GetWebSiteUrl, u"Web Site URL"),
    CACHED(GetMinPcEngineVersion, GetMinPcEngineVersion, u"Min PC Engine Version"),
};

#undef CACHED

// Every cached text is read from the store once: a value written behind the cache stays until
// FreeAttributeCache, after which the new value is read.
TEST_F(BookTest, EachCachedTextIsReadOnceUntilTheCacheIsFreed) {
    ASSERT_EQ(58u, std::size(kCachedTexts));
    const auto writeAll = [&](const char16_t* in_pSuffix) {
        std::vector<std::pair<wstring, wstring>> values;
        int lNumber = 10;
        for (const CachedText& entry : kCachedTexts) {
            values.emplace_back(entry.m_pKey,
                                entry.m_pKey == wstring(u"Copyrights Page #")
                                    ? WidenText(std::to_string(++lNumber)) + in_pSuffix
                                    : wstring(u"v") + in_pSuffix + entry.m_pKey);
        }
        Write(values);
    };
    // What the store itself answers for each key now.
    const auto expected = [&](const CachedText& in_Entry) {
        KrdBookAttribs store;
        EXPECT_TRUE(store.OpenPath(AttributesTable()));
        wstring value;
        (store.*in_Entry.m_pReader)(value);
        return value;
    };
    writeAll(u"1");
    std::unique_ptr<KrdQLBook> pBook = Attached();
    std::vector<wstring> first;
    for (const CachedText& entry : kCachedTexts) {
        first.push_back(expected(entry));
        EXPECT_EQ(first.back(), ((*pBook).*entry.m_pGetter)()) << entry.m_pName;
    }
    writeAll(u"2");
    for (std::size_t i = 0; i < std::size(kCachedTexts); ++i) {
        const CachedText& entry = kCachedTexts[i];
        const wstring now = expected(entry);
        EXPECT_NE(first[i], now) << entry.m_pName;
        EXPECT_EQ(first[i], ((*pBook).*entry.m_pGetter)()) << entry.m_pName;
    }
    pBook->FreeAttributeCache();
    for (const CachedText& entry : kCachedTexts) {
        EXPECT_EQ(expected(entry), ((*pBook).*entry.m_pGetter)()) << entry.m_pName;
    }
    EXPECT_FALSE(pBook->IsLocked());
}

TEST_F(BookTest, MissingValuesAreCachedWithTheirFallbacks) {
    std::unique_ptr<KrdQLBook> pBook = Attached();
    EXPECT_EQ(u"1.0.0.0", pBook->GetMinPcEngineVersion());
    EXPECT_EQ(0, pBook->GetOverviewPage());
    EXPECT_EQ(0, pBook->GetMergingLevel());
    EXPECT_EQ(62, pBook->GetFullScreenWidth());
    EXPECT_EQ(u"", pBook->GetPublisher());
    Write({{u"Min PC Engine Version", u"3.0.0.0"},
           {u"Overview Page #", u"12"},
           {u"Merging Level", u"2"},
           {u"FullScreenWidth", u"80"},
           {u"Publisher", u"Leaf Press"}});
    EXPECT_EQ(u"1.0.0.0", pBook->GetMinPcEngineVersion());
    EXPECT_EQ(0, pBook->GetOverviewPage());
    EXPECT_EQ(0, pBook->GetMergingLevel());
    EXPECT_EQ(62, pBook->GetFullScreenWidth());
    EXPECT_EQ(u"", pBook->GetPublisher());
    pBook->FreeAttributeCache();
    EXPECT_EQ(u"3.0.0.0", pBook->GetMinPcEngineVersion());
    EXPECT_EQ(12, pBook->GetOverviewPage());
    EXPECT_EQ(2, pBook->GetMergingLevel());
    EXPECT_EQ(80, pBook->GetFullScreenWidth());
    EXPECT_EQ(u"Leaf Press", pBook->GetPublisher());
    // A merging level put into the cache stands until the cache is freed.
    pBook->SetCachedMergingLevel(5);
    EXPECT_EQ(5, pBook->GetMergingLevel());
    pBook->FreeAttributeCache();
    EXPECT_EQ(2, pBook->GetMergingLevel());
}

TEST_F(BookTest, UpdateAttributesAreReadAfreshAndWritten) {
    std::unique_ptr<KrdQLBook> pBook = Attached();
    EXPECT_EQ(u"", pBook->GetUpdateVersion());
    EXPECT_EQ(u"14", pBook->GetHowOftenToRecheck());  // the store's default
    EXPECT_EQ(1, pBook->GetUpdateStatus());           // the store's default
    EXPECT_EQ(1, pBook->GetHyperQueryStatus());
    EXPECT_TRUE(pBook->SetUpdateVersion(u"4"));
    EXPECT_TRUE(pBook->SetUpdateStatus(3));
    EXPECT_TRUE(pBook->SetPacketFree(true));
    const std::int32_t lVersion = 9;
    EXPECT_TRUE(pBook->SetLastVersionFound(lVersion));
    EXPECT_TRUE(pBook->SetDefaultBookshelf(u"Herbs"));
    EXPECT_EQ(u"4", pBook->GetUpdateVersion());
    EXPECT_EQ(u"4", pBook->GetOriginalVersion());  // copied from the update version
    EXPECT_EQ(3, pBook->GetUpdateStatus());
    EXPECT_TRUE(pBook->GetPacketFree());
    EXPECT_EQ(9, pBook->GetLastVersionFound());
    wstring shelf;
    EXPECT_TRUE(pBook->ReadDefaultBookshelf(shelf));
    EXPECT_EQ(u"Herbs", shelf);
    Write({{u"Update Version #", u"5"}, {u"Hyper-Query Status", u"0"}});
    EXPECT_EQ(u"5", pBook->GetUpdateVersion());
    EXPECT_EQ(0, pBook->GetHyperQueryStatus());
    EXPECT_EQ(0, pBook->GetLastHyperQueryStatus());

    // A read into the caller's variable neither uses nor fills the cache.
    Write({{u"Border", u"1"}});
    EXPECT_EQ(u"1", pBook->GetBorder());
    Write({{u"Border", u"2"}});
    wstring border;
    EXPECT_TRUE(pBook->ReadBorder(border));
    EXPECT_EQ(u"2", border);
    EXPECT_EQ(u"1", pBook->GetBorder());
    EXPECT_FALSE(pBook->ReadCaptionColor(border));
    EXPECT_FALSE(pBook->IsLocked());
}

// Between two locks a book keeps no file of its own open: each fresh read finds the table
// as another writer left it. The other writer works in a thread with tables of its own (its
// own open files, as another process has); the files are deleted behind the file layer's
// back, as another process does, so that no announcement reaches this one.
TEST_F(BookTest, FreshReadsSeeWhatAnotherWriterDidBetweenThem) {
    const auto writeElsewhere = [&](const wstring& in_Version) {
        std::thread writer([&] {
            Write({{u"Update Version #", in_Version}});
            EndThreadTables();
        });
        writer.join();
    };
    const fs::path folder = BookFolder("Program");
    writeElsewhere(u"1");
    std::unique_ptr<KrdQLBook> pBook = Attached();
    EXPECT_EQ(u"1", pBook->GetUpdateVersion());
    // A value rewritten in place, a longer one (a memo of its own), then a shorter one.
    for (const wstring& version : {wstring(u"2"), wstring(80, u'9'), wstring(u"3")}) {
        writeElsewhere(version);
        EXPECT_EQ(version, pBook->GetUpdateVersion());
    }

    // The table deleted: the store answers nothing, and the lock is given back.
    for (const char* pExtension : {".dbf", ".cdx", ".fpt"}) {
        fs::remove(folder / (std::string("attributes") + pExtension));
    }
    EXPECT_EQ(u"", pBook->GetUpdateVersion());
    wstring border;
    EXPECT_FALSE(pBook->ReadBorder(border));
    EXPECT_FALSE(pBook->IsLocked());
}

// Another writer deletes the attribute table and makes a new one at the same path, with other
// values, as another process does: nothing announces it to this process (the new table is
// made in a folder of its own and its files moved into place behind the file layer's back).
// The next fresh read finds the new table, not the file this thread kept open from the read
// before.
TEST_F(BookTest, AFreshReadSeesATableAnotherWriterDeletedAndMadeAnew) {
    const fs::path folder = BookFolder("Program");
    const fs::path made = TempPath("made");
    fs::create_directories(made);
    Write({{u"Update Version #", u"1"}, {u"Border", u"1"}});
    std::unique_ptr<KrdQLBook> pBook = Attached();
    EXPECT_EQ(u"1", pBook->GetUpdateVersion());
    for (const wstring& version : {wstring(u"2"), wstring(u"3")}) {
        std::thread writer([&] {
            const wstring table = WinPath(made / "attributes");
            {
                KrdPreferencesTable created;
                created.Attach(table, 1, nullptr);
                EXPECT_TRUE(created.CreateTable());
            }
            Write({{u"Update Version #", version}}, table);
            EndThreadTables();
        });
        writer.join();
        for (const char* pExtension : {".dbf", ".cdx", ".fpt"}) {
            const std::string name = std::string("attributes") + pExtension;
            fs::remove(folder / name);
            fs::rename(made / name, folder / name);
        }
        EXPECT_EQ(version, pBook->GetUpdateVersion());
        // The old table's other values went with it.
        wstring border;
        EXPECT_FALSE(pBook->ReadBorder(border));
    }
    EXPECT_FALSE(pBook->IsLocked());
}

// A book used by several threads in turn: each thread reads through tables of its own, and
// the store closed by one thread is no hindrance to the next.
TEST_F(BookTest, ABookReadsFromSeveralThreadsInTurn) {
    Write({{u"Update Version #", u"7"}});
    std::unique_ptr<KrdQLBook> pBook = Attached();
    EXPECT_EQ(u"7", pBook->GetUpdateVersion());
    for (const wstring& version : {wstring(u"8"), wstring(u"9")}) {
        std::thread reader([&] {
            EXPECT_EQ(u"7", pBook->GetUpdateVersion());
            EXPECT_TRUE(pBook->SetUpdateVersion(version));
            EXPECT_EQ(version, pBook->GetUpdateVersion());
            EndThreadTables();
        });
        reader.join();
        EXPECT_EQ(version, pBook->GetUpdateVersion());
        EXPECT_TRUE(pBook->SetUpdateVersion(u"7"));
    }
    EXPECT_EQ(u"7", Stored(u"Update Version #"));
}

// ---- the policies

TEST_F(BookTest, FixAttributesGivesTheBodyAColourAndTheHeadingFullWidth) {
    struct Case {
        const char16_t* m_pBody;     // null: absent
        const char16_t* m_pHeading;  // null: absent
        const char16_t* m_pStoredBody;
        const char16_t* m_pCachedBody;
        const char16_t* m_pStoredHeading;
    };
    const Case cases[] = {
        {u"BGCOLOR=white", nullptr, u"BGCOLOR=white TEXT = black", u"BGCOLOR=white TEXT = black",
         u"<absent>"},
        {u"bgcolor=white Text=red", nullptr, u"bgcolor=white Text=red", u"bgcolor=white Text=red",
         u"<absent>"},
        {u"TEXT =blue", nullptr, u"TEXT =blue", u"TEXT =blue", u"<absent>"},
        {nullptr, nullptr, u" TEXT = black", u"", u"<absent>"},
        {u"text=red", u"<table WIDTH=90%>", u"text=red", u"text=red", u"<table WIDTH=\"100%\">"},
        {u"text=red", u"<table WIDTH=\"90%\">", u"text=red", u"text=red", u"<table WIDTH=\"90%\">"},
        {u"text=red", u"<td width=50% x=60%>", u"text=red", u"text=red",
         u"<td width=\"100%\" x=60%>"},
        {u"text=red", u"WIDTH=80%", u"text=red", u"text=red", u"WIDTH=\"100%\""},
        {u"text=red", u"<table WIDTH=75%>", u"text=red", u"text=red", u"<table WIDTH=75%>"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(NarrowText(test.m_pBody ? test.m_pBody : u"-") + " / " +
                     NarrowText(test.m_pHeading ? test.m_pHeading : u"-"));
        Erase(u"Body attributes");
        Erase(u"Before <H1>");
        if (test.m_pBody) {
            Write({{u"Body attributes", test.m_pBody}});
        }
        if (test.m_pHeading) {
            Write({{u"Before <H1>", test.m_pHeading}});
        }
        std::unique_ptr<KrdQLBook> pBook = Attached();
        EXPECT_TRUE(pBook->FixAttributes());
        EXPECT_FALSE(pBook->IsLocked());
        EXPECT_EQ(test.m_pStoredBody, Stored(u"Body attributes"));
        EXPECT_EQ(test.m_pCachedBody, pBook->GetBodyAttributes());
        EXPECT_EQ(test.m_pStoredHeading, Stored(u"Before <H1>"));
        if (test.m_pHeading) {
            EXPECT_EQ(test.m_pStoredHeading, pBook->GetBeforeH1());
        }
    }
}

// A repair that cannot be written says why: the attribute table's own cause, naming it. Each
// case damages the table further.
TEST_F(BookTest, FixAttributesReportsAWriteThatCannotBeMadeWithItsCause) {
    struct Case {
        const char* m_pName;
        std::function<void()> m_Damage;
        bool m_bFullDisk;
        const char* m_pCause;  // a part of the cause's message
    };
    const Case cases[] = {
        {"a full disk",
         [this] {
             Erase(u"Body attributes");
             Write({{u"Body attributes", u"BGCOLOR=white"}});
         },
         true, "No space left on device"},
        {"a corrupt attribute table",
         [this] {
             // The table kept open from the case before lets go of its files first.
             NotifyFileReplaced(AttributesTable());
             WriteFileBytes(BookFolder("Program") / "attributes.dbf",
                            "not a table at all, but long enough to be read as a header...");
             m_Library.ForgetPathsContaining(u"attributes");
         },
         false, "attributes.dbf"},
        {"no attribute table", [this] { RemoveAttributes(); }, false, "attributes"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.m_pName);
        test.m_Damage();
        std::unique_ptr<KrdQLBook> pBook = Attached();
        plat::Status cause;
        if (test.m_bFullDisk) {
            plat::fs::File::FailWritesAfterForTesting(0);
        }
        const bool bFixed = pBook->FixAttributes(&cause);
        plat::fs::File::FailWritesAfterForTesting(-1);
        EXPECT_FALSE(bFixed);
        EXPECT_FALSE(pBook->IsLocked());
        EXPECT_NE(cause.Message().find(test.m_pCause), std::string::npos) << cause.Message();
        EXPECT_NE(cause.Message().find("attributes"), std::string::npos) << cause.Message();
    }
}

TEST_F(BookTest, TableAttributeTypesAreFoundByTheirExactName) {
    std::unique_ptr<KrdQLBook> pBook = Attached();
    wstring value = u"unchanged";
    // Without the attribute every call looks again.
    EXPECT_FALSE(pBook->GetTableAttributeType(u"Alpha", value));
    Write({{u"Table Attribute Type", u"Alpha|one\r\nalpha|two\r\nAlpha|three\r\nBeta|\r\n"}});
    const struct {
        const char16_t* m_pName;
        bool m_bFound;
        const char16_t* m_pValue;
    } cases[] = {
        {u"Alpha", true, u"one"},       {u"alpha", true, u"two"}, {u"ALPHA", false, u"unchanged"},
        {u"Alph", false, u"unchanged"}, {u"Beta", true, u""},     {u"Gamma", false, u"unchanged"},
    };
    for (const auto& test : cases) {
        value = u"unchanged";
        EXPECT_EQ(test.m_bFound, pBook->GetTableAttributeType(test.m_pName, value))
            << NarrowText(test.m_pName);
        EXPECT_EQ(test.m_pValue, value) << NarrowText(test.m_pName);
    }
    // Once read, the pairs stay, even after the cache is freed.
    Write({{u"Table Attribute Type", u"Alpha|new\r\n"}});
    pBook->FreeAttributeCache();
    EXPECT_TRUE(pBook->GetTableAttributeType(u"Alpha", value));
    EXPECT_EQ(u"one", value);
}

TEST_F(BookTest, TheSixHundredthHighlightRunsTheMaintenance) {
    Write({{u"No. of Highlights", u"598"}});
    std::unique_ptr<KrdQLBook> pBook = Attached();
    ASSERT_EQ(598, pBook->GetNoOfHighlights());
    pBook->CountHighlight();
    EXPECT_EQ(599, pBook->GetNoOfHighlights());
    EXPECT_EQ(0, s_lProgressCalls);
    pBook->CountHighlight();
    // Position 1, then the end, around the maintenance; this search kit keeps no collection,
    // so the maintenance does not succeed and the count goes on.
    EXPECT_EQ(2, s_lProgressCalls);
    EXPECT_EQ(600, pBook->GetNoOfHighlights());
    EXPECT_EQ(u"598", Stored(u"No. of Highlights"));
    EXPECT_TRUE(pBook->ResetHighlightCount());
    EXPECT_EQ(0, pBook->GetNoOfHighlights());
    EXPECT_EQ(u"0", Stored(u"No. of Highlights"));
    EXPECT_FALSE(pBook->IsLocked());
}

// ---- identity against the disk

TEST_F(BookTest, TheDiskNameIsLookedUpOnce) {
    // No swap table in the data folder: no name, and that answer stays.
    std::unique_ptr<KrdQLBook> pBook = Attached();
    EXPECT_EQ(u"", pBook->GetDiskName());
    for (const char* pExtension : {".dbf", ".cdx", ".fpt"}) {
        fs::copy_file(m_Root / "Disk" / "Data" / (std::string("swap") + pExtension),
                      m_Root / "Program" / "Data" / (std::string("swap") + pExtension));
    }
    m_Library.ForgetPathsContaining(u"swap");
    EXPECT_EQ(u"", pBook->GetDiskName());

    // A book that looks now finds the swap record's DISKNAME.
    std::unique_ptr<KrdTable> pSwap =
        OpenExistingTable(1, WinPath(m_Root / "Program" / "Data" / "swap"));
    ASSERT_TRUE(pSwap);
    ASSERT_EQ(0, pSwap->SeekString(kInstalledBookIsbn, "ISBN", true));
    wstring diskName;
    ASSERT_EQ(0, pSwap->GetString("DISKNAME", diskName));
    pSwap.reset();
    ASSERT_FALSE(diskName.empty());
    EXPECT_EQ(diskName, Attached()->GetDiskName());
}

TEST_F(BookTest, CheckDiskVersionComparesBookAndUpdateVersions) {
    struct Case {
        const char16_t* m_pInstalled;  // "Book Version #"
        const char16_t* m_pDisk;
        const char16_t* m_pDiskUpdate;  // "Update Version #" on the disk; installed: 3, original 1
        std::int32_t m_lResult;
    };
    const Case cases[] = {
        {u"2.1 (Build 7)", u"2.1 (Build 9)", u"2", 1},
        {u"2.1", u"2.10", u"2", 3},
        {u"", u"", u"2", 1},
        {u"2.1", u"2.1", u"4", 2},
        {u"2.1", u"2.1", u"0", 0},
        {u"2.1", u"2.1", u"1", 1},
        {u"2.1", u"2.1", u"3", 1},
        {u"2.1", u"2.1", u"x", 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(NarrowText(test.m_pInstalled) + " / " + NarrowText(test.m_pDisk) + " / " +
                     NarrowText(test.m_pDiskUpdate));
        Write({{u"Book Version #", test.m_pInstalled},
               {u"Update Version #", u"3"},
               {u"Original Version #", u"1"}});
        Write({{u"Book Version #", test.m_pDisk}, {u"Update Version #", test.m_pDiskUpdate}},
              AttributesTable("Disk"));
        std::unique_ptr<KrdQLBook> pBook = Attached();
        EXPECT_EQ(test.m_lResult, pBook->CheckDiskVersion());
        EXPECT_EQ(test.m_lResult == 1, pBook->IsDiskVersionChecked());
        EXPECT_FALSE(pBook->IsLocked());
    }

    // Once found current the book answers 1 without reading the disk; when the host clears the
    // flag it compares again.
    Write({{u"Book Version #", u"2.1"}, {u"Update Version #", u"2"}}, AttributesTable("Disk"));
    Write({{u"Book Version #", u"2.1"}, {u"Update Version #", u"3"}});
    std::unique_ptr<KrdQLBook> pBook = Attached();
    EXPECT_EQ(1, pBook->CheckDiskVersion());
    RemoveAttributes("Disk");
    EXPECT_EQ(1, pBook->CheckDiskVersion());
    pBook->SetDiskVersionChecked(false);
    EXPECT_EQ(3, pBook->CheckDiskVersion());
}

// ---- the lock

TEST_F(BookTest, TheLockExcludesOtherBooksAndIsGivenBack) {
    std::unique_ptr<KrdQLBook> pFirst = Attached();
    std::unique_ptr<KrdQLBook> pSecond = Attached();
    ASSERT_TRUE(pFirst->Lock());
    EXPECT_TRUE(pFirst->Lock());  // already open: no second wait
    KruSemaphore other(kSemaphoreName);
    EXPECT_FALSE(other.Wait(0));
    std::atomic<bool> bSecondIn{false};
    std::thread second([&] {
        bSecondIn = true;
        pSecond->GetPublisher();  // waits for the first book's Unlock
        EndThreadTables();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(bSecondIn);
    pFirst->Unlock();
    second.join();
    EXPECT_TRUE(other.Wait(0));
    other.Release();

    // Unlocking a lock the book does not hold is refused.
    EXPECT_THROW(pFirst->Unlock(), KruException);
}

TEST_F(BookTest, DestroyingABookStoresAChangedHighlightCountOnly) {
    Write({{u"No. of Highlights", u"5"}});
    {
        std::unique_ptr<KrdQLBook> pBook = Attached();
        pBook->CountHighlight();
        pBook->CountHighlight();
    }
    EXPECT_EQ(u"7", Stored(u"No. of Highlights"));

    // An unchanged count and a book never attached leave the lock alone: destroying them while
    // another holder has the lock does not wait for it.
    KruSemaphore holder(kSemaphoreName);
    ASSERT_TRUE(holder.Wait(-1));
    std::unique_ptr<KrdQLBook> pUnchanged;
    {
        holder.Release();
        pUnchanged = Attached();
        ASSERT_TRUE(holder.Wait(-1));
    }
    EXPECT_TRUE(EndsPromptly([&] { pUnchanged.reset(); }));
    EXPECT_TRUE(EndsPromptly([] { KrdQLBook never; }));
    KruSemaphore other(kSemaphoreName);
    EXPECT_FALSE(other.Wait(0));  // still the holder's
    holder.Release();
    EXPECT_EQ(u"7", Stored(u"No. of Highlights"));

    // A book destroyed while it holds the lock gives it back.
    {
        std::unique_ptr<KrdQLBook> pBook = Attached();
        ASSERT_TRUE(pBook->Lock());
    }
    EXPECT_TRUE(other.Wait(0));
    other.Release();
}

// Two processes, three books each, take the lock 1,000 times: no two holders are ever inside
// at once, and every write lands.
TEST_F(BookTest, TwoProcessesNeverHoldTheLockTogether) {
    const std::string program = NarrowText(ProgramFolder());
    const std::string user = NarrowText(UserFolder());
    const std::string secondary = NarrowText(m_Secondary);
    const std::string marker = TempPath("inside").string();
    std::vector<CommandResult> results(2);
    std::vector<std::thread> threads;
    for (int lProcess = 0; lProcess < 2; ++lProcess) {
        threads.emplace_back([&, lProcess] {
            results[lProcess] = RunCommand({Probe(), program, user, secondary, marker, "1000"});
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const CommandResult& result : results) {
        EXPECT_EQ(result.m_lExitCode, 0) << result.m_Output;
        EXPECT_NE(result.m_Output.find("rounds 1000"), std::string::npos) << result.m_Output;
    }
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_EQ(u"999", Stored(u"Update Status"));
}

// A holder killed with SIGKILL frees the lock at once.
TEST_F(BookTest, AKilledHolderFreesTheLock) {
    int fds[2];
    ASSERT_EQ(0, ::pipe(fds));
    const std::string probe = Probe();
    const std::string program = NarrowText(ProgramFolder());
    const std::string user = NarrowText(UserFolder());
    const std::string secondary = NarrowText(m_Secondary);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::execl(probe.c_str(), probe.c_str(), program.c_str(), user.c_str(), secondary.c_str(),
                "hold", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string output;
    char buffer[64];
    while (output.find("locked") == std::string::npos) {
        const ssize_t lRead = ::read(fds[0], buffer, sizeof(buffer));
        if (lRead <= 0) {
            break;
        }
        output.append(buffer, static_cast<std::size_t>(lRead));
    }
    ::close(fds[0]);
    EXPECT_NE(output.find("locked"), std::string::npos) << output;
    KruSemaphore other(kSemaphoreName);
    EXPECT_FALSE(other.Wait(0));
    ::kill(child, SIGKILL);
    int lStatus = 0;
    ::waitpid(child, &lStatus, 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(other.Wait(5000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    other.Release();
    std::unique_ptr<KrdQLBook> pBook = Attached();
    EXPECT_TRUE(EndsPromptly([&] { pBook->GetPublisher(); }));
}

}  // namespace
