/*
 * Exercises the user preferences and the publisher templates on real table files, with ini files
 * and registry values set up for each test. A test typically seeds records through a plain
 * KrdPreferences, points the fixture's library at the table, opens the tested object on it, and
 * compares both the getters and the stored records. The library, the settings and the registry are
 * shared inputs that Open reads, so they have to be in place before it is called. Tests that loop
 * over cases use a new table for each round or clear the records they made, because a leftover
 * record would win over the default under test.
 */
#include "preferences/KrdUserPreferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "platform/sync/NamedSemaphore.h"
#include "preferences/KrdPublisherPreferences.h"
#include "preferences/UserPreferencesTestSupport.h"

namespace {

using krd::testing::CreatePreferencesTable;
using krd::testing::PathLibrary;
using krd::testing::TableFiles;
using quillora::testing::kAlphaProductKey;
using Strings = std::vector<wstring>;

// The sign-in address expected when no server is stored. The cases compare it whole, so the parts
// between asterisks have to come back from the getters and from the table unreplaced.
const wstring kSignInText =
    u"https://store.example.com/scripts/redirectcgi.exe?function=signin&RegistrationID=**aidee**"
    u"&ProductID=**zavivo**&SKU=**$SKU$**&EngineVersion=**girsa**";

// The distribution disk's "Setup\Product.ini" of the product "Alpha", with further lines.
std::string DiskIni(const std::string& in_Lines) {
    // The added lines follow the product section directly, so they have to open with a section
    // header of their own; a bare key would land in [ProductInformation].
    return "[ProductInformation]\nProduct=Alpha\nDisk_Name=Alpha Disk\n" + in_Lines;
}

// The table layer's semaphore ("KrdSemaphore") made unusable while the object lives: its lock
// file becomes a folder, so that every table object made meanwhile throws code 12.
class UnusableTableSemaphore {
public:
    // The semaphore has to open normally once, to tell where its lock file lies. Only that path is
    // kept.
    UnusableTableSemaphore()
        : m_Lock(plat::sync::NamedSemaphore::Open("KrdSemaphore").Value().LockPath()) {
        // The file has to go first, since a folder cannot be created where a file of that name
        // exists. Removing a path that does not exist is no error, so this also works before any
        // lock file was made.
        std::filesystem::remove(m_Lock);
        std::filesystem::create_directory(m_Lock);
    }
    // Frees the path, so that table objects made later can have their lock file again. The call
    // removes a folder only while it is empty, so nothing may be put into it in the meantime.
    ~UnusableTableSemaphore() { std::filesystem::remove(m_Lock); }
    // A copy would remove the folder when the first of the two objects dies and so end the
    // condition early for the other.
    UnusableTableSemaphore(const UnusableTableSemaphore&) = delete;
    UnusableTableSemaphore& operator=(const UnusableTableSemaphore&) = delete;

private:
    std::filesystem::path m_Lock;
};

// Adds a second store on the fixture's table, apart from the one inside the tested object, so that
// a check sees what reached the table and not what the object remembers.
class UserPreferencesTest : public krd::testing::UserPreferencesFixture {
protected:
    // A store on the preferences table, for setting up and checking records.
    KrdPreferences& Store() {
        // Opened at first use and then kept for the rest of the test. The tests go on reading
        // through it after the preferences have written, so they rely on an open store seeing
        // records written through another one.
        if (!m_Store.IsOpen()) {
            EXPECT_TRUE(m_Store.Open(Base("preferences")));
        }
        return m_Store;
    }

    // Gathers the values of all records that share one key, in order; the bookstore lists are kept
    // this way, one record per entry.
    Strings AllValues(const wstring& in_Key) {
        Strings values;
        EXPECT_TRUE(Store().GetAllValues(in_Key, values));
        return values;
    }

