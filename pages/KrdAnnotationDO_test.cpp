// The note object on the fixture book's real tables: construction and identity, records of the
// annotation table and the briefcase, the article's note counter, packets emptied by removals,
// the note's type by its book's place and its article.
#include "pages/KrdAnnotationDO.h"

#include <gtest/gtest.h>

#include "datamodel/KrdTagValueListDS.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "library/KrdQLBook.h"
#include "pages/AnnotationTestSupport.h"

namespace {

using quillora::testing::AnnotationTest;
using quillora::testing::kImportedPacketID;

std::uint32_t ValueOf(const KrdDOID* in_pID) {
    return in_pID != nullptr ? in_pID->GetValue() : 0;
}

class UnloadedBook : public KrdQLBook {
public:
    bool IsAttributesLoaded() const override { return false; }
};

// Removes a note through the book's list of notes, as the reader deletes one.
bool RemoveNote(KrdBook& io_Book, KrdAnnotationDO& io_Note) {
    KrdDS* pNotes = io_Book.CreateDS(15, nullptr);
    auto* pList = dynamic_cast<KrdTagListDS*>(pNotes);
    const bool bRemoved = pList != nullptr && pList->Remove(io_Note);
    io_Book.ReleaseDS(pNotes);
    return bRemoved;
}

using AnnotationObjectTest = AnnotationTest;

// A new note takes its book, book id and article from the article and its packet id from the
// packet; the other constructors as their callers use them.
TEST_F(AnnotationObjectTest, ConstructorsFillWhatTheirCallersGive) {
    KrdAnnotationDO fresh = NewNote(8, kImportedPacketID, u"On shelf marks");
    EXPECT_EQ(Book(), fresh.GetOwner());
    EXPECT_EQ(&m_Library, fresh.GetLibrary());
    EXPECT_EQ(quillora::testing::kFixtureBookID, ValueOf(fresh.GetBookID()));
    EXPECT_EQ(8u, fresh.GetArticleIDValue());
    EXPECT_EQ(kImportedPacketID, fresh.GetPacketID());
    EXPECT_TRUE(fresh.IsNew());
    EXPECT_EQ(nullptr, fresh.GetID(nullptr, false));
    EXPECT_EQ(KrdDOType::kAnnotation, fresh.GetDOType());
    EXPECT_EQ(10, fresh.GetChildDSType());

    // An article of another class of id (not a media-object id) gives no article.
    KrdAnnotationDO noArticle(static_cast<KrdMediaDO*>(nullptr), nullptr);
    EXPECT_EQ(0u, noArticle.GetArticleIDValue());
    EXPECT_EQ(0u, noArticle.GetPacketID());
    EXPECT_EQ(KrdDOType::kAnnotation, noArticle.GetDOType());

    const struct {
        const char16_t* m_pText;
        std::uint32_t m_lID;
    } texts[] = {{u"42", 42}, {u"x1", 0}, {u"", 0}};
    for (const auto& test : texts) {
        const KrdAnnotationDO byText{wstring(test.m_pText)};
        EXPECT_EQ(test.m_lID, ValueOf(const_cast<KrdAnnotationDO&>(byText).GetID(nullptr, false)));
    }

    // By id in the book: read from its record (and no longer fresh); a missing record keeps the
    // id and the owner.
    const std::uint32_t lID = AddNote(3, 1, u"Stored", u"Text", 2);
    std::unique_ptr<KrdAnnotationDO> pStored = StoredNote(lID);
    EXPECT_EQ(u"Stored", pStored->GetName());
    EXPECT_EQ(u"Text", pStored->GetContent());
    EXPECT_EQ(2, pStored->GetParagraph());
    EXPECT_EQ(3u, pStored->GetArticleIDValue());
    EXPECT_FALSE(pStored->IsNew());
    std::unique_ptr<KrdAnnotationDO> pMissing = StoredNote(99);
    EXPECT_EQ(99u, ValueOf(pMissing->GetID(nullptr, false)));
    EXPECT_EQ(Book(), pMissing->GetOwner());
    EXPECT_TRUE(pMissing->IsNew());

    // A copy keeps everything, the view state and the new flag too, with ids of its own.
    fresh.SetViewState(5);
    std::unique_ptr<KrdDO> pCopy = fresh.Clone();
    auto& copy = dynamic_cast<KrdAnnotationDO&>(*pCopy);
    EXPECT_EQ(5, copy.GetViewState());
    EXPECT_TRUE(copy.IsNew());
    EXPECT_EQ(u"On shelf marks", copy.GetName());
    EXPECT_NE(fresh.GetBookID(), copy.GetBookID());
    EXPECT_EQ(quillora::testing::kFixtureBookID, ValueOf(copy.GetBookID()));
}

// Identity needs own ids of one value and one book; ids by table name.
TEST_F(AnnotationObjectTest, IdentityAndIdsByTable) {
    auto inBook = [](std::optional<std::uint32_t> in_lID, KrdBook* in_pBook) {
        KrdAnnotationDO note;
        if (in_lID) {
            note.SetID(KrdDOID(*in_lID));
        }
        if (in_pBook != nullptr) {
            note.SetOwner(in_pBook);
        }
        return note;
    };
    UnloadedBook otherBook;
    const struct {
        const char* m_pLabel;
        KrdAnnotationDO m_Left;
        KrdAnnotationDO m_Right;
        bool m_bSame;
    } cases[] = {
        {"same id and book", inBook(4, Book()), inBook(4, Book()), true},
        {"other id", inBook(4, Book()), inBook(5, Book()), false},
        {"other book", inBook(4, Book()), inBook(4, &otherBook), false},
        {"no book", inBook(4, nullptr), inBook(4, nullptr), false},
        {"one id missing", inBook({}, Book()), inBook(4, Book()), false},
        {"the other id missing", inBook(4, Book()), inBook({}, Book()), false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_pLabel);
        EXPECT_EQ(test.m_bSame, test.m_Left.IsSame(test.m_Right));
    }
    KrdQLMediaDO article(Book(), KrdLocalMOID(4));
    EXPECT_FALSE(inBook(4, Book()).IsSame(article));

    // The briefcase names the binder id, made as -1 and never the own id; other tables the
    // own id; no name gives the own id without making one.
    KrdAnnotationDO note;
    const wstring briefcase = u"briefcase";
    const wstring annotation = u"annotation";
    EXPECT_EQ(nullptr, note.GetID(nullptr, true));
    EXPECT_EQ(nullptr, note.GetID(&briefcase, false));
    KrdDOID* pBinder = note.GetID(&briefcase, true);
    ASSERT_NE(nullptr, pBinder);
    EXPECT_NE(nullptr, dynamic_cast<KrdBinderID*>(pBinder));
    EXPECT_EQ(kNoDOID, pBinder->GetValue());
    EXPECT_EQ(nullptr, note.GetID(nullptr, false));
    KrdDOID* pOwn = note.GetID(&annotation, true);
    ASSERT_NE(nullptr, pOwn);
    EXPECT_EQ(nullptr, dynamic_cast<KrdBinderID*>(pOwn));
    EXPECT_EQ(kNoDOID, pOwn->GetValue());
    EXPECT_EQ(pOwn, note.GetID(nullptr, false));

    // Owners: a library is the library only; a book brings its library.
    KrdAnnotationDO owned;
    owned.SetOwner(&m_Library);
    EXPECT_EQ(&m_Library, owned.GetLibrary());
    EXPECT_EQ(nullptr, owned.GetOwner());
    owned.SetOwner(Book());
    EXPECT_EQ(Book(), owned.GetOwner());
}

// Packet 1 is the user's; packet 0 is neither the user's nor an imported one.
TEST_F(AnnotationObjectTest, DefaultPacketAndPlaces) {
    const struct {
        std::uint32_t m_lPacket;
        bool m_bDefault;
    } packets[] = {{0, false}, {1, true}, {2, false}};
    for (const auto& test : packets) {
        KrdAnnotationDO note;
        note.SetPacketID(test.m_lPacket);
        EXPECT_EQ(test.m_bDefault, note.IsInDefaultPacket()) << test.m_lPacket;
    }
    // A paragraph gives the paragraph place; otherwise the user's place (1 without library).
    ASSERT_TRUE(Prefs().SetAnnotationPlace(kAnnotationAtEnd));
    const struct {
        std::uint8_t m_Paragraph;
        bool m_bInBook;
        std::uint32_t m_lPlace;
    } places[] = {{0, true, kAnnotationAtEnd},
                  {4, true, kAnnotationAtParagraph},
                  {0, false, kAnnotationAtStart}};
    for (const auto& test : places) {
        KrdAnnotationDO note;
        if (test.m_bInBook) {
            note.SetOwner(Book());
        }
        note.SetParagraph(test.m_Paragraph);
        EXPECT_EQ(test.m_lPlace, note.GetPlace());
    }
}

// The fields go into the annotation table and come back; a fresh note counts once on its
// article, however often it is written, and a note read back counts no more.
TEST_F(AnnotationObjectTest, RecordsRoundTripAndANewNoteCountsOnce) {
    ASSERT_EQ(0, NoteCounter(8));
    KrdAnnotationDO note = NewNote(8, 1, u"Marks", u"line one\nline\ttwo", 3);
    std::unique_ptr<KrdTable> pTable = note.OpenAnnotationsTable(1, true);
    ASSERT_NE(nullptr, pTable);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(0, pTable->AppendStart());
        ASSERT_EQ(0, pTable->Blank());
        ASSERT_EQ(0, pTable->AssignUInt32("ID", 20 + i));
        ASSERT_TRUE(note.WriteRecord(*pTable));
        ASSERT_EQ(0, pTable->Append());
    }
    ASSERT_EQ(0, pTable->Flush());
    EXPECT_FALSE(note.IsNew());
    EXPECT_EQ(1, NoteCounter(8));

