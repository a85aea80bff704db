/*
 * Holds one user note on an article: it is read from a book's annotation table, directly or by way
 * of a briefcase entry, written back, and used to find its article and packet. Opening tables,
 * counting notes and looking up packets need an owner book, which a constructor, SetOwner or the
 * reading of a briefcase entry supplies. The first write of a new note raises the count stored
 * with its article. PrepareRemoval lowers that count and drops a packet the note would leave
 * empty, so it has to run while the note is still stored.
 */
#include "pages/KrdAnnotationDO.h"

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdFactory.h"
#include "datamodel/KrdHeldTableLock.h"
#include "datamodel/KrdLibraryKind.h"
#include "datamodel/KrdLibraryNames.h"
#include "datamodel/KrdTagValueListDS.h"
#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "foundation/PackedCounterText.h"
#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "pages/KrdAnnotationPacketDO.h"
#include "pages/KrdBookPlaceType.h"
#include "pages/KrdPageFields.h"
#include "pages/KrdQLMediaDO.h"
#include "preferences/KrdUserPreferences.h"
#include "storage/KrdMediaType.h"
#include "storage/KrdTable.h"

namespace {

constexpr std::uint8_t kAnnotationOwnPagePlacement = 3;
// Dates are stored as "MM/DD/YYYY".
// The open's third argument of a note's own table reads.
constexpr int kOpenForReading = 1;
constexpr bool kShareable = true;

// Has two meanings: in a note's own record this field holds the article's id, in a briefcase entry
// it holds the id of the note itself.
const char* const kArticleIDField = "MOID";
const char* const kPacketIDField = "PACKETID";
const char* const kCreationDateField = "CREATDATE";
const char* const kModificationDateField = "MODDATE";
const char* const kContentField = "CONTENT";
const char* const kChildNumberField = "CHILDNUM";
// Belongs to the article's record in the book's tree table, not to the note's record; it is a text
// that PackedCounterText reads and writes.
const char* const kNoteCountField = "USERNOTE";

std::unique_ptr<KrdDOID> CopyOf(const std::unique_ptr<KrdDOID>& in_pID) {
    return in_pID ? in_pID->Clone() : nullptr;
}

// The table of the kind at the book's data folder, opened without create; null when the book
// names no such table or it does not open.
std::unique_ptr<KrdTable> OpenBookKindTable(KrdBook& io_Book, int in_lKind, int in_lOpenArgument,
                                            bool in_bShareable) {
    wstring path;
    // Open answers 0 for success, so any other value ends in null here, and callers have one check
    // for a missing path, an unknown table type and a failed open.
    if (!io_Book.GetKindPath(path, in_lKind, KrdPathLocation::kDataOnly, false)) {
        return nullptr;
    }
    std::unique_ptr<KrdTable> pTable = KrdFactory().CreateTable(io_Book.GetTableType());
    if (!pTable || pTable->Open(path, 0, in_lOpenArgument, 0, in_bShareable ? 1 : 0) != 0) {
        return nullptr;
    }
    return pTable;
}

}  // namespace

// ---- construction ------------------------------------------------------------------------------

KrdAnnotationDO::KrdAnnotationDO() {
    m_lDOType = KrdDOType::kAnnotation;
    m_lChildDSType = KrdDSType::kNoChildren;
}

// Prepares a note for an article before it has an id of its own: owner, book id and article id
// come from the article, the packet from the packet object. Either argument may be null, and what
// it would have supplied then keeps its default.
KrdAnnotationDO::KrdAnnotationDO(KrdMediaDO* in_pArticle, KrdAnnotationPacketDO* in_pPacket)
    : KrdAnnotationDO() {
    if (in_pArticle != nullptr) {
        if (KrdBookDO* pRecord = in_pArticle->GetBookDO()) {
            m_pOwner = pRecord->GetBook();
            if (const KrdDOID* pBookID = pRecord->GetBookID()) {
                m_pBookID = std::make_unique<KrdBookID>(pBookID->GetValue());
            }
        }
        const KrdDOID* pArticleID = in_pArticle->GetID(nullptr, false);
        // An id of another kind is not taken over as the article's id; the note then stays without
        // one, and WriteRecord refuses to store it in a note table.
        if (dynamic_cast<const KrdLocalMOID*>(pArticleID) != nullptr) {
            SetArticleID(pArticleID->GetValue());
        }
    }
    if (in_pPacket != nullptr) {
        m_lPacketID = in_pPacket->GetPacketIDValue();
    }
}

