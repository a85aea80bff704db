// The full-text control: language availability under the kit folder, the process-wide
// missing-language notes, sessions per language, collections opened and created through the
// full-text kit (real Xapian databases in temporary folders), document keys and the
// style-zone patch.
#include "search/KrdQryControlVerity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdFactory.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruText.h"
#include "foundation/files/FilesTestSupport.h"
#include "library/KrdBookDO.h"
#include "library/KrdBriefCase.h"
#include "library/KrdQLBook.h"
#include "platform/fulltext/FullTextTestSupport.h"
#include "search/KrdCollectionList.h"
#include "search/KrdQryHandlerMedia.h"
#include "search/KrdSearchLanguage.h"
#include "storage/KrdCompiler.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using quillora::testing::Delve;
using quillora::testing::DelveDocumentCount;
using quillora::testing::DelveTerms;
using quillora::testing::FileTest;
using quillora::testing::MakeReadOnly;
using quillora::testing::MapGateway;
using quillora::testing::ReadFileBytes;
using quillora::testing::RecordingSink;
using quillora::testing::WinPath;
using quillora::testing::WriteFileBytes;

// A book with a library record of an ID (0: no record) whose collection folder is given, and
// whose template folder (for the styles of new collections) may be.
class CollectionBook : public KrdQLBook {
public:
    CollectionBook(std::uint32_t in_lID, wstring in_Folder, wstring in_TemplateFolder = u"")
        : m_Folder(std::move(in_Folder)), m_TemplateFolder(std::move(in_TemplateFolder)) {
        if (in_lID != 0) {
            m_Record.SetID(KrdBookID(in_lID));
        }
        m_bHasRecord = in_lID != 0;
    }
    void SetIsbn(const wstring& in_Isbn) { m_Record.SetISBN(in_Isbn); }
    KrdBookDO* GetBookDO() override { return m_bHasRecord ? &m_Record : nullptr; }
    KrdDOID* GetBookID() override { return m_bHasRecord ? m_Record.GetBookID() : nullptr; }
    bool GetKindPath(wstring& io_Path, int in_lKind, int, bool) override {
        if (in_lKind == KrdLibraryKind::kQueryTypeTable) {
            io_Path = m_Folder;
            return true;
        }
        if (in_lKind == KrdLibraryKind::kTemplateFolder && !m_TemplateFolder.empty()) {
            io_Path = m_TemplateFolder;
            return true;
        }
        return false;
    }

private:
    KrdBookDO m_Record;
    bool m_bHasRecord = false;
    wstring m_Folder;
    wstring m_TemplateFolder;
};

class QryControlTest : public FileTest {
protected:
    void SetUp() override { KrdQryControlVerity::ResetForTest(); }
    void TearDown() override { KrdQryControlVerity::ResetForTest(); }

    // Takes the notes: the language list and the book list.
    static std::pair<std::string, std::string> TakeNotes() {
        wstring languages;
        wstring books;
        KrdQryControlVerity::CollectMissingLanguages(languages, 0, books, true);
        return {NarrowText(languages), NarrowText(books)};
    }
};

TEST_F(QryControlTest, TheFactoryMakesThisControl) {
    std::unique_ptr<KrdQryControl> pControl = KrdFactory().CreateQryControl(1);
    EXPECT_NE(dynamic_cast<KrdQryControlVerity*>(pControl.get()), nullptr);
}

