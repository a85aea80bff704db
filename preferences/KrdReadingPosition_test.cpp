// The last reading position: what is saved for each kind of object, and what is rebuilt from
// the saved keys over the sample library's installed book.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "attributes/TemplateTestSupport.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdFactory.h"
#include "datamodel/KrdLibraryKind.h"
#include "library/KrdLibrary.h"
#include "library/KrdQLBook.h"
#include "pages/KrdAnnotationDO.h"
#include "pages/KrdMediaDBDO.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdReadingPlaces.h"
#include "pages/KrdUrlMediaDO.h"
#include "preferences/KrdReadingPlaceMaker.h"
#include "preferences/KrdUserPreferences.h"
#include "preferences/UserPreferencesTestSupport.h"
#include "storage/KrdTable.h"

namespace {

using quillora::testing::WinPath;
using Number = std::optional<std::int32_t>;  // empty: the key is absent

// A media object held by a book of the given ID.
template <class T>
class InBook : public T {
public:
    template <class... Args>
    explicit InBook(std::uint32_t in_lBookID, Args&&... in_Args)
        : T(std::forward<Args>(in_Args)...), m_BookID(in_lBookID) {}
    KrdDOID* GetBookID() override { return &m_BookID; }

private:
    KrdBookID m_BookID;
};

// A media object of a kind that has no reading position.
class OtherMedia : public KrdMediaDO {
public:
    std::unique_ptr<KrdDO> Clone() const override { return std::make_unique<OtherMedia>(*this); }
};

// The six keys as they are stored.
struct Position {
    Number m_lArticle, m_lBook, m_lMediaDB, m_lAnnotation;
    std::optional<wstring> m_Url, m_Title;
    bool operator==(const Position&) const = default;
};

const wstring* const kNumberKeys[] = {&ArticleIDKey, &BookIDKey, &LastMDBIDKey,
                                      &LastAnnotationIDKey};

Number Position::*const kNumbers[] = {&Position::m_lArticle, &Position::m_lBook,
                                      &Position::m_lMediaDB, &Position::m_lAnnotation};

void WritePosition(KrdPreferences& io_Store, const Position& in_Position) {
    for (std::size_t i = 0; i < std::size(kNumbers); ++i) {
        const Number& value = in_Position.*kNumbers[i];
        if (value) {
            ASSERT_TRUE(io_Store.SetLong(*kNumberKeys[i], *value));
        } else {
            ASSERT_TRUE(io_Store.SetAllValues(*kNumberKeys[i], {}));
        }
    }
    for (const auto& [pKey, text] : {std::pair{&LastURLKey, in_Position.m_Url},
                                     std::pair{&LastURLTitleKey, in_Position.m_Title}}) {
        if (text) {
            ASSERT_TRUE(io_Store.SetString(*pKey, *text));
        } else {
            ASSERT_TRUE(io_Store.SetAllValues(*pKey, {}));
        }
    }
}

Position ReadPosition(KrdPreferences& io_Store) {
    Position position;
    for (std::size_t i = 0; i < std::size(kNumbers); ++i) {
        std::int32_t lValue = 0;
        if (io_Store.GetLong(*kNumberKeys[i], lValue)) {
            position.*kNumbers[i] = lValue;
        }
    }
    wstring text;
    if (io_Store.GetString(LastURLKey, text)) {
        position.m_Url = text;
    }
    if (io_Store.GetString(LastURLTitleKey, text)) {
        position.m_Title = text;
    }
    return position;
}

std::unique_ptr<KrdQLMediaDO> Article(std::uint32_t in_lID) {
    return std::make_unique<KrdQLMediaDO>(nullptr, KrdLocalMOID(in_lID));
}

class SavePositionTest : public krd::testing::UserPreferencesFixture {};

// Each kind of object writes its fields and zeroes the others; an object without a position
// writes nothing.
TEST_F(SavePositionTest, EachKindWritesItsFields) {
    struct Case {
        const char* m_pLabel;
        std::function<std::unique_ptr<KrdMediaDO>()> m_Make;
        bool m_bSaved;
        Position m_Expected;  // when saved
    };
    const Case kCases[] = {
        {"article of book 3",
         [] { return std::make_unique<InBook<KrdQLMediaDO>>(3, nullptr, KrdLocalMOID(7)); },
         true,
         {7, 3, 0, 0, u"", u""}},
        {"article outside a book", [] { return Article(7); }, true, {7, 0, 0, 0, u"", u""}},
        {"article without an ID",
         [] { return std::make_unique<KrdQLMediaDO>(); },
         true,
         {0, 0, 0, 0, u"", u""}},
        {"media record 12 wrapping article 7",
         [] {
             auto pRecord = std::make_unique<InBook<KrdMediaDBDO>>(3, KrdDOID(12));
             pRecord->AttachMediaDO(*Article(7));
             return pRecord;
         },
         true,
         {7, 3, 12, 0, u"", u""}},
        {"media record without its article",
         [] { return std::make_unique<KrdMediaDBDO>(KrdDOID(12)); },
         true,
         {0, 0, 12, 0, u"", u""}},
        {"web address",
         [] {
             auto pUrl = std::make_unique<KrdUrlMediaDO>();
             pUrl->SetURL(u"http://example.com/page.htm");
             pUrl->SetName(u"A page");
             return pUrl;
         },
         true,
         {0, 0, 0, 0, u"http://example.com/page.htm", u"A page"}},
        {"web page with a local copy",
         [] {
             auto pUrl = std::make_unique<KrdUrlMediaDO>();
             pUrl->SetURL(u"http://example.com/page.htm");
             pUrl->SetLocalPath(u"C:\\Imports\\page.htm");
             return pUrl;
         },
         true,
         {0, 0, 0, 0, u"C:\\Imports\\page.htm", u""}},
        {"annotation 5 of book 3",
         [] { return std::make_unique<InBook<KrdAnnotationDO>>(3, nullptr, KrdDOID(5)); },
         true,
         {0, 3, 0, 5, u"", u""}},
        {"annotation without an ID", [] { return std::make_unique<KrdAnnotationDO>(); }, false, {}},
        {"another kind of medium", [] { return std::make_unique<OtherMedia>(); }, false, {}},
        {"no object", [] { return std::unique_ptr<KrdMediaDO>(); }, false, {}},
    };
    const Position kOld{99, 98, 97, 96, u"old", u"old title"};
    KrdUserPreferences prefs;
    ASSERT_TRUE(prefs.Open(&m_Library, 1));
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.m_pLabel);
        WritePosition(*prefs.GetPreferences(), kOld);
        std::unique_ptr<KrdMediaDO> pObject = test.m_Make();
        EXPECT_EQ(prefs.SaveReadingPosition(pObject.get()), test.m_bSaved);
        EXPECT_EQ(ReadPosition(*prefs.GetPreferences()), test.m_bSaved ? test.m_Expected : kOld);
    }
}