    KrdPreferences m_Store;
};

// Open refuses both a null library and one that names no table. The object stays usable
// afterwards: it has no store, the setter answers false, and the getter gives the default of 50
// and not the 10 that could not be stored.
TEST_F(UserPreferencesTest, OpenFailsWithoutLibraryOrTable) {
    KrdUserPreferences prefs;
    EXPECT_FALSE(prefs.Open(nullptr, 1));
    PathLibrary empty;
    EXPECT_FALSE(prefs.Open(&empty, 1));
    EXPECT_EQ(prefs.GetPreferences(), nullptr);
    EXPECT_FALSE(prefs.SetHistListSize(10));
    EXPECT_EQ(prefs.GetHistListSize(), 50);
}

// The server settings cases: what Open loads and writes back.
TEST_F(UserPreferencesTest, ServerSettingsFollowTheStoredValues) {
    // The first three members are what the table holds beforehand, the others what Open has to
    // make of it. The cases fill them by position and many share a type, so two swapped values
    // would compile without a complaint.
    struct Case {
        const char* m_pLabel;
        std::vector<std::pair<wstring, wstring>> m_Stored;
        Strings m_StoredURLs;
        Strings m_StoredNames;
        wstring m_ServerURL, m_ServerName, m_StoreURL, m_StoreName;
        Strings m_URLs, m_Names;
    };
    // A server URL without a name becomes the active store, and the server itself falls back to
    // the defaults: the mirror address ends up as both store URL and store name. An active store
    // without a URL takes over the server's URL and name. A store URL without a name takes the
    // server's name if the URLs are equal ("u1" gives "Shop"), and otherwise serves as its own
    // name ("u2" gives "u2").
    const Case kCases[] = {
        {"empty store",
         {},
         {},
         {},
         kSignInText,
         u"QuilloraStore",
         kSignInText,
         u"QuilloraStore",
         {kSignInText},
         {u"QuilloraStore"}},
        {"own server URL without a name",
         {{u"Quillora Server URL", u"http://mirror.example.org/in"}},
         {},
         {},
         kSignInText,
         u"QuilloraStore",
         u"http://mirror.example.org/in",
         u"http://mirror.example.org/in",
         {kSignInText},
         {u"QuilloraStore"}},
        {"named server, no store",
         {{u"Quillora Server Name", u"Shop"}, {u"Quillora Server URL", u"u1"}},
         {},
         {},
         u"u1",
         u"Shop",
         u"u1",
         u"Shop",
         {u"u1"},
         {u"Shop"}},
        {"store URL without a name",
         {{u"Quillora Server Name", u"Shop"},
          {u"Quillora Server URL", u"u1"},
          {u"Active Store URL", u"u2"}},
         {},
         {},
         u"u1",
         u"Shop",
         u"u2",
         u"u2",
         {u"u1"},
         {u"Shop"}},
        {"store URL equal to the server's",
         {{u"Quillora Server Name", u"Shop"},
          {u"Quillora Server URL", u"u1"},
          {u"Active Store URL", u"u1"}},
         {},
         {},
         u"u1",
         u"Shop",
         u"u1",
         u"Shop",
         {u"u1"},
         {u"Shop"}},
        {"URLs without names",
         {},
         {u"a", u"b"},
         {},
         kSignInText,
         u"QuilloraStore",
         kSignInText,
         u"QuilloraStore",
         {u"a", u"b", kSignInText},
         {u"a", u"b", u"QuilloraStore"}},
        {"server URL listed under another name",
         {},
         {u"a", kSignInText},
         {u"A", u"Old"},
         kSignInText,
         u"QuilloraStore",
         kSignInText,
         u"QuilloraStore",
         {u"a", kSignInText},
         {u"A", u"QuilloraStore"}},
        {"server name listed",
         {},
         {u"a"},
         {u"QuilloraStore"},
         kSignInText,
         u"QuilloraStore",
         kSignInText,
         u"QuilloraStore",
         {u"a"},
         {u"QuilloraStore"}},
        {"fewer names than URLs",
         {},
         {u"a", u"b", kSignInText},
         {u"A"},
         kSignInText,
         u"QuilloraStore",
         kSignInText,
         u"QuilloraStore",
         {u"a", u"b", kSignInText},
         {u"A", u"b", u"QuilloraStore"}},
    };
    int lRound = 0;
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.m_pLabel);
        // Every case gets a table of its own (prefs0, prefs1 and so on), so nothing that Open
        // writes back in one round can be found by the next.
        const std::string name = "prefs" + std::to_string(lRound++);
        CreatePreferencesTable(Base(name));
        {
            // The inner block ends the seeding store's life before the preferences open the same
            // table.
            KrdPreferences store;
            ASSERT_TRUE(store.Open(Base(name)));
            for (const auto& [key, value] : test.m_Stored) {
                ASSERT_TRUE(store.SetString(key, value));
            }
            // URLs and names are two lists matched by position. A missing name is filled with its
            // URL: a, b, sign-in with the one name A becomes A, b, QuilloraStore. The server is
            // then looked for: if its name is listed, nothing changes, even when its URL is not
            // there; if only its URL is listed, the name beside it is replaced; if neither is,
            // both are added at the end.
            ASSERT_TRUE(store.SetAllValues(BookstoreURLKey, test.m_StoredURLs));
            ASSERT_TRUE(store.SetAllValues(BookstoreNameKey, test.m_StoredNames));
        }
        // Has to come before Open, which asks the library for the path of the table.
        m_Library.SetKindPath(KrdLibraryKind::kPreferencesTable, Base(name));
        KrdUserPreferences prefs;
        ASSERT_TRUE(prefs.Open(&m_Library, 1));
        EXPECT_EQ(prefs.GetQuilloraServerURL(), test.m_ServerURL);
        EXPECT_EQ(prefs.GetQuilloraServerName(), test.m_ServerName);
        EXPECT_EQ(prefs.GetActiveStoreURL(), test.m_StoreURL);
        EXPECT_EQ(prefs.GetActiveStoreName(), test.m_StoreName);
        Strings urls;
        Strings names;
        prefs.GetBookstoreURLs(urls);
        prefs.GetBookstoreNames(names);
        EXPECT_EQ(urls, test.m_URLs);
        EXPECT_EQ(names, test.m_Names);
        // Everything was written back.
        KrdPreferences* pStore = prefs.GetPreferences();
        wstring value;
        EXPECT_TRUE(pStore->GetString(QuilloraServerURLKey, value));
        EXPECT_EQ(value, test.m_ServerURL);
        EXPECT_TRUE(pStore->GetString(ActiveStoreNameKey, value));
        EXPECT_EQ(value, test.m_StoreName);
        // Both vectors still hold the getters' results, so the comparisons below also need
        // GetAllValues to replace the content and not add to it.
        EXPECT_TRUE(pStore->GetAllValues(BookstoreURLKey, urls));
        EXPECT_TRUE(pStore->GetAllValues(BookstoreNameKey, names));
        EXPECT_EQ(urls, test.m_URLs);
        EXPECT_EQ(names, test.m_Names);
    }
}