KrdAnnotationDO::KrdAnnotationDO(KrdBook* in_pBook, const KrdDOID& in_ID) : KrdAnnotationDO() {
    // The id stays even when no record is found: a caller that restores the last note read
    // keeps naming it.
    m_pOwnID = std::make_unique<KrdDOID>(in_ID.GetValue());
    if (in_pBook == nullptr) {
        return;
    }
    // The owner has to be set before the table is opened, because OpenAnnotationsTable takes its
    // path from the owner book.
    SetOwner(in_pBook);
    std::unique_ptr<KrdTable> pTable = OpenAnnotationsTable(kOpenForReading, kShareable);
    if (pTable && pTable->SeekUInt32(in_ID.GetValue(), kIDTag, true) == 0) {
        // A constructor has no answer: a note that cannot be read stays as one not found.
        static_cast<void>(ReadRecord(*pTable));
    }
}

// Knows nothing but the id parsed from the text. Until SetOwner names a book, lookups such as
// GetParent answer null.
KrdAnnotationDO::KrdAnnotationDO(const wstring& in_IDText) : KrdAnnotationDO() {
    m_pOwnID = std::make_unique<KrdDOID>(static_cast<std::uint32_t>(ParseDecimal(in_IDText)));
}

// The ids are cloned, so changing an id of the copy leaves the source alone. m_bNew is carried
// over too: a copy of a note not yet written raises the article's count when the copy itself is
// written.
KrdAnnotationDO::KrdAnnotationDO(const KrdAnnotationDO& in_Other)
    : KrdMediaDO(in_Other),
      m_pOwnID(CopyOf(in_Other.m_pOwnID)),
      m_pBookID(CopyOf(in_Other.m_pBookID)),
      m_pBinderID(CopyOf(in_Other.m_pBinderID)),
      m_Content(in_Other.m_Content),
      m_CreationDate(in_Other.m_CreationDate),
      m_ModificationDate(in_Other.m_ModificationDate),
      m_lPacketID(in_Other.m_lPacketID),
      m_Paragraph(in_Other.m_Paragraph),
      m_bNew(in_Other.m_bNew),
      m_ArticleTitle(in_Other.m_ArticleTitle),
      m_ViewState(in_Other.m_ViewState) {
    m_lDOType = KrdDOType::kAnnotation;
}

KrdAnnotationDO::~KrdAnnotationDO() = default;

std::unique_ptr<KrdDO> KrdAnnotationDO::Clone() const {
    return std::make_unique<KrdAnnotationDO>(*this);
}

// ---- identity and owner ------------------------------------------------------------------------

bool KrdAnnotationDO::IsSame(const KrdDO& in_Other) const {
    // Notes are the same when both belong to the same book object and carry equal ids. A note
    // without an id or without a book equals nothing, not even itself.
    const auto* pOther = dynamic_cast<const KrdAnnotationDO*>(&in_Other);
    return pOther != nullptr && m_pOwnID && GetOwnerBook() != nullptr &&
           GetOwnerBook() == pOther->GetOwnerBook() && pOther->m_pOwnID &&
           m_pOwnID->GetValue() == pOther->m_pOwnID->GetValue();
}

void KrdAnnotationDO::SetOwner(KrdDSFactory* in_pOwner) {
    // A book brings its library along; a library alone leaves the current book as it is, which is
    // enough for reading briefcase entries, since ReadRecord then asks the library for the book. A
    // factory of another kind changes nothing.
    if (auto* pLibrary = KrdLibrary::FromFactory(in_pOwner)) {
        m_pLibrary = pLibrary;
    } else if (auto* pBook = KrdBook::FromFactory(in_pOwner)) {
        m_pOwner = pBook;
        m_pLibrary = pBook->GetLibrary();
    }
}