    std::unique_ptr<KrdAnnotationDO> pRead = StoredNote(21);
    EXPECT_EQ(u"Marks", pRead->GetName());
    EXPECT_EQ(u"line one\nline\ttwo", pRead->GetContent());
    EXPECT_EQ(3, pRead->GetParagraph());
    EXPECT_EQ(1u, pRead->GetPacketID());
    EXPECT_EQ(8u, pRead->GetArticleIDValue());
    EXPECT_EQ(quillora::testing::kFixtureBookID, ValueOf(pRead->GetBookID()));
    wstring date;
    pRead->GetCreationDate().FormatText(date, 0);
    EXPECT_EQ(u"07/04/2002", date);
    pRead->GetModificationDate().FormatText(date, 0);
    EXPECT_EQ(u"12/25/2003", date);
    ASSERT_EQ(0, pTable->SeekUInt32(21, "ID", true));
    ASSERT_TRUE(pRead->WriteRecord(*pTable));
    EXPECT_EQ(1, NoteCounter(8));

    // Without an article nothing is written.
    KrdAnnotationDO noArticle;
    noArticle.SetOwner(Book());
    noArticle.SetName(u"Changed");
    ASSERT_EQ(0, pTable->SeekUInt32(21, "ID", true));
    EXPECT_FALSE(noArticle.WriteRecord(*pTable));
    pTable.reset();
    EXPECT_EQ(u"Marks", StoredNote(21)->GetName());
}