TEST_F(UserPreferencesTest, BookstoreListsAreReplacedWhole) {
    KrdUserPreferences prefs;
    ASSERT_TRUE(prefs.Open(&m_Library, 1));
    const Strings urls{u"x", u"y", u"z"};
    ASSERT_TRUE(prefs.SetBookstoreURLs(&urls));
    EXPECT_EQ(AllValues(BookstoreURLKey), urls);
    // A shorter list has to drop the surplus records: after x, y, z only the single new entry may
    // remain.
    const Strings one{u"only"};
    ASSERT_TRUE(prefs.SetBookstoreURLs(&one));
    EXPECT_EQ(AllValues(BookstoreURLKey), one);
    // Called without a list, the setter leaves the names that Open settled on for an empty table,
    // here the default store alone.
    ASSERT_TRUE(prefs.SetBookstoreNames());
    EXPECT_EQ(AllValues(BookstoreNameKey), Strings{u"QuilloraStore"});
}

// A second open of an unchanged library writes nothing.
TEST_F(UserPreferencesTest, ReopeningAnUnchangedLibraryWritesNothing) {
    {
        KrdUserPreferences first;
        ASSERT_TRUE(first.Open(&m_Library, 1));
    }
    // Taken after the first open, because that one does write: it stores the defaults into the
    // empty table. Only the second open has to leave the files as they are.
    const auto before = TableFiles(TempPath("preferences"));
    {
        KrdUserPreferences second;
        ASSERT_TRUE(second.Open(&m_Library, 1));
    }
    EXPECT_EQ(TableFiles(TempPath("preferences")), before);
}