KrdDOID* KrdAnnotationDO::GetID(const wstring* in_pWhich, bool in_bCreate) {
    // Without a name the own id is returned as it is, possibly null, and in_bCreate has no effect.
    // The briefcase table's name selects the id of the briefcase entry, and every other name
    // selects the own id; these two are created as kNoDOID when asked for.
    if (in_pWhich == nullptr) {
        return m_pOwnID.get();
    }
    if (*in_pWhich == BriefcaseTableName) {
        if (!m_pBinderID && in_bCreate) {
            m_pBinderID = std::make_unique<KrdBinderID>(kNoDOID);
        }
        return m_pBinderID.get();
    }
    if (!m_pOwnID && in_bCreate) {
        m_pOwnID = std::make_unique<KrdDOID>(kNoDOID);
    }
    return m_pOwnID.get();
}

bool KrdAnnotationDO::SetID(const KrdDOID& in_ID) {
    m_pOwnID = std::make_unique<KrdDOID>(in_ID.GetValue());
    return true;
}

KrdDOID* KrdAnnotationDO::GetBookID() {
    return m_pBookID.get();
}

std::uint32_t KrdAnnotationDO::GetArticleIDValue() const {
    return GetLocalIDValue();
}

void KrdAnnotationDO::SetArticleID(std::uint32_t in_lValue) {
    // Changes an existing id object in place, so a pointer obtained earlier from GetLocalID sees
    // the new value.
    if (KrdDOID* pID = GetLocalID()) {
        pID->SetValue(in_lValue);
    } else {
        SetLocalID(std::make_unique<KrdLocalMOID>(in_lValue));
    }
}

bool KrdAnnotationDO::IsInDefaultPacket() const {
    return m_lPacketID == kDefaultPacketID;
}

std::uint32_t KrdAnnotationDO::GetPlace() {
    // A note tied to a paragraph is shown there whatever the user prefers. Paragraph 0 means no
    // such tie: the preference decides, or the start of the article when there is no library to
    // ask.
    if (m_Paragraph != 0) {
        return kAnnotationAtParagraph;
    }
    KrdLibrary* pLibrary = GetLibrary();
    return pLibrary != nullptr
               ? static_cast<std::uint32_t>(pLibrary->GetUserPreferences().GetAnnotationPlace())
               : kAnnotationAtStart;
}

// ---- records -----------------------------------------------------------------------------------