// Restoring over a copy of the sample library opened as the installer opens it, its books
// loaded: the installed book (ID 1) has the articles 1 and 2 ("Introduction") and, here, the
// annotation 3.
class RestorePositionTest : public quillora::testing::TemplateTest {
protected:
    void SetUp() override {
        TemplateTest::SetUp();
        RegisterReadingPlaceMaker();
        AddAnnotation(3, u"A note");
        ASSERT_TRUE(m_pLibrary->LoadBooks());
        m_pBook = m_pLibrary->GetBookOfID(1);
        ASSERT_NE(m_pBook, nullptr);
    }
    // The library goes before the thread's table state, which its tables use to the end.
    void TearDown() override {
        m_pLibrary.reset();
        krd::testing::EndThreadTables();
        TemplateTest::TearDown();
    }

    void AddAnnotation(std::uint32_t in_lID, const wstring& in_Name) {
        wstring path;
        ASSERT_TRUE(m_pLibrary->GetBookKindPath(path, KrdLibraryKind::kAnnotationTable,
                                                kInstalledBookIsbn, KrdPathLocation::kDataOnly,
                                                false));
        std::unique_ptr<KrdTable> pTable = KrdFactory().CreateTable(1);
        ASSERT_EQ(0, pTable->Open(path, 0, 0, 0, 1));
        ASSERT_EQ(0, pTable->AppendStart());
        ASSERT_EQ(0, pTable->Blank());
        ASSERT_EQ(0, pTable->AssignUInt32("ID", in_lID));
        ASSERT_EQ(0, pTable->AssignString("NAME", in_Name));
        ASSERT_EQ(0, pTable->Append());
        ASSERT_EQ(0, pTable->Flush());
    }