// Defaults from the product's settings file, the annotation file, the server file and the
// registry.
TEST_F(UserPreferencesTest, DefaultsFromTheProductSettings) {
    // The lines of the disk's settings file, then what they have to lead to: whether online
    // features are on, the search type and the librarian.
    struct Case {
        const char* m_pLines;
        bool m_bOnline;
        std::int32_t m_lSrchType;
        const char16_t* m_pLibrarian;
    };
    // Only the exact lower-case "no" turns the online features off; "No", "NO" and an address
    // leave them on. The search type is read as far as it is a number: "-4x" gives -4, " 12" gives
    // 12, "abc" gives 0, and a missing key gives 3. An empty librarian counts as a missing one.
    const Case kCases[] = {
        {"", true, 3, u"Pagemite"},
        {"[Features]\nOnlineSite=no\n[UserOptions]\nHypersearchType=-4x\n", false, -4, u"Pagemite"},
        {"[Features]\nOnlineSite=No\n[UserOptions]\nHypersearchType=abc\n[2DLibrary]\n"
         "Librarian=Owl\n",
         true, 0, u"Owl"},
        {"[Features]\nOnlineSite=NO\n[UserOptions]\nHypersearchType= 12\n", true, 12, u"Pagemite"},
        {"[Features]\nOnlineSite=http://books.example/\n[2DLibrary]\nLibrarian=\n", true, 3,
         u"Pagemite"},
    };
    int lDisk = 0;
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.m_pLines);
        // The resets come before the new disk is mounted, so that this round's file is read and
        // not what an earlier round had found.
        ResetSettingsForTest();
        ResetLocationsForTest();
        InstallProgram(krd::testing::kAlphaProgramIni);
        MountDisk('D', "disk" + std::to_string(lDisk++), DiskIni(test.m_pLines));
        KrdUserPreferences prefs;
        ASSERT_TRUE(prefs.Open(&m_Library, 1));
        EXPECT_EQ(prefs.GetAutomaticUpdate(), test.m_bOnline);
        EXPECT_EQ(prefs.GetProgUpdateAutoCheck(), test.m_bOnline);
        // The default connection follows the online switch: 0 when it is on, 3 when it is off.
        EXPECT_EQ(prefs.GetConnectionType(), test.m_bOnline ? 0 : 3);
        EXPECT_EQ(prefs.GetHypersearchSrchType(), test.m_lSrchType);
        EXPECT_EQ(prefs.GetLibrarian(), test.m_pLibrarian);
        // Stored values win over the settings file, except where online features are off.
        ASSERT_TRUE(prefs.SetAutomaticUpdate(true));
        ASSERT_TRUE(prefs.SetConnectionType(1));
        // The setter succeeded, yet with online features off the getter still answers false. The
        // connection type has no such guard, and the stored 1 is returned in either case.
        EXPECT_EQ(prefs.GetAutomaticUpdate(), test.m_bOnline);
        EXPECT_EQ(prefs.GetConnectionType(), 1);
        ASSERT_TRUE(prefs.SetProgUpdateAutoCheck(true));
        // A second object shows that the stored true is overruled at loading as well when the
        // settings file says "no".
        KrdUserPreferences again;
        ASSERT_TRUE(again.Open(&m_Library, 1));
        EXPECT_EQ(again.GetProgUpdateAutoCheck(), test.m_bOnline);
        // All rounds share one table, so the three records set above are removed again; otherwise
        // the next round would read them in place of its defaults.
        Store().SetAllValues(ConnectionTypeKey, {});
        Store().SetAllValues(AutomaticUpdateKey, {});
        Store().SetAllValues(ProgUpdateAutoCheckKey, {});
    }
}

TEST_F(UserPreferencesTest, ServiceRootsAreSettings) {
    MountDisk('D', "disk",
              DiskIni("[Services]\nScriptServerURL=https://shop.example.net\n"
                      "UpdateServerHost=up.example.net\n"));
    KrdUserPreferences prefs;
    ASSERT_TRUE(prefs.Open(&m_Library, 1));
    EXPECT_EQ(prefs.GetQuilloraServerURL().rfind(u"https://shop.example.net/scripts/", 0), 0u);
    EXPECT_EQ(prefs.GetDeliverBookCGI().rfind(u"https://shop.example.net/scripts/", 0), 0u);
    EXPECT_EQ(prefs.GetEngineStatusCGI().rfind(u"up.example.net/scripts/", 0), 0u);
    EXPECT_EQ(prefs.GetDnloadEngUpdateCGI().rfind(u"up.example.net/scripts/", 0), 0u);
}