bool KrdAnnotationDO::ReadRecord(KrdTable& io_Table) {
    // Cleared before anything can fail: a note that came from a record must not raise the
    // article's count when it is written again.
    m_bNew = false;
    wstring tableName;
    io_Table.GetTableName(tableName);
    // The table's name decides how the fields are understood, because briefcase entries and notes
    // use the same field names for different ids.
    const bool bBriefcase = tableName == BriefcaseTableName;
    KrdTable* pRecord = &io_Table;
    std::unique_ptr<KrdTable> pBookTable;
    if (!bBriefcase) {
        KrdBook* pBook = GetOwnerBook();
        KrdBookDO* pBookDO = pBook != nullptr ? pBook->GetBookDO() : nullptr;
        const KrdDOID* pBookID = pBookDO != nullptr ? pBookDO->GetBookID() : nullptr;
        m_pBookID = pBookID != nullptr ? std::make_unique<KrdBookID>(pBookID->GetValue()) : nullptr;
    } else {
        // A briefcase entry names a note of a book: read the note from that book's table.
        std::uint32_t lBookID = 0;
        // For example, an entry with ID 5 and MOID 12 gives binder id 5 and sends the read to note
        // 12 of the book named by the entry.
        std::uint32_t lBinderID = 0;
        std::uint32_t lNoteID = 0;
        // An entry whose identities cannot be read names no note.
        if (!ReadIdentity(io_Table, kBookIDField, lBookID) ||
            !ReadIdentity(io_Table, kIDField, lBinderID) ||
            !ReadIdentity(io_Table, kArticleIDField, lNoteID)) {
            return false;
        }
        m_pBookID = std::make_unique<KrdBookID>(lBookID);
        m_pBinderID = std::make_unique<KrdBinderID>(lBinderID);
        KrdBook* pBook = m_pLibrary != nullptr ? m_pLibrary->GetBook(m_pBookID.get()) : nullptr;
        if (pBook == nullptr) {
            return false;
        }
        // The note now belongs to the entry's book, whatever book it had before, so later counts
        // and packet lookups go to the right tables.
        m_pOwner = pBook;
        pBookTable = OpenBookKindTable(*pBook, KrdLibraryKind::kAnnotationTable, kOpenForReading,
                                       kShareable);
        if (!pBookTable || pBookTable->SeekUInt32(lNoteID, kIDTag, true) != 0) {
            return false;
        }
        // From here on the fields come from the book's record. pBookTable has to live until the
        // end of the method, as pRecord points into it.
        pRecord = pBookTable.get();
        // The name follows the record, so that the packet id is read for a briefcase entry's note
        // as well.
        tableName = AnnotationTableName;
    }
    if (tableName == AnnotationTableName) {
        // A failed read leaves the packet the note already has.
        static_cast<void>(pRecord->GetUInt32(kPacketIDField, m_lPacketID));
    }
    // A note whose own or article identity cannot be read would be written back as another.
    std::uint32_t lValue = 0;
    if (!ReadIdentity(*pRecord, kIDField, lValue)) {
        return false;
    }
    m_pOwnID = std::make_unique<KrdDOID>(lValue);
    lValue = 0;
    if (!ReadIdentity(*pRecord, kArticleIDField, lValue)) {
        return false;
    }
    SetArticleID(lValue);
    ReadDate(*pRecord, kCreationDateField, m_CreationDate);
    ReadDate(*pRecord, kModificationDateField, m_ModificationDate);
    m_Content.clear();
    // A failed read leaves the default: an empty note in the first paragraph.
    static_cast<void>(pRecord->GetString(kContentField, m_Content));
    char cParagraph = 0;
    static_cast<void>(pRecord->GetChar(kParagraphField, cParagraph));
    m_Paragraph = static_cast<std::uint8_t>(cParagraph);
    // The tree fields where the table has them (a note in a tree of records), and NAME.
    if (!KrdHierarchicalDO::ReadRecord(*pRecord)) {
        return false;
    }
    // The object may have been reused for a note of another article, so a title held from before
    // no longer applies.
    m_ArticleTitle.clear();
    if (bBriefcase) {
        // The position within the briefcase replaces the one the book's record may have given.
        // This has to come after the base class has read its tree fields, which would otherwise
        // overwrite it. A failed read leaves the number as it was.
        std::uint32_t lChildNumber = 0;
        if (io_Table.GetUInt32(kChildNumberField, lChildNumber) == 0) {
            SetChildNumber(lChildNumber);
        }
    }
    return true;
}

bool KrdAnnotationDO::WriteRecord(KrdTable& io_Table) {
    wstring tableName;
    io_Table.GetTableName(tableName);
    if (tableName == BriefcaseTableName) {
        // An entry is only a reference, made of book id and note id. Text, dates and paragraph
        // stay in the book's own table and are not written here.
        if (!m_pBookID || !m_pOwnID) {
            return false;
        }
        if (!StoreUInt32(io_Table, kBookIDField, m_pBookID->GetValue()) ||
            !StoreUInt32(io_Table, kArticleIDField, m_pOwnID->GetValue())) {
            return false;  // the table keeps the cause
        }
    } else {
        // The packet id is stored only in the book's annotation table; a note table of another
        // name gets the remaining fields without it.
        if (tableName == AnnotationTableName &&
            !StoreUInt32(io_Table, kPacketIDField, m_lPacketID)) {
            return false;  // the table keeps the cause
        }
        // Without an article id the note could not be found again from its article, so nothing
        // more is written.
        if (GetLocalID() == nullptr) {
            return false;
        }
        if (!StoreUInt32(io_Table, kArticleIDField, GetArticleIDValue()) ||
            !WriteDate(io_Table, kCreationDateField, m_CreationDate) ||
            !WriteDate(io_Table, kModificationDateField, m_ModificationDate) ||
            !StoreString(io_Table, kContentField, m_Content) ||
            !StoreByte(io_Table, kParagraphField, m_Paragraph)) {
            return false;  // the table keeps the cause
        }
    }
    if (!KrdDO::WriteRecord(io_Table)) {
        return false;
    }
    if (m_bNew) {
        // Cleared before the count is scheduled, so a second write of the same object, even while
        // the lock is still held, does not count the note twice. The callback uses this object,
        // which therefore has to exist until the lock is given back.
        m_bNew = false;
        // Written by a data source that holds its table's lock, the note is counted once the
        // lock is given back (the count opens the book's tree).
        KrdHeldTableLock::RunWhenReleased([this] {
            try {
                // A count that cannot be written keeps its old value, as a tree that cannot
                // be opened does; the note itself is stored, and the write that stored it
                // has answered already.
                static_cast<void>(UpdateArticleNoteCount(true));
            } catch (const KruException&) {
                // A tree that cannot be opened keeps its count; the note itself is stored.
            }
        });
    }
    return true;
}