    KrdUserPreferences& Prefs() { return m_pLibrary->GetUserPreferences(); }

    KrdBook* m_pBook = nullptr;
};

TEST_F(RestorePositionTest, RebuildsTheSavedObject) {
    enum class Kind { kNone, kUrl, kAnnotation, kArticle };
    const std::filesystem::path page = m_Root / "User" / "page.htm";
    WriteFile(page, "<html></html>");
    const wstring localPage = WinPath(page);
    struct Case {
        const char* m_pLabel;
        Position m_Stored;
        Kind m_Kind;
        std::uint32_t m_lID;  // annotation or article
        wstring m_Text;       // the URL, or the object's name
    };
    const Case kCases[] = {
        {"nothing saved", {}, Kind::kNone, 0, u""},
        {"web address beside a book and article",
         {2, 1, 0, 0, u"http://example.com/p.htm", u"Page"},
         Kind::kUrl,
         0,
         u"http://example.com/p.htm"},
        {"local page that is gone, beside a book and article",
         {2, 1, 0, 0, u"C:\\Gone\\page.htm", u"Page"},
         Kind::kNone,
         0,
         u""},
        {"local page that exists", {0, 0, 0, 0, localPage, u"Page"}, Kind::kUrl, 0, localPage},
        {"relative address, not tested",
         {0, 0, 0, 0, u"pages\\none.htm", u""},
         Kind::kUrl,
         0,
         u"pages\\none.htm"},
        {"annotation", {0, 1, 0, 3, u"", u""}, Kind::kAnnotation, 3, u"A note"},
        {"annotation 0 with an article and media record",
         {2, 1, 12, 0, u"", u""},
         Kind::kArticle,
         2,
         u"Introduction"},
        {"no annotation saved", {2, 1, 0, {}, u"", u""}, Kind::kArticle, 2, u"Introduction"},
        {"media record ID absent", {2, 1, {}, 0, u"", u""}, Kind::kNone, 0, u""},
        {"article ID absent", {{}, 1, 0, 0, u"", u""}, Kind::kNone, 0, u""},
        {"book not in the library", {2, 5, 0, 0, u"", u""}, Kind::kNone, 0, u""},
        {"saved outside a book", {2, 0, 0, 0, u"", u""}, Kind::kNone, 0, u""},
        {"book ID absent", {2, {}, 0, 0, u"", u""}, Kind::kNone, 0, u""},
    };
    for (const Case& test : kCases) {
        SCOPED_TRACE(test.m_pLabel);
        WritePosition(*Prefs().GetPreferences(), test.m_Stored);
        std::unique_ptr<KrdDO> pObject = Prefs().RestoreReadingPosition();
        switch (test.m_Kind) {
            case Kind::kNone:
                EXPECT_EQ(pObject, nullptr);
                break;
            case Kind::kUrl: {
                auto* pUrl = dynamic_cast<KrdUrlMediaDO*>(pObject.get());
                ASSERT_NE(pUrl, nullptr);
                EXPECT_EQ(pUrl->GetURL(), test.m_Text);
                EXPECT_EQ(pUrl->GetName(), *test.m_Stored.m_Title);
                break;
            }
            case Kind::kAnnotation:
            case Kind::kArticle: {
                const bool bNote = test.m_Kind == Kind::kAnnotation;
                ASSERT_NE(pObject, nullptr);
                EXPECT_EQ(dynamic_cast<KrdAnnotationDO*>(pObject.get()) != nullptr, bNote);
                EXPECT_EQ(dynamic_cast<KrdQLMediaDO*>(pObject.get()) != nullptr, !bNote);
                auto* pMedia = dynamic_cast<KrdMediaDO*>(pObject.get());
                ASSERT_NE(pMedia, nullptr);
                EXPECT_EQ(pMedia->GetOwner(), m_pBook);
                ASSERT_NE(pObject->GetID(nullptr, false), nullptr);
                EXPECT_EQ(pObject->GetID(nullptr, false)->GetValue(), test.m_lID);
                EXPECT_EQ(pObject->GetName(), test.m_Text);
                break;
            }
        }
    }
}