// A briefcase entry names a note of a book; the note is read from that book.
TEST_F(AnnotationObjectTest, ABriefcaseEntryReadsItsNoteFromItsBook) {
    const std::uint32_t lNote = AddNote(3, 1, u"Kept in a binder", u"Binder text");
    wstring path;
    ASSERT_TRUE(m_Library.GetKindPath(path, KrdLibraryKind::kBriefcaseTable, 1, false));
    std::unique_ptr<KrdTable> pBriefcase = OpenExistingTable(1, path);
    ASSERT_NE(nullptr, pBriefcase);
    const struct {
        const char* m_pLabel;
        std::uint32_t m_lEntry;
        std::uint32_t m_lBook;
        std::uint32_t m_lNote;
        bool m_bRead;
    } cases[] = {
        {"a note of the book", 5, quillora::testing::kFixtureBookID, lNote, true},
        {"a note that is gone", 6, quillora::testing::kFixtureBookID, 77, false},
        {"a book the library lacks", 7, quillora::testing::kFixtureMissingBookID, lNote, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_pLabel);
        ASSERT_EQ(0, pBriefcase->AppendStart());
        ASSERT_EQ(0, pBriefcase->Blank());
        ASSERT_EQ(0, pBriefcase->AssignUInt32("ID", test.m_lEntry));
        ASSERT_EQ(0, pBriefcase->AssignUInt32("PARENTID", 1));
        ASSERT_EQ(0, pBriefcase->AssignUInt32("CHILDNUM", test.m_lEntry - 1));
        ASSERT_EQ(0, pBriefcase->AssignByte("DOTYPE", StoredDOType(KrdDOType::kAnnotation)));
        ASSERT_EQ(0, pBriefcase->AssignUInt32("BOOKID", test.m_lBook));
        ASSERT_EQ(0, pBriefcase->AssignUInt32("MOID", test.m_lNote));
        ASSERT_EQ(0, pBriefcase->Append());
        ASSERT_EQ(0, pBriefcase->SeekUInt32(test.m_lEntry, "ID", true));

        KrdAnnotationDO entry;
        entry.SetOwner(&m_Library);
        ASSERT_EQ(test.m_bRead, entry.ReadRecord(*pBriefcase));
        const wstring briefcase = u"briefcase";
        EXPECT_EQ(test.m_lEntry, ValueOf(entry.GetID(&briefcase, false)));
        EXPECT_EQ(test.m_lBook, ValueOf(entry.GetBookID()));
        if (test.m_bRead) {
            EXPECT_EQ(Book(), entry.GetOwner());
            EXPECT_EQ(lNote, ValueOf(entry.GetID(nullptr, false)));
            EXPECT_EQ(u"Kept in a binder", entry.GetName());
            EXPECT_EQ(u"Binder text", entry.GetContent());
            EXPECT_EQ(1u, entry.GetPacketID());
            EXPECT_EQ(3u, entry.GetArticleIDValue());
            EXPECT_EQ(test.m_lEntry - 1, entry.GetChildNumber());
            // Written back, the entry names the book and the note.
            ASSERT_EQ(0, pBriefcase->AssignUInt32("MOID", 0));
            ASSERT_TRUE(entry.WriteRecord(*pBriefcase));
            std::uint32_t lMOID = 0;
            ASSERT_EQ(0, pBriefcase->GetUInt32("MOID", lMOID));
            EXPECT_EQ(lNote, lMOID);
        }
    }
    KrdAnnotationDO noIDs;
    EXPECT_FALSE(noIDs.WriteRecord(*pBriefcase));
}