// ---- tables, counts and packets ----------------------------------------------------------------

std::unique_ptr<KrdTable> KrdAnnotationDO::OpenAnnotationsTable(int in_lOpenArgument,
                                                                bool in_bShareable) {
    KrdBook* pBook = GetOwnerBook();
    wstring path;
    // The path found here only decides whether to go on; OpenBookKindTable looks up its own path
    // at the data folder.
    if (pBook == nullptr ||
        !pBook->GetAnnotationTablePath(KrdLibraryKind::kAnnotationTable, path)) {
        return nullptr;
    }
    return OpenBookKindTable(*pBook, KrdLibraryKind::kAnnotationTable, in_lOpenArgument,
                             in_bShareable);
}

std::unique_ptr<KrdTagValueListDS> KrdAnnotationDO::GetPacketList() {
    KrdBook* pBook = GetOwnerBook();
    if (pBook == nullptr) {
        return nullptr;
    }
    wstring path;
    if (!pBook->GetKindPath(path, KrdLibraryKind::kAnnotationPacketsTable,
                            KrdPathLocation::kDataOnly, false)) {
        return nullptr;
    }
    auto pList = std::make_unique<KrdTagValueListDS>(KrdDSType::kAnnotationPackets);
    pList->SetOwner(pBook);
    pList->SetBookID(m_pBookID.get());
    if (!pList->Open(path, pBook->GetTableType(), 0, KrdDOType::kAnnotationPacket, kShareable)) {
        return nullptr;
    }
    pList->SetTagName(kIDTag);
    // Narrows the list to the record whose ID equals this note's packet id, so First yields the
    // note's own packet.
    pList->SetKey(m_lPacketID, kNoSecondKey, kKeyKind32);
    return pList;
}