TEST_F(UserPreferencesTest, PrintingAppZeroNeedsTheAddIn) {
    // Zero is only honoured while the registry names the add-in's path; without it the getter
    // answers 1.
    ASSERT_TRUE(Store().SetShort(PrintingAppKey, 0));
    {
        KrdUserPreferences prefs;
        ASSERT_TRUE(prefs.Open(&m_Library, 1));
        EXPECT_EQ(prefs.GetPrintingApp(), 1);
    }
    // Starts at a value that is neither 0 nor 1, so a read that filled in nothing would show. The
    // record has to remain 0: the fallback is for the getter alone, and the user's choice takes
    // effect once the add-in is there.
    std::int16_t sStored = 9;
    EXPECT_TRUE(Store().GetShort(PrintingAppKey, sStored));
    EXPECT_EQ(sStored, 0);
    SetRegistryText(plat::registry::Root::LocalMachine,
                    "SOFTWARE\\Microsoft\\Office\\8.0\\Word\\HTML", "WLL-Path", "C:\\wll");
    KrdUserPreferences prefs;
    ASSERT_TRUE(prefs.Open(&m_Library, 1));
    EXPECT_EQ(prefs.GetPrintingApp(), 0);
}

TEST_F(UserPreferencesTest, AnnotationAndServerDefaults) {
    // The annotation file is found through this entry: "leaf" is the folder below the program's
    // own in which Annotation.ini is written next.
    WriteIni(DriveC("Program Files/Quillora/Engine.ini"), "[graphics]\nLeafviewPath=leaf\n");
    WriteIni(DriveC("Program Files/Quillora/leaf/Annotation.ini"),
             "[English]\ndefault=My Notes\nIconToolTip=A note\n[French]\ndefault=Mes notes\n"
             "[Default]\nStyle=color:red\n");
    WriteIni(DriveC("server.ini"), "[ServerInformation]\nUsername=reader\nPassword=s3cret\n");
    {
        KrdUserPreferences prefs;
        ASSERT_TRUE(prefs.Open(&m_Library, 1));
        EXPECT_EQ(prefs.GetAnnotationMyTitle(), u"My Notes");
        EXPECT_EQ(prefs.GetAnnotationIconToolTip(), u"A note");
        EXPECT_EQ(prefs.GetAnnotationStyle(), u"color:red");
        EXPECT_EQ(prefs.GetSiteUserName(), u"reader");
        EXPECT_EQ(prefs.GetSitePassword(), u"s3cret");
    }
    // The language picks the section of the annotation file. It is changed after the first object
    // is gone and takes effect at the next Open.
    SetRegistryText(plat::registry::Root::LocalMachine, kAlphaProductKey, "Language", "French");
    ASSERT_TRUE(Store().SetString(AnnotationStyleKey, u"mine"));
    ASSERT_TRUE(Store().SetString(SitePasswordKey, u"stored"));
    KrdUserPreferences prefs;
    ASSERT_TRUE(prefs.Open(&m_Library, 1));
    EXPECT_EQ(prefs.GetAnnotationMyTitle(), u"Mes notes");
    // The French section has no tool tip, and the English one does not stand in for it: the text
    // is empty. The style comes from a section of its own, so the language would not alter it, but
    // here the stored record wins.
    EXPECT_EQ(prefs.GetAnnotationIconToolTip(), u"");
    EXPECT_EQ(prefs.GetAnnotationStyle(), u"mine");
    EXPECT_EQ(prefs.GetSitePassword(), u"stored");
}