// Removals take the note off its article's counter, and an imported packet goes with its last
// note; the user's own packet and packet 0 are never touched.
TEST_F(AnnotationObjectTest, RemovalsCountDownAndEmptyImportedPacketsGo) {
    const std::uint32_t lFirst = AddNote(10, kImportedPacketID, u"Slip one");
    const std::uint32_t lSecond = AddNote(11, kImportedPacketID, u"Slip two");
    const std::uint32_t lOwn = AddNote(12, 1, u"Mine");
    const std::uint32_t lNone = AddNote(13, 0, u"No packet");
    const struct {
        const char* m_pLabel;
        std::uint32_t m_lNote;
        std::uint32_t m_lArticle;
        bool m_bImportedKept;
    } steps[] = {
        {"one of two notes of an imported packet", lFirst, 10, true},
        {"the user's own note", lOwn, 12, true},
        {"a note of no packet", lNone, 13, true},
        {"the last note of an imported packet", lSecond, 11, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.m_pLabel);
        ASSERT_EQ(1, NoteCounter(step.m_lArticle));
        std::unique_ptr<KrdAnnotationDO> pNote = StoredNote(step.m_lNote);
        ASSERT_TRUE(RemoveNote(*Book(), *pNote));
        EXPECT_EQ(0, NoteCounter(step.m_lArticle));
        EXPECT_EQ(step.m_bImportedKept, HasPacket(kImportedPacketID));
        EXPECT_TRUE(HasPacket(1));
        EXPECT_TRUE(StoredNote(step.m_lNote)->IsNew());  // its record is gone
    }
}

// The counter stops at 256 and never goes below 0. A counter at its limit may stand for more
// notes than it says, so a removal then counts the notes of the article instead of claiming
// 255 (or, after many removals, none while notes remain).
TEST_F(AnnotationObjectTest, TheCounterAtItsLimitIsCountedAgainOnRemoval) {
    const std::uint32_t lKept = AddNote(12, 1, u"Overdue one");
    const std::uint32_t lGone = AddNote(12, 1, u"Overdue two");
    AddNote(12, 1, u"Overdue three");
    const struct {
        const char* m_pLabel;
        int m_lStored;
        bool m_bIncrement;
        int m_lExpected;
    } cases[] = {
        {"up from 0", 0, true, 1},
        {"up at the limit", 256, true, 256},
        {"down from 0", 0, false, 0},
        {"down from 5", 5, false, 4},
        {"down from the limit: the other two notes", 256, false, 2},
    };
    std::unique_ptr<KrdAnnotationDO> pNote = StoredNote(lGone);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.m_pLabel);
        SetNoteCounter(12, test.m_lStored);
        EXPECT_TRUE(pNote->UpdateArticleNoteCount(test.m_bIncrement));
        EXPECT_EQ(test.m_lExpected, NoteCounter(12));
    }
    // Without a book, article or article record there is nothing to count.
    KrdAnnotationDO loose;
    EXPECT_FALSE(loose.UpdateArticleNoteCount(true));
    loose.SetOwner(Book());
    EXPECT_FALSE(loose.UpdateArticleNoteCount(true));
    loose.SetArticleID(999);
    EXPECT_FALSE(loose.UpdateArticleNoteCount(true));
    EXPECT_NE(0u, lKept);
}