// A media record saved from a book comes back as the article that wraps it; the book's
// attributes must be loaded for that.
TEST_F(RestorePositionTest, SavedMediaRecordComesBackAsItsArticle) {
    InBook<KrdMediaDBDO> record(1, KrdDOID(12));
    record.AttachMediaDO(KrdQLMediaDO(m_pBook, KrdLocalMOID(2)));
    ASSERT_TRUE(Prefs().SaveReadingPosition(&record));

    std::unique_ptr<KrdDO> pObject = Prefs().RestoreReadingPosition();
    ASSERT_NE(dynamic_cast<KrdQLMediaDO*>(pObject.get()), nullptr);
    EXPECT_EQ(pObject->GetID(nullptr, false)->GetValue(), 2u);
    EXPECT_EQ(pObject->GetName(), u"Introduction");

    // A book object that was never attached to its record has no attributes loaded.
    const std::uint32_t lUnloaded = m_pLibrary->AddBook(std::make_unique<KrdQLBook>());
    InBook<KrdMediaDBDO> other(lUnloaded, KrdDOID(12));
    other.AttachMediaDO(KrdQLMediaDO(m_pBook, KrdLocalMOID(2)));
    ASSERT_TRUE(Prefs().SaveReadingPosition(&other));
    EXPECT_EQ(Prefs().RestoreReadingPosition(), nullptr);
}

// An article made for a book and never read from a record (as the overview article is) saves
// its owner book's ID, so that it comes back in that book; one of another book names that book.
TEST_F(RestorePositionTest, AnArticleMadeForABookComesBackInThatBook) {
    KrdQLMediaDO article(m_pBook, KrdLocalMOID(2));
    ASSERT_TRUE(Prefs().SaveReadingPosition(&article));
    EXPECT_EQ(ReadPosition(*Prefs().GetPreferences()), (Position{2, 1, 0, 0, u"", u""}));
    std::unique_ptr<KrdDO> pObject = Prefs().RestoreReadingPosition();
    auto* pMedia = dynamic_cast<KrdQLMediaDO*>(pObject.get());
    ASSERT_NE(pMedia, nullptr);
    EXPECT_EQ(pMedia->GetOwner(), m_pBook);
    EXPECT_EQ(pObject->GetName(), u"Introduction");

    // A book the library does not hold, known only by its ID.
    InBook<KrdQLBook> otherBook(7);
    KrdQLMediaDO elsewhere(&otherBook, KrdLocalMOID(2));
    ASSERT_TRUE(Prefs().SaveReadingPosition(&elsewhere));
    EXPECT_EQ(ReadPosition(*Prefs().GetPreferences()), (Position{2, 7, 0, 0, u"", u""}));
    EXPECT_EQ(Prefs().RestoreReadingPosition(), nullptr);
}

// The objects are made by the maker that the page layer installs: without it no position
// is made into an object (and nothing fails); installed again, the same positions come back.
TEST_F(RestorePositionTest, NothingIsMadeWithoutTheMaker) {
    const Position kPositions[] = {{0, 0, 0, 0, u"http://example.com/p.htm", u"Page"},
                                   {0, 1, 0, 3, u"", u""},
                                   {2, 1, 12, 0, u"", u""}};
    for (const Position& position : kPositions) {
        WritePosition(*Prefs().GetPreferences(), position);
        SetReadingPlaceMaker(nullptr);
        EXPECT_EQ(Prefs().RestoreReadingPosition(), nullptr);
        RegisterReadingPlaceMaker();
        EXPECT_NE(Prefs().RestoreReadingPosition(), nullptr);
    }
}

// Without a library (an object never opened) nothing can be restored.
TEST(ReadingPositionWithoutLibrary, RestoresNothing) {
    KrdUserPreferences prefs;
    EXPECT_EQ(prefs.RestoreReadingPosition(), nullptr);
    EXPECT_FALSE(prefs.SaveReadingPosition(nullptr));
}

}  // namespace