TEST_F(QryControlTest, LanguagesAreAvailableByTheirLocaleFoldersOnceAControlIsOpened) {
    // Before any control has a kit folder every language counts as available.
    KrdQryControlVerity unopened;
    EXPECT_TRUE(unopened.IsLanguageAvailable(KrdSearchLanguage::kFrench));
    EXPECT_TRUE(unopened.IsLanguageAvailable(40));

    const fs::path kit = TempPath("QryConfig") / "Verity";
    fs::create_directories(kit / "english");
    fs::create_directories(kit / "portug");
    WriteFileBytes(kit / "german", "a file, not a locale folder");
    KrdQryControlVerity control;
    KrdCompiler compiler;
    ASSERT_TRUE(control.Open(WinPath(TempPath("QryConfig")), u"U:\\qlqry", &compiler));
    EXPECT_EQ(control.GetKitFolder(), WinPath(kit));
    EXPECT_EQ(control.GetQueryFolder(), u"U:\\qlqry");
    EXPECT_EQ(control.GetCompiler(), &compiler);

    struct Case {
        std::int32_t m_lLanguage;
        bool m_bAvailable;
    };
    const Case cases[] = {
        {KrdSearchLanguage::kUndefined, true},   // looked up as english
        {KrdSearchLanguage::kEnglish, true},     //
        {KrdSearchLanguage::kPortuguese, true},  // its folder is "portug"
        {KrdSearchLanguage::kFrench, false},     //
        {KrdSearchLanguage::kGerman, false},     // a file of that name is no locale
        {-1, false},
        {KrdSearchLanguage::kCount, false},
    };
    // The opened control set the table up for the process: the unopened one answers alike.
    for (KrdQryControlVerity* pAsker : {&control, &unopened}) {
        for (const Case& c : cases) {
            EXPECT_EQ(pAsker->IsLanguageAvailable(c.m_lLanguage), c.m_bAvailable) << c.m_lLanguage;
        }
    }
    // A second opened control elsewhere does not move the table, and answers are kept.
    KrdQryControlVerity other;
    ASSERT_TRUE(other.Open(WinPath(TempPath("Other")), u"", nullptr));
    EXPECT_TRUE(other.IsLanguageAvailable(KrdSearchLanguage::kEnglish));
    fs::create_directories(kit / "french");
    EXPECT_FALSE(other.IsLanguageAvailable(KrdSearchLanguage::kFrench));
}

TEST_F(QryControlTest, MissingLanguagesAreNotedOncePerLanguageAndEveryBook) {
    fs::create_directories(TempPath("QryConfig") / "Verity" / "english");
    KrdQryControlVerity control;
    ASSERT_TRUE(control.Open(WinPath(TempPath("QryConfig")) + u"\\", u"", nullptr));
    EXPECT_EQ(control.GetKitFolder(), WinPath(TempPath("QryConfig") / "Verity"));

    EXPECT_TRUE(control.CheckBookLanguage(KrdSearchLanguage::kEnglish, u"Atlas"));
    EXPECT_FALSE(control.CheckBookLanguage(KrdSearchLanguage::kFrench, u"Herbes"));
    EXPECT_FALSE(control.CheckBookLanguage(KrdSearchLanguage::kFrench, u"Fleurs; tome 2"));
    EXPECT_FALSE(control.CheckBookLanguage(KrdSearchLanguage::kDutch, u"Bloemen"));
    // A book of a program too old for it is noted under "undefined", whatever its language.
    wstring languages = u"stale";
    wstring book = u"Future";
    EXPECT_TRUE(KrdQryControlVerity::CollectMissingLanguages(languages, 0, book, false).empty());
    // A number outside the languages is noted under an empty name.
    book = u"Odd";
    KrdQryControlVerity::CollectMissingLanguages(languages, 99, book, false);

    EXPECT_EQ(TakeNotes(),
              std::make_pair(std::string(",french,dutch,undefined,,"),
                             std::string(";french-Herbes;french-Fleurs, tome 2;dutch-Bloemen;"
                                         "undefined-Future;-Odd;")));
    // Taken notes start again.
    EXPECT_EQ(TakeNotes(), std::make_pair(std::string(","), std::string(";")));
    EXPECT_FALSE(control.CheckBookLanguage(KrdSearchLanguage::kFrench, u"Herbes"));
    EXPECT_EQ(TakeNotes(), std::make_pair(std::string(",french,"), std::string(";french-Herbes;")));
}