// The type by the book's place, the parent article and the title with its section.
TEST_F(AnnotationObjectTest, TypeParentAndSection) {
    const struct {
        const char16_t* m_pBookPath;
        int m_lType;
    } places[] = {
        {u"<IOM>\\Books\\0-00-000001-X", 105},
        {u"<CDW>\\Books\\0-00-000001-X", 18},
        {u"0-00-000001-X", 14},
    };
    for (const auto& test : places) {
        SCOPED_TRACE(std::string(test.m_pBookPath, test.m_pBookPath + 5));
        wstring path;
        ASSERT_TRUE(m_Library.GetKindPath(path, KrdLibraryKind::kLibraryTable, 0, false));
        std::unique_ptr<KrdTable> pTable = OpenExistingTable(1, path);
        ASSERT_TRUE(pTable);
        ASSERT_EQ(0, pTable->SeekUInt32(quillora::testing::kFixtureBookID, "ID", true));
        ASSERT_EQ(0, pTable->AssignString("BOOKPATH", test.m_pBookPath));
        KrdBookDO record(&m_Library);
        ASSERT_TRUE(record.ReadRecord(*pTable));
        UnloadedBook book;
        book.Attach(&record, &m_Library);
        KrdAnnotationDO note;
        note.SetOwner(&book);
        EXPECT_EQ(test.m_lType, KindNumber(note.GetMediaType()));
        // A book that is not loaded gives no article.
        note.SetArticleID(8);
        EXPECT_EQ(nullptr, note.GetParent());
        note.SetOwner(Book());
        EXPECT_EQ(KrdMediaType::kAnnotation, note.GetMediaType());
    }
    KrdAnnotationDO bare;
    EXPECT_EQ(KrdMediaType::kAnnotation, bare.GetMediaType());
    EXPECT_EQ(8, bare.GetMediaFormat());
    EXPECT_EQ(3, bare.GetPlacement());
    EXPECT_EQ(nullptr, bare.GetBookDO());
    EXPECT_EQ(nullptr, bare.GetParent());

    // The article, also for a note known only by its id.
    const std::uint32_t lID = AddNote(8, 1, u"Marks note");
    KrdAnnotationDO byID{wstring(u"0")};
    byID.SetID(KrdDOID(lID));
    byID.SetOwner(Book());
    std::unique_ptr<KrdDO> pParent = byID.GetParent();
    ASSERT_NE(nullptr, dynamic_cast<KrdQLMediaDO*>(pParent.get()));
    EXPECT_EQ(u"Shelf marks", pParent->GetName());
    EXPECT_TRUE(byID.IsSameInBook(*pParent) == false);  // its parent id is not set
    std::unique_ptr<KrdAnnotationDO> pNote = StoredNote(lID);
    pNote->SetParentID(KrdDOID(8));
    EXPECT_TRUE(pNote->IsSameInBook(*pParent));
    EXPECT_FALSE(pNote->IsSameInBook(*StoredNote(lID)));
    KrdAnnotationDO gone;
    gone.SetOwner(Book());
    gone.SetArticleID(999);
    EXPECT_EQ(nullptr, gone.GetParent());

    wstring title;
    EXPECT_EQ(u"Marks note - Shelf marks", pNote->GetNumberedTitle(title, false));
    EXPECT_EQ(u"Shelf marks", pNote->GetNumberedTitle(title, true));
    gone.SetName(u"Lost");
    EXPECT_EQ(u"Lost", gone.GetNumberedTitle(title, true));
    EXPECT_EQ(u"Lost", gone.GetNumberedTitle(title, false));
}

}  // namespace