std::unique_ptr<KrdAnnotationPacketDO> KrdAnnotationDO::GetPacket() {
    std::unique_ptr<KrdTagValueListDS> pList = GetPacketList();
    if (!pList) {
        return nullptr;
    }
    std::unique_ptr<KrdDO> pFirst = pList->First();
    // The type is checked before ownership is released, so an object of another type is still
    // freed by pFirst.
    if (dynamic_cast<KrdAnnotationPacketDO*>(pFirst.get()) == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<KrdAnnotationPacketDO>(
        static_cast<KrdAnnotationPacketDO*>(pFirst.release()));
}

std::uint32_t KrdAnnotationDO::CountArticleNotes() {
    KrdBook* pBook = GetOwnerBook();
    // A stand-alone article object with just book and id is enough to select the notes. The caller
    // has to make sure that there is an owner book.
    KrdQLMediaDO article(pBook, KrdLocalMOID(GetArticleIDValue()));
    auto* pList = dynamic_cast<KrdTagValueListDS*>(
        pBook->CreateDS(KrdDSType::kArticleAnnotations, &article, nullptr));
    if (pList == nullptr) {
        return 0;
    }
    std::uint32_t lCount = 0;
    const std::uint32_t lOwnID = m_pOwnID ? m_pOwnID->GetValue() : 0;
    for (std::unique_ptr<KrdDO> pNote = pList->First(); pNote; pNote = pList->Next(pNote.get())) {
        const KrdDOID* pID = pNote->GetID(nullptr, false);
        // The note itself is left out because it is about to be removed but still stored: with
        // four notes in the list, this one among them, the answer is 3. A note without an id
        // leaves nothing out.
        if (!m_pOwnID || pID == nullptr || pID->GetValue() != lOwnID) {
            ++lCount;
        }
    }
    // The list belongs to the book and has to be given back, not deleted; it may not be used after
    // this.
    pBook->ReleaseDS(pList);
    return lCount;
}

bool KrdAnnotationDO::UpdateArticleNoteCount(bool in_bIncrement) {
    KrdBook* pBook = GetOwnerBook();
    // False means that nothing was written: no book, no article id, or no record of the article in
    // the tree.
    if (pBook == nullptr || GetLocalID() == nullptr) {
        return false;
    }
    std::unique_ptr<KrdTable> pTree = pBook->OpenTreeTable(0);
    if (!pTree || pTree->SeekUInt32(GetArticleIDValue(), kIDTag, true) != 0) {
        return false;
    }
    // A failed read leaves the default: a count that cannot be read (a damaged memo) starts
    // again from an empty counter, and the write below mends the record.
    wstring text;
    static_cast<void>(pTree->GetString(kNoteCountField, text));
    PackedCounterText counter;
    counter.InitFromText(text);
    if (in_bIncrement) {
        counter.Increment();
    } else if (counter.GetCounter() >= PackedCounterText::kMaxCounter) {
        // A counter at its limit may stand for more notes than it can hold: count them. The
        // counter is written back from 0 up, keeping its two values.
        std::uint32_t lNotes = CountArticleNotes();
        // Keeps the loop below within what the counter can hold. If more notes remain than that,
        // the counter stays at its limit and the next removal counts again.
        if (lNotes > PackedCounterText::kMaxCounter) {
            lNotes = PackedCounterText::kMaxCounter;
        }
        // The seek of the count's list may have moved this table object's file: find the
        // article again.
        if (pTree->SeekUInt32(GetArticleIDValue(), kIDTag, true) != 0) {
            return false;
        }
        // The two values share the text with the counter, and the new counter starts from an empty
        // text, so they are saved here and put back after counting up. No Decrement follows, as
        // the recount has already left this note out.
        std::int32_t lSecond = 0;
        const std::int32_t lFirst = counter.GetValues(&lSecond);
        PackedCounterText recounted;
        recounted.InitFromText(wstring());
        for (std::uint32_t i = 0; i < lNotes; ++i) {
            recounted.Increment();
        }
        recounted.SetValues(lFirst, lSecond);
        counter = recounted;
    } else {
        counter.Decrement();
    }
    // Flush runs only when the assignment succeeded, and true means that both did.
    return pTree->AssignString(kNoteCountField, counter.GetText()) == 0 && pTree->Flush() == 0;
}

bool KrdAnnotationDO::RemovePacketIfEmpty() {
    KrdBook* pBook = GetOwnerBook();
    std::unique_ptr<KrdTagValueListDS> pPackets = GetPacketList();
    if (pBook == nullptr || !pPackets) {
        return false;
    }
    std::unique_ptr<KrdDO> pFirst = pPackets->First();
    auto* pPacket = dynamic_cast<KrdAnnotationPacketDO*>(pFirst.get());
    if (pPacket == nullptr) {
        return false;
    }
    KrdDS* pSource = pBook->CreateDS(KrdDSType::kPacketAnnotations, pPacket, nullptr);
    auto* pNotes = dynamic_cast<KrdTagValueListDS*>(pSource);
    if (pNotes == nullptr) {
        if (pSource != nullptr) {
            pBook->ReleaseDS(pSource);
        }
        return false;
    }
    std::unique_ptr<KrdDO> pNote = pNotes->First();
    // Runs before the note is removed, so a packet with one note counts as empty: that one is the
    // note about to go. With two notes Next finds the second and the packet stays. The result of
    // the method tells that the check was made, not that the packet was removed.
    const bool bLast = !pNote || !pNotes->Next(pNote.get());
    pBook->ReleaseDS(pNotes);
    if (bLast) {
        pPackets->Remove(*pPacket);
    }
    return true;
}

bool KrdAnnotationDO::PrepareRemoval() {
    // The count and the packet are handled independently: a failed count does not keep an empty
    // packet alive, and only the count decides the answer.
    const bool bCounted = UpdateArticleNoteCount(false);
    // The default packet is kept even when its last note goes.
    if (m_lPacketID > kDefaultPacketID) {
        RemovePacketIfEmpty();
    }
    return bCounted;
}

// ---- media slots -------------------------------------------------------------------------------

KrdMediaType KrdAnnotationDO::GetMediaType() const {
    // While the book reports a place type of its own, that type takes precedence over the note's;
    // kUndefined means there is none.
    if (const KrdMediaType lPlaceType = GetUnloadedBookPlaceType(GetOwnerBook());
        lPlaceType != KrdMediaType::kUndefined) {
        return lPlaceType;
    }
    return KrdMediaType::kAnnotation;
}

std::uint16_t KrdAnnotationDO::GetMediaFormat() const {
    return kHtmlFormat;
}

std::uint8_t KrdAnnotationDO::GetPlacement() const {
    return kAnnotationOwnPagePlacement;
}

KrdBookDO* KrdAnnotationDO::GetBookDO() {
    KrdBook* pBook = GetOwnerBook();
    return pBook != nullptr ? pBook->GetBookDO() : nullptr;
}

std::unique_ptr<KrdDO> KrdAnnotationDO::GetParent() const {
    KrdBook* pBook = GetOwnerBook();
    if (pBook == nullptr) {
        return nullptr;
    }
    // Article id 0 stands for unknown. It triggers the lookup by the note's own id and, if still 0
    // afterwards, ends in null.
    std::uint32_t lArticleID = GetArticleIDValue();
    if (lArticleID == 0 && m_pOwnID) {
        // A note known only by its id: its stored record names the article.
        const KrdAnnotationDO stored(pBook, *m_pOwnID);
        lArticleID = stored.GetArticleIDValue();
    }
    // The tree is opened only once the book's attributes are loaded; until then the note answers
    // as having no parent.
    if (lArticleID == 0 || !pBook->IsAttributesLoaded()) {
        return nullptr;
    }
    std::unique_ptr<KrdTable> pTree = pBook->OpenTreeTable(1);
    if (!pTree || pTree->SeekUInt32(lArticleID, kIDTag, true) != 0) {
        return nullptr;
    }
    auto pArticle = std::make_unique<KrdQLMediaDO>();
    // The owner is set before the record is read, so the article knows its book while it takes in
    // the fields.
    pArticle->SetOwner(pBook);
    if (!pArticle->ReadRecord(*pTree)) {
        return nullptr;
    }
    return pArticle;
}

std::unique_ptr<KrdQLMediaDO> KrdAnnotationDO::GetArticle() const {
    std::unique_ptr<KrdDO> pParent = GetParent();
    // As in GetPacket, the check comes before the release, so ownership passes to the caller only
    // for an object of the right type.
    if (dynamic_cast<KrdQLMediaDO*>(pParent.get()) == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<KrdQLMediaDO>(static_cast<KrdQLMediaDO*>(pParent.release()));
}

bool KrdAnnotationDO::IsSameInBook(const KrdDO& in_Other) const {
    // GetBookID and GetID are not const, hence the cast; passing false for create keeps GetID from
    // adding an id to the other object.
    auto& other = const_cast<KrdDO&>(in_Other);
    const KrdDOID* pOtherBook = other.GetBookID();
    const KrdDOID* pOtherID = other.GetID(nullptr, false);
    const KrdDOID* pParent = GetParentID();
    // Compares this note's parent id, not its own id, with the other object's id: a note of book 3
    // under parent 40 matches the object with id 40 of book 3. If any of the four ids is missing,
    // the answer is false.
    return m_pBookID && pOtherBook != nullptr && pParent != nullptr && pOtherID != nullptr &&
           m_pBookID->GetValue() == pOtherBook->GetValue() &&
           pParent->GetValue() == pOtherID->GetValue();
}

// ---- KrdReadingPlace

KrdReadingPlaceKind KrdAnnotationDO::GetReadingPlace(const KrdDO*& /*io_pArticle*/,
                                                     wstring& /*io_URL*/,
                                                     wstring& /*io_Title*/) const {
    // Reports only the kind; article, URL and title keep whatever the caller passed in.
    return KrdReadingPlaceKind::kAnnotation;
}