TEST_F(QryControlTest, NotesFromSeveralThreadsAreAllKept) {
    constexpr int kThreads = 4;
    constexpr int kNotes = 200;
    std::vector<std::thread> threads;
    for (int lThread = 0; lThread < kThreads; ++lThread) {
        threads.emplace_back([lThread] {
            KrdQryControlVerity control;  // made for one check, as the book record does
            for (int lNote = 0; lNote < kNotes; ++lNote) {
                wstring languages;
                wstring book =
                    WidenText("b" + std::to_string(lThread) + "." + std::to_string(lNote));
                KrdQryControlVerity::CollectMissingLanguages(languages, 1 + lThread, book, false);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const auto [languages, books] = TakeNotes();
    EXPECT_EQ(std::count(books.begin(), books.end(), ';'), kThreads * kNotes + 1);
    for (const char* pName : {",dutch,", ",english,", ",french,", ",german,"}) {
        EXPECT_NE(languages.find(pName), std::string::npos) << pName;
    }
    EXPECT_EQ(languages.size(), std::string(",dutch,english,french,german,").size());
}

// A control opened on a kit folder with the english locale, serving documents from a map.
class KitControlTest : public QryControlTest {
protected:
    void SetUp() override {
        QryControlTest::SetUp();
        fs::create_directories(TempPath("QryConfig") / "Verity" / "english");
        m_Control.SetIndexing(&m_Gateway, &m_Sink);
        ASSERT_TRUE(m_Control.Open(WinPath(TempPath("QryConfig")), u"", nullptr));
    }

    // A book whose collection folder is Books\<id>\query.
    std::unique_ptr<CollectionBook> Book(std::uint32_t in_lID) {
        return std::make_unique<CollectionBook>(
            in_lID, WinPath(TempPath("Books") / std::to_string(in_lID) / "query"),
            WinPath(TempPath("Template")));
    }
    fs::path FolderOf(std::uint32_t in_lID) {
        return TempPath("Books") / std::to_string(in_lID) / "query";
    }

    MapGateway m_Gateway;
    RecordingSink m_Sink;
    KrdQryControlVerity m_Control;
};

TEST_F(KitControlTest, CollectionsAreCreatedAndOpenedByTheirFolders) {
    // Book 1 has a collection, book 2 a folder without one, book 3 nothing.
    std::unique_ptr<CollectionBook> pMade = Book(1);
    plat::fulltext::Collection* pCollection = nullptr;
    ASSERT_TRUE(m_Control.GetBookCollection(pMade.get(), true, pCollection))
        << m_Control.GetLastFailure().Message();
    m_Control.CloseBookCollection(pMade.get());
    fs::create_directories(FolderOf(2));

    struct Case {
        std::uint32_t m_lBook;
        bool m_bCreate;
        bool m_bResult;
        plat::ErrorCode m_Failure;
    };
    const Case cases[] = {
        {1, true, false, plat::ErrorCode::Exists},     // create: the folder exists
        {2, true, false, plat::ErrorCode::Exists},     //
        {3, false, false, plat::ErrorCode::NotFound},  // open: the folder is missing
        {2, false, false, plat::ErrorCode::Corrupt},   // a folder that holds no collection
        {1, false, true, plat::ErrorCode::None},      {3, true, true, plat::ErrorCode::None},
        {0, false, false, plat::ErrorCode::NotFound},  // a book without a record
    };
    for (const Case& c : cases) {
        std::unique_ptr<CollectionBook> pBook = Book(c.m_lBook);
        m_Control.NoteFailure({});
        plat::fulltext::Collection* pFound = nullptr;
        EXPECT_EQ(m_Control.GetBookCollection(pBook.get(), c.m_bCreate, pFound), c.m_bResult)
            << c.m_lBook;
        EXPECT_EQ(pFound != nullptr, c.m_bResult);
        EXPECT_EQ(m_Control.GetLastFailure().Code(), c.m_Failure)
            << c.m_lBook << " " << m_Control.GetLastFailure().Message();
        m_Control.CloseBookCollection(pBook.get());
    }
    EXPECT_FALSE(fs::exists(FolderOf(0)));
    EXPECT_EQ(DelveDocumentCount(FolderOf(3)), 0);

    // OpenBookCollection answers whether the collection opened.
    std::unique_ptr<CollectionBook> pMissing = Book(4);
    EXPECT_FALSE(m_Control.OpenBookCollection(pMissing.get()));
    EXPECT_FALSE(m_Control.OpenBookCollection(nullptr));
    EXPECT_TRUE(m_Control.OpenBookCollection(pMade.get()));

    // Open: the same collection for any book object of that ID, until it is closed.
    std::unique_ptr<CollectionBook> pSameID = Book(1);
    plat::fulltext::Collection* pFirst = nullptr;
    plat::fulltext::Collection* pAgain = nullptr;
    ASSERT_TRUE(m_Control.GetBookCollection(pMade.get(), false, pFirst));
    ASSERT_TRUE(m_Control.GetBookCollection(pSameID.get(), false, pAgain));
    EXPECT_EQ(pFirst, pAgain);
    EXPECT_EQ(pFirst->Context(), pMade.get());
    EXPECT_EQ(m_Control.GetCollectionList()->CountOpen(KrdSearchLanguage::kDefault), 1u);
    EXPECT_TRUE(m_Control.CloseBookCollection(pSameID.get()));
    EXPECT_TRUE(m_Control.CloseBookCollection(pSameID.get()));
    EXPECT_TRUE(m_Control.CloseBookCollection(nullptr));
    EXPECT_EQ(m_Control.GetCollectionList()->CountOpen(KrdSearchLanguage::kDefault), 0u);

    // A control that was never opened has no collections.
    KrdQryControlVerity unopened;
    EXPECT_FALSE(unopened.OpenBookCollection(pMade.get()));
    EXPECT_FALSE(unopened.GetLastFailure().IsOk());
}

// A book's collection records the book's ISBN: one copied into another book's folder is
// refused as damaged, naming the folder and both books; the book it was made for, a book
// without an ISBN, and a collection that records none (made before the record) open.
TEST_F(KitControlTest, ACollectionOfAnotherBookIsRefusedAsDamaged) {
    const auto made = [&](std::uint32_t in_lID, const wstring& in_Isbn) {
        std::unique_ptr<CollectionBook> pBook = Book(in_lID);
        pBook->SetIsbn(in_Isbn);
        plat::fulltext::Collection* pCollection = nullptr;
        EXPECT_TRUE(m_Control.GetBookCollection(pBook.get(), true, pCollection))
            << m_Control.GetLastFailure().Message();
        m_Control.CloseBookCollection(pBook.get());
    };
    made(1, u"0-11-111111-1");
    made(2, u"");
    for (const auto& [lFrom, lTo] : {std::pair{1, 3}, std::pair{2, 4}}) {
        fs::create_directories(FolderOf(lTo).parent_path());
        fs::copy(FolderOf(lFrom), FolderOf(lTo), fs::copy_options::recursive);
    }
    const struct {
        std::uint32_t m_lBook;
        const char16_t* m_pIsbn;
        plat::ErrorCode m_Failure;
    } cases[] = {
        {1, u"0-11-111111-1", plat::ErrorCode::None},
        {3, u"0-33-333333-3", plat::ErrorCode::Corrupt},  // book 1's collection
        {3, u"", plat::ErrorCode::None},                  // nothing to compare
        {4, u"0-44-444444-4", plat::ErrorCode::None},     // a collection of no recorded book
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_lBook);
        std::unique_ptr<CollectionBook> pBook = Book(c.m_lBook);
        pBook->SetIsbn(c.m_pIsbn);
        m_Control.NoteFailure({});
        plat::fulltext::Collection* pFound = nullptr;
        EXPECT_EQ(m_Control.GetBookCollection(pBook.get(), false, pFound),
                  c.m_Failure == plat::ErrorCode::None);
        const plat::Status failure = m_Control.GetLastFailure();
        EXPECT_EQ(failure.Code(), c.m_Failure) << failure.Message();
        if (c.m_Failure != plat::ErrorCode::None) {
            EXPECT_NE(failure.Message().find(FolderOf(3).string()), std::string::npos)
                << failure.Message();
            EXPECT_NE(failure.Message().find("0-11-111111-1"), std::string::npos);
            EXPECT_NE(failure.Message().find("0-33-333333-3"), std::string::npos);
            EXPECT_NE(failure.Message().find("damaged"), std::string::npos);
        }
        m_Control.CloseBookCollection(pBook.get());
    }
}

TEST_F(KitControlTest, NewCollectionsTakeTheZoneFileOfTheTemplateStyles) {
    const std::string styles = "$control: 1\r\nzones:\r\n{\r\n  allmedia\r\n  keyword\r\n}\r\n";
    fs::create_directories(TempPath("Template") / "VerityStyles");
    WriteFileBytes(TempPath("Template") / "VerityStyles" / "style.zon", styles);
    std::unique_ptr<CollectionBook> pBook = Book(5);
    plat::fulltext::Collection* pCollection = nullptr;
    ASSERT_TRUE(m_Control.GetBookCollection(pBook.get(), true, pCollection));
    EXPECT_EQ(ReadFileBytes(FolderOf(5) / "Style" / "Style.zon"), styles);
}

TEST_F(KitControlTest, The129thCollectionOfALanguageGetsANewSession) {
    plat::fulltext::Session* pFirst = nullptr;
    for (std::uint32_t lID = 1; lID <= 129; ++lID) {
        std::unique_ptr<CollectionBook> pBook = Book(lID);
        plat::fulltext::Collection* pCollection = nullptr;
        ASSERT_TRUE(m_Control.GetBookCollection(pBook.get(), true, pCollection)) << lID;
        m_Control.CloseBookCollection(pBook.get());
        if (lID == 1) {
            pFirst = m_Control.GetLanguageSession(KrdSearchLanguage::kDefault);
            ASSERT_NE(pFirst, nullptr);
        }
        if (lID == 128) {
            EXPECT_EQ(m_Control.GetUseCount(KrdSearchLanguage::kDefault), 128);
            EXPECT_TRUE(m_Control.GetRetiredSessions().empty());
        }
    }
    EXPECT_EQ(m_Control.GetUseCount(KrdSearchLanguage::kDefault), 129);
    plat::fulltext::Session* pSecond = m_Control.GetLanguageSession(KrdSearchLanguage::kDefault);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_NE(pSecond, pFirst);
    // The old session lives on, retired, until the control goes.
    ASSERT_EQ(m_Control.GetRetiredSessions().size(), 1u);
    EXPECT_EQ(m_Control.GetRetiredSessions()[0].get(), pFirst);
    EXPECT_EQ(pFirst->Language(), KrdSearchLanguage::kDefault);
    // Other languages keep their own counts.
    EXPECT_EQ(m_Control.GetUseCount(KrdSearchLanguage::kUndefined), 0);
}

TEST_F(KitControlTest, LanguagesOutsideTheTableGetNoSessionAndMissingLocalesFail) {
    struct Case {
        std::int32_t m_lLanguage;
        plat::ErrorCode m_Failure;
        const char* m_pLocale;
    };
    const Case cases[] = {
        {KrdSearchLanguage::kEnglish, plat::ErrorCode::None, "english"},
        {KrdSearchLanguage::kUndefined, plat::ErrorCode::None, "english"},
        {KrdSearchLanguage::kPortuguese, plat::ErrorCode::NotFound, "portug"},  // no folder
        {KrdSearchLanguage::kSlovak, plat::ErrorCode::NotFound, "slovak"},
        {-1, plat::ErrorCode::InvalidName, ""},
        {17, plat::ErrorCode::InvalidName, ""},
        {32767, plat::ErrorCode::InvalidName, ""},
    };
    for (const Case& c : cases) {
        m_Control.NoteFailure({});
        plat::fulltext::Session* pSession = m_Control.GetLanguageSession(c.m_lLanguage);
        EXPECT_EQ(pSession != nullptr, c.m_Failure == plat::ErrorCode::None) << c.m_lLanguage;
        EXPECT_EQ(m_Control.GetLastFailure().Code(), c.m_Failure) << c.m_lLanguage;
        if (c.m_Failure != plat::ErrorCode::None) {  // the message names what is at fault
            const std::string named = c.m_Failure == plat::ErrorCode::InvalidName
                                          ? std::to_string(c.m_lLanguage)
                                          : std::string(c.m_pLocale);
            EXPECT_NE(m_Control.GetLastFailure().Message().find(named), std::string::npos)
                << m_Control.GetLastFailure().Message();
        }
        EXPECT_EQ(KrdQryControlVerity::GetLocaleName(c.m_lLanguage), c.m_pLocale);
        EXPECT_EQ(m_Control.GetUseCount(c.m_lLanguage), 0);
    }
    // A language whose locale folder appears later gets its session then.
    fs::create_directories(TempPath("QryConfig") / "Verity" / "portug");
    ASSERT_NE(m_Control.GetLanguageSession(KrdSearchLanguage::kPortuguese), nullptr);
    EXPECT_EQ(m_Control.GetLanguageSession(KrdSearchLanguage::kPortuguese)->StemmerName(),
              "portuguese");
}

TEST_F(KitControlTest, DocumentsAddedReplacedAndRemovedByKeyKeepTheCollectionInStep) {
    std::unique_ptr<CollectionBook> pBook = Book(7);
    plat::fulltext::Collection* pCollection = nullptr;
    ASSERT_TRUE(m_Control.GetBookCollection(pBook.get(), true, pCollection));
    const std::string first = KrdQryControlVerity::MakeDocumentKey(pBook.get(), 12);
    const std::string second = KrdQryControlVerity::MakeDocumentKey(pBook.get(), 13);
    m_Gateway.m_Documents[first] = {"Rivers", "6",
                                    "<HTML><HEAD><keyword>XXXwaterXXX</keyword><ST>Rivers</ST>"
                                    "</HEAD><BODY>Long rivers flow.</BODY></HTML>"};
    m_Gateway.m_Documents[second] = {"Lakes", "6",
                                     "<HTML><HEAD><ST>Lakes</ST></HEAD><BODY>Deep lakes"
                                     "</BODY></HTML>"};
    ASSERT_TRUE(pCollection->Submit(std::vector<std::string>{first, second},
                                    plat::fulltext::SubmitKind::kIndex));
    ASSERT_TRUE(pCollection->Commit());
    const fs::path db = FolderOf(7);
    EXPECT_EQ(DelveDocumentCount(db), 2);
    EXPECT_EQ(m_Gateway.m_Contexts.front(), pBook.get());  // the gateway gets the book back
    std::vector<std::string> terms = DelveTerms(db, 1);
    for (const std::string& term : std::vector<std::string>{"Q" + first, "XKEYWORD:water",
                                                            "XST:rivers", "rivers", "Zriver"}) {
        EXPECT_NE(std::find(terms.begin(), terms.end(), term), terms.end()) << term;
    }

    m_Gateway.m_Documents[first].m_Text = "<BODY>Short streams</BODY>";
    ASSERT_TRUE(
        pCollection->Submit(std::vector<std::string>{first}, plat::fulltext::SubmitKind::kIndex));
    ASSERT_TRUE(
        pCollection->Submit(std::vector<std::string>{second}, plat::fulltext::SubmitKind::kDelete));
    ASSERT_TRUE(pCollection->Commit());
    EXPECT_EQ(DelveDocumentCount(db), 1);
    terms = DelveTerms(db, 1);
    EXPECT_NE(std::find(terms.begin(), terms.end(), "streams"), terms.end());
    EXPECT_EQ(std::find(terms.begin(), terms.end(), "rivers"), terms.end());
    EXPECT_EQ(Delve(db, {"-1", "-t", "lakes"}).size(), 1u);  // no posting left

    // One per-document status text for every submitted document.
    ASSERT_EQ(m_Sink.m_Texts.size(), 4u);
    for (const std::string& text : m_Sink.m_Texts) {
        EXPECT_TRUE(quillora::testing::HasDocumentStatusForm(text)) << text;
    }
}

TEST_F(QryControlTest, DocumentKeysNameTheItemAndTheBook) {
    // The key names the book by its ISBN, so it stays the same wherever the book stands among
    // the loaded books (its id), and a book compiled outside the library (id -1) keys alike.
    CollectionBook book(7, u"");
    book.SetIsbn(u"0-00-000002-7");
    CollectionBook samePlacedElsewhere(2, u"");
    samePlacedElsewhere.SetIsbn(u"0-00-000002-7");
    CollectionBook compiledOutside(0xFFFFFFFFu, u"");
    compiledOutside.SetIsbn(u"0-00-000002-7");
    CollectionBook noIsbn(7, u"");
    KrdBriefCase briefcase;
    CollectionBook noRecord(0, u"");
    EXPECT_EQ(KrdQryControlVerity::MakeDocumentKey(&book, 12), "00000000120-00-000002-7");
    EXPECT_EQ(KrdQryControlVerity::MakeDocumentKey(&samePlacedElsewhere, 12),
              "00000000120-00-000002-7");
    EXPECT_EQ(KrdQryControlVerity::MakeDocumentKey(&compiledOutside, 12),
              "00000000120-00-000002-7");
    EXPECT_EQ(KrdQryControlVerity::MakeDocumentKey(&book, 4294967295u), "42949672950-00-000002-7");
    EXPECT_EQ(KrdQryControlVerity::MakeDocumentKey(&noIsbn, 12), "0000000012");
    EXPECT_EQ(KrdQryControlVerity::MakeDocumentKey(&briefcase, 3), "0000000003BinderImports");
    EXPECT_EQ(KrdQryControlVerity::MakeDocumentKey(&noRecord, 3), "0000000003");

    struct Case {
        const char* m_pKey;
        std::uint32_t m_lID;
    };
    const Case cases[] = {
        {"00000000120-00-000002-7", 12},
        {"42949672950-00-000002-7", 4294967295u},
        {"0000000003BinderImports", 3},
        {"0000000003", 3},
        {"000000003", 0},    // too short
        {"00000000x37", 0},  // not ten digits
        {"42949672967", 0},  // above 32 bits
        {"", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KrdQryControlVerity::ParseDocumentKey(c.m_pKey), c.m_lID) << c.m_pKey;
    }
}

TEST_F(QryControlTest, HandlersRegisterAndUnregister) {
    KrdQryControlVerity control;
    KrdQryHandlerMedia first(nullptr);
    KrdQryHandlerMedia second(nullptr);
    EXPECT_EQ(control.RegisterHandler(&first), 1u);
    EXPECT_EQ(control.RegisterHandler(&second), 2u);
    EXPECT_EQ(control.RegisterHandler(&first), 3u);
    EXPECT_TRUE(control.IsHandlerRegistered(&first));
    control.UnregisterHandler(&first);  // every entry of it
    EXPECT_FALSE(control.IsHandlerRegistered(&first));
    EXPECT_TRUE(control.IsHandlerRegistered(&second));
    EXPECT_EQ(control.RegisterHandler(&first), 2u);
}

TEST_F(QryControlTest, ZoneValuesAreNormalisedOneWayForIndexAndQuery) {
    // References decoded, punctuation gone, accents kept as the full text keeps them: what a
    // book's marker holds is what a keyword search asks for, and an accent is a letter of its
    // own ("cafe" is not "café", in every criterion alike).
    wstring indexed = u"Caf\u00E9 &eacute;t&#233;, Paris!";
    wstring asked = u"Caf\u00E9 \u00E9t\u00E9 Paris";
    wstring unaccented = u"Cafe ete Paris";
    KrdQryControlVerity::NormaliseZoneValue(indexed);
    KrdQryControlVerity::NormaliseZoneValue(asked);
    KrdQryControlVerity::NormaliseZoneValue(unaccented);
    EXPECT_EQ(indexed, asked);
    EXPECT_NE(indexed, unaccented);

    // Markup references are characters too, never words of their names, and each reference
    // is decoded once.
    struct Case {
        const char16_t* m_pIndexed;  // as the book's HTML holds it
        const char16_t* m_pAsked;    // as a reader types it; null: nothing to compare
        const char* m_pNormalised;
    };
    const Case cases[] = {
        {u"AT&amp;T", u"AT&T", "ATT"},
        {u"AT&#38;T", u"AT&T", "ATT"},
        {u"&lt;Rock&gt; &quot;n&quot; Roll", u"<Rock> \"n\" Roll", "Rock n Roll"},
        {u"Caf&#233;&nbsp;noir", u"Caf\u00E9\u00A0noir", "Caf\xE9 noir"},
        {u"&amp;eacute;", nullptr, "eacute"},
    };
    for (const Case& c : cases) {
        wstring fromBook = c.m_pIndexed;
        KrdQryControlVerity::NormaliseZoneValue(fromBook);
        EXPECT_EQ(NarrowText(fromBook), c.m_pNormalised) << NarrowText(c.m_pIndexed);
        if (c.m_pAsked != nullptr) {
            wstring fromReader = c.m_pAsked;
            KrdQryControlVerity::NormaliseZoneValue(fromReader);
            EXPECT_EQ(NarrowText(fromReader), c.m_pNormalised) << NarrowText(c.m_pAsked);
        }
    }
}

TEST_F(KitControlTest, TheStyleZonePatchAddsTheHighlightLineOnceToANewCollection) {
    std::unique_ptr<CollectionBook> pBook = Book(9);
    plat::fulltext::Collection* pCollection = nullptr;
    ASSERT_TRUE(m_Control.GetBookCollection(pBook.get(), true, pCollection));
    m_Control.CloseBookCollection(pBook.get());
    const fs::path zones = FolderOf(9) / "Style" / "Style.zon";
    ASSERT_TRUE(m_Control.PatchStyleZones(pBook.get()));
    const std::string patched = ReadFileBytes(zones);
    EXPECT_EQ(patched, "$control: 1\r\nzones:\r\n{\r\n  allmedia\r\n\telement: high\r\n}\r\n");
    ASSERT_TRUE(m_Control.PatchStyleZones(pBook.get()));
    EXPECT_EQ(ReadFileBytes(zones), patched);

    // The collection now indexes the highlights of a page as a zone.
    ASSERT_TRUE(m_Control.GetBookCollection(pBook.get(), false, pCollection));
    const std::string key = KrdQryControlVerity::MakeDocumentKey(pBook.get(), 1);
    m_Gateway.m_Documents[key] = {"T", "6", "<BODY>plain <HIGH>marked</HIGH></BODY>"};
    ASSERT_TRUE(
        pCollection->Submit(std::vector<std::string>{key}, plat::fulltext::SubmitKind::kIndex));
    ASSERT_TRUE(pCollection->Commit());
    const std::vector<std::string> terms = DelveTerms(FolderOf(9), 1);
    EXPECT_NE(std::find(terms.begin(), terms.end(), "XHIGH:marked"), terms.end());
    EXPECT_EQ(std::find(terms.begin(), terms.end(), "XHIGH:plain"), terms.end());
}

TEST_F(QryControlTest, TheStyleZonePatchAddsTheHighlightLineOnceAndKeepsOtherFiles) {
    const fs::path folder = TempPath("query");
    const fs::path zones = folder / "Style" / "Style.zon";
    fs::create_directories(zones.parent_path());
    CollectionBook book(7, WinPath(folder));
    KrdQryControlVerity control;
    const std::string before = "$control: 1\r\nzones:\r\n{\r\n  allmedia\r\n\telement: p\r\n}\r\n";
    const std::string after =
        "$control: 1\r\nzones:\r\n{\r\n  allmedia\r\n\telement: high\r\n\telement: p\r\n}\r\n";

    EXPECT_FALSE(control.PatchStyleZones(&book));  // no file
    WriteFileBytes(zones, before);
    MakeReadOnly(zones);
    ASSERT_TRUE(control.PatchStyleZones(&book));
    EXPECT_EQ(ReadFileBytes(zones), after);
    // Patched already: left as it is.
    const auto time = fs::last_write_time(zones);
    EXPECT_TRUE(control.PatchStyleZones(&book));
    EXPECT_EQ(ReadFileBytes(zones), after);
    EXPECT_EQ(fs::last_write_time(zones), time);
    // Nothing else in the folder: the replacement left no temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(zones.parent_path()), fs::directory_iterator()),
              1);

    // A file without "allmedia" gets the line at its end, where the kit reads it all the same.
    const std::string foreign = "zones:\r\n{\r\n}\r\n";
    fs::permissions(zones, fs::perms::owner_write, fs::perm_options::add);
    WriteFileBytes(zones, foreign);
    EXPECT_TRUE(control.PatchStyleZones(&book));
    EXPECT_EQ(ReadFileBytes(zones), foreign + "\r\n\telement: high");
    EXPECT_TRUE(control.PatchStyleZones(&book));
    EXPECT_EQ(ReadFileBytes(zones), foreign + "\r\n\telement: high");

    EXPECT_FALSE(control.PatchStyleZones(nullptr));
    KrdQryControl& base = control;
    WriteFileBytes(zones, foreign);
    EXPECT_TRUE(base.PatchStyleZones(&book));  // the virtual reaches the full-text control
    EXPECT_EQ(ReadFileBytes(zones), foreign + "\r\n\telement: high");
}

}  // namespace