TEST_F(UserPreferencesTest, SearchLanguagesOneToSeven) {
    KrdUserPreferences prefs;
    ASSERT_TRUE(prefs.Open(&m_Library, 1));
    // Numbers just outside the range on both sides, and a negative one: the setter refuses them
    // and the getter answers false.
    for (std::int32_t lLanguage : {0, 8, -1}) {
        EXPECT_FALSE(prefs.SetSearchLanguage(lLanguage, true));
        EXPECT_FALSE(prefs.GetSearchLanguage(lLanguage));
    }
    // In the order of the language numbers, which start at 1: number 1 is Dutch at index 0, number
    // 7 is Spanish at index 6.
    const wstring* const kKeys[] = {&SearchDutchKey,  &SearchEnglishKey, &SearchFrenchKey,
                                    &SearchGermanKey, &SearchItalianKey, &SearchPortugueseKey,
                                    &SearchSpanishKey};
    for (std::int32_t lLanguage = 1; lLanguage <= 7; ++lLanguage) {
        SCOPED_TRACE(lLanguage);
        EXPECT_FALSE(prefs.GetSearchLanguage(lLanguage));
        EXPECT_TRUE(prefs.SetSearchLanguage(lLanguage, true));
        EXPECT_TRUE(prefs.GetSearchLanguage(lLanguage));
        bool bStored = false;
        EXPECT_TRUE(Store().GetBool(*kKeys[lLanguage - 1], bStored));
        EXPECT_TRUE(bStored);
    }
    // A length of -1 means that the key has no record, so the refused number 0 left nothing
    // behind.
    EXPECT_EQ(Store().GetValueLength(u"Search0"), -1);
    // The setter answers what the store answers.
    KrdUserPreferences unopened;
    // Without a store the setter answers false, but the object still takes the value over, as the
    // getter shows next.
    EXPECT_FALSE(unopened.SetSearchLanguage(2, true));
    EXPECT_TRUE(unopened.GetSearchLanguage(2));
}

TEST_F(UserPreferencesTest, BinderTemplatesAndFixedTags) {
    // The templates are static and need no open preferences. They are compared to the last
    // character, since the line breaks and the tags between asterisks are part of the text.
    EXPECT_EQ(KrdUserPreferences::GetItemHeadingTemplate(),
              u"<H1>**QL_NAME_OF_ITEM**</H1><FONT SIZE=5>(**QL_NAME_OF_BOOK**)</FONT><BR><BR>\r\n");
    // The rule is 38 dashes. It stands before the heading with its own break, and the two breaks
    // that end the plain heading are left out.
    EXPECT_EQ(KrdUserPreferences::GetRuledItemHeadingTemplate(),
              wstring(38, u'-') +
                  u"<BR><H1>**QL_NAME_OF_ITEM**</H1><FONT SIZE=5>(**QL_NAME_OF_BOOK**)</FONT>\r\n");
    EXPECT_EQ(KrdUserPreferences::GetPageBreakTemplate(), u"**PageBreak**\r\n");
    EXPECT_EQ(KrdUserPreferences::GetContentsPageTemplate(),
              u"<CENTER><B><FONT SIZE=6>Table Of Contents</B></FONT></CENTER>\r\n<BR><BR>\r\n"
              u"<P ALIGN=\"RIGHT\">Page</P>\r\n**TOC**\r\n**PageBreak**\r\n");
    EXPECT_EQ(KrdUserPreferences::GetTitlePageTemplate(),
              u"<BR><BR><BR><BR>\r\n"
              u"<B><FONT SIZE=7><P ALIGN=\"CENTER\">**BinderTitle**</P></B></FONT>\r\n"
              u"<FONT SIZE=5><P ALIGN=\"CENTER\">**Description**</P></FONT>\r\n"
              u"<BR><BR><BR><BR><BR><BR><BR><BR><BR><BR><BR><BR>\r\n"
              u"<FONT SIZE=4><P ALIGN=\"CENTER\">**Author**</P>\r\n"
              u"<P ALIGN=\"CENTER\">**Date**</P></FONT>\r\n**PageBreak**\r\n");
    const wstring appendix = KrdUserPreferences::GetAppendixPageTemplate();
    EXPECT_EQ(appendix,
              u"<BR><BR><BR><BR>\r\n"
              u"<B><FONT SIZE=7><P ALIGN=\"CENTER\">**BinderTitle**</P></B></FONT>\r\n"
              u"<FONT SIZE=5><P ALIGN=\"CENTER\">**AppendixA**</P></FONT>\r\n"
              u"<BR><P ALIGN=\"CENTER\">**OfflineURLs**</P><BR><BR><BR><BR><BR>");
    KrdUserPreferences prefs;
    ASSERT_TRUE(prefs.Open(&m_Library, 1));
    EXPECT_EQ(prefs.GetBuiltInContentsEntry(),
              u"<BR>**QL_NUMBER_OF_ARTICLE**. **QL_NAME_OF_ITEM**.<BR>");
    EXPECT_EQ(prefs.GetAppendixATag(), u"**AppendixA**");
    EXPECT_EQ(prefs.GetAppendixBTag(), u"**AppendixB**");
    EXPECT_EQ(prefs.GetOfflineURLsTag(), u"**OfflineURLs**");
    EXPECT_EQ(prefs.GetOnlineURLsTag(), u"**OnlineURLs**");
    std::vector<wstring> names;
    // The tags are fixed texts and not settings: after Open, no record name in the table may
    // contain the word.
    ASSERT_TRUE(Store().GetAllNames(names));
    for (const wstring& name : names) {
        EXPECT_EQ(name.find(u"Appendix"), wstring::npos);
    }
}

// The network edition's shared store: opened for a named user, not for the administrator.
TEST_F(UserPreferencesTest, SharedStoreOfTheNetworkEdition) {
    CreatePreferencesTable(Base("shared"));
    m_Library.SetKindPath(KrdLibraryKind::kSharedPreferencesTable, Base("shared"));
    const std::uint8_t kBooks[] = {1, 0, 0, 0, 7, 0, 0, 0};
    {
        KrdUserPreferences prefs;
        ASSERT_TRUE(prefs.Open(&m_Library, 1));
        // Starts as true, so that the false below must have been written by the call. The store
        // handed out is the preferences' own here, which the caller must not close.
        bool bMustClose = true;
        EXPECT_EQ(prefs.GetSharedPreferences(bMustClose), prefs.GetPreferences());
        EXPECT_FALSE(bMustClose);
    }
    WriteIni(DriveC("Program Files/Quillora/product.ini"),
             std::string(krd::testing::kAlphaProgramIni) + "NE2000=99\n");
    // The program's file has just been given a further line, and the settings have to be read anew
    // for it to count.
    ResetSettingsForTest();
    struct Case {
        const char16_t* m_pUser;
        bool m_bShared;
    };
    // Nobody logged in and the administrator, in any letter case, get the preferences' own store;
    // only "ann" gets the shared one.
    for (const Case& test :
         {Case{u"", false}, Case{u"ADMIN", false}, Case{u"admin", false}, Case{u"ann", true}}) {
        SCOPED_TRACE(NarrowText(test.m_pUser));
        m_Library.SetNetworkUser(test.m_pUser, u"");
        KrdUserPreferences prefs;
        ASSERT_TRUE(prefs.Open(&m_Library, 1));
        bool bMustClose = false;
        KrdPreferences* pStore = prefs.GetSharedPreferences(bMustClose);
        ASSERT_NE(pStore, nullptr);
        EXPECT_EQ(bMustClose, test.m_bShared);
        EXPECT_EQ(pStore == prefs.GetPreferences(), !test.m_bShared);
        // The flag tells the caller whether a store was opened for it. The calls below work after
        // the closing, so they do not depend on the store obtained here.
        if (bMustClose) {
            EXPECT_EQ(pStore->GetPath(), Base("shared"));
            prefs.CloseSharedPreferences();
        }
        std::unique_ptr<std::uint8_t[]> pBuffer;
        // Starts at a value that can be neither result: -1 for a missing record or 8 for the
        // stored bytes.
        std::int32_t lLength = 5;
        EXPECT_FALSE(prefs.GetHyperSearchBooks(pBuffer, lLength));
        EXPECT_EQ(lLength, -1);
        ASSERT_TRUE(prefs.SetHyperSearchBooks(kBooks, sizeof(kBooks)));
        ASSERT_TRUE(prefs.GetHyperSearchBooks(pBuffer, lLength));
        ASSERT_EQ(lLength, 8);
        EXPECT_EQ(std::vector<std::uint8_t>(pBuffer.get(), pBuffer.get() + 8),
                  std::vector<std::uint8_t>(kBooks, kBooks + 8));
        // The record has to land in exactly one of the two tables: for "ann" the own table answers
        // -1 and the shared one 8, for the others it is the reverse.
        EXPECT_EQ(Store().GetValueLength(HyperSearchBooksKey), test.m_bShared ? -1 : 8);
        Store().SetAllValues(HyperSearchBooksKey, {});
        KrdPreferences shared;
        ASSERT_TRUE(shared.Open(Base("shared")));
        EXPECT_EQ(shared.GetValueLength(HyperSearchBooksKey), test.m_bShared ? 8 : -1);
        // Both tables are cleared of the record, because the next round starts by expecting that
        // there is none.
        shared.SetAllValues(HyperSearchBooksKey, {});
    }
    // A shared table that is missing gives no store.
    m_Library.SetKindPath(KrdLibraryKind::kSharedPreferencesTable, Base("missing"));
    m_Library.SetNetworkUser(u"ann", u"");
    KrdUserPreferences prefs;
    ASSERT_TRUE(prefs.Open(&m_Library, 1));
    bool bMustClose = true;
    EXPECT_EQ(prefs.GetSharedPreferences(bMustClose), nullptr);
    EXPECT_FALSE(bMustClose);
    // With the shared table missing, the setter fails and does not fall back to the preferences'
    // own table.
    EXPECT_FALSE(prefs.SetHyperSearchBooks(kBooks, sizeof(kBooks)));
    // A semaphore that fails while the shared table opens is no missing table: it passes.
    m_Library.SetKindPath(KrdLibraryKind::kSharedPreferencesTable, Base("shared"));
    // Made only after the preferences are open, since their own table could not be opened while it
    // lives. The path leads to an existing table again, so the semaphore is the one thing left to
    // fail.
    const UnusableTableSemaphore unusable;
    std::int32_t lCode = 0;
    try {
        prefs.GetSharedPreferences(bMustClose);
    } catch (const KruException& error) {
        lCode = error.GetCode();
    }
    EXPECT_EQ(lCode, KruExceptionCode::kSemaphoreFailed);
    EXPECT_FALSE(bMustClose);
}

// ---- publisher preferences ---------------------------------------------------------------

TEST_F(UserPreferencesTest, PublisherTemplatesLoadFromTheirTable) {
    // A failed load leaves the templates empty and does not throw, whether the library is null or
    // has no such table.
    KrdPublisherPreferences none;
    EXPECT_FALSE(none.Load(nullptr));
    EXPECT_FALSE(none.Load(&m_Library));  // no "PublisherPrefs" table
    EXPECT_EQ(none.GetUpdateReportItem(), u"");

    CreatePreferencesTable(Base("PublisherPrefs"));
    {
        KrdPreferences store;
        ASSERT_TRUE(store.Open(Base("PublisherPrefs")));
        ASSERT_TRUE(store.SetString(u"UpdateReportItem", u"<LI>**item**"));
    }
    m_Library.SetKindPath(KrdLibraryKind::kPublisherPrefsTable, Base("PublisherPrefs"));
    // One record is enough for a successful load; the two templates that have no record are empty.
    KrdPublisherPreferences only;
    ASSERT_TRUE(only.Load(&m_Library));
    EXPECT_EQ(only.GetUpdateReport(), u"");
    EXPECT_EQ(only.GetUpdateReportTitle(), u"");
    EXPECT_EQ(only.GetUpdateReportItem(), u"<LI>**item**");

    {
        KrdPreferences store;
        ASSERT_TRUE(store.Open(Base("PublisherPrefs")));
        // Written in upper and lower case on purpose: the load below still finds both, so record
        // names match whatever their letter case.
        ASSERT_TRUE(store.SetString(u"UPDATEREPORT", u"report"));
        ASSERT_TRUE(store.SetString(u"updatereporttitle", u"title"));
    }
    KrdPublisherPreferences all;
    ASSERT_TRUE(all.Load(&m_Library));
    EXPECT_EQ(all.GetUpdateReport(), u"report");
    EXPECT_EQ(all.GetUpdateReportTitle(), u"title");
    // The copy carries the loaded texts and has a store object of its own, already open on the
    // table, as the read below shows.
    KrdPublisherPreferences copy(all);
    EXPECT_EQ(copy.GetUpdateReport(), u"report");
    ASSERT_NE(copy.GetPreferences(), nullptr);
    EXPECT_NE(copy.GetPreferences(), all.GetPreferences());
    wstring value;
    EXPECT_TRUE(copy.GetPreferences()->GetString(UpdateReportItemKey, value));
    EXPECT_EQ(value, u"<LI>**item**");
}

}  // namespace
