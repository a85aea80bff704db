/*
 * Holds the data of one annotation packet and moves it to and from two table layouts, told apart
 * by the table's name. The packets table carries an id and a modification date; the other layout
 * carries the ISBN and name of a book and marks the packet as exported. The packet id also decides
 * whether this is the user's own packet, whose shown name comes from the preferences and not from
 * the record. SetOwner supplies the library and book that the shown name, the book path and the
 * search for annotations depend on.
 */
#include "pages/KrdAnnotationPacketDO.h"

#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdLibraryNames.h"
#include "datamodel/KrdTagListDS.h"
#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "library/KrdLibrary.h"
#include "library/KrdQLBook.h"
#include "pages/KrdPageFields.h"
#include "storage/KrdTable.h"

namespace {

// The packet id of a book's default packet, the user's own annotations.
// The data-source type that lists a packet's annotations.
// Dates are stored as "MM/DD/YYYY".
// The sort key of a packet whose name gives none: after the default packet's empty key,
// before every named packet.
constexpr char16_t kNamelessSortKey = u'\x0001';

// Used for fields a packet can do without: ReadRecord carries on with an empty text, whereas an
// unreadable id makes it fail.
wstring ReadText(KrdTable& io_Table, const char* in_pField) {
    wstring text;
    // A failed read leaves the default: an empty text.
    static_cast<void>(io_Table.GetString(in_pField, text));
    return text;
}

// ReadRecord and WriteRecord both choose their fields by this test, so the two must stay in step.
bool IsPacketTable(KrdTable& io_Table) {
    wstring name;
    io_Table.GetTableName(name);
    return name == AnnotationPacketsTableName;
}

}  // namespace

// The child type is the same source type that HasAnnotations opens. The constructors taking a book
// record delegate here, so they get both types too.
KrdAnnotationPacketDO::KrdAnnotationPacketDO() {
    m_lDOType = KrdDOType::kAnnotationPacket;
    m_lChildDSType = KrdDSType::kPacketAnnotations;
}

// A null record gives a packet with no book. The packet id is left unset in either case and has to
// be given later, by SetID, SetDefaultPacketID or ReadRecord.
KrdAnnotationPacketDO::KrdAnnotationPacketDO(const KrdBookDO* in_pBookRecord)
    : KrdAnnotationPacketDO() {
    if (in_pBookRecord == nullptr) {
        return;
    }
    m_ISBN = in_pBookRecord->GetISBN();
    in_pBookRecord->GetDisplayName(m_BookName, 0);
    if (KrdBook* pBook = in_pBookRecord->GetBook()) {
        SetBook(pBook);
    }
}

KrdAnnotationPacketDO::KrdAnnotationPacketDO(const KrdBookDO& in_BookRecord)
    : KrdAnnotationPacketDO(&in_BookRecord) {}

// The ids are owned, so the copy gets objects of its own; library and book are plain pointers that
// both packets share. A field added to the class must be added to this list as well, or copies and
// clones lose its value.
KrdAnnotationPacketDO::KrdAnnotationPacketDO(const KrdAnnotationPacketDO& in_Other)
    : KrdHierarchicalDO(in_Other),
      m_pPacketID(in_Other.m_pPacketID ? std::make_unique<KrdDOID>(in_Other.m_pPacketID->GetValue())
                                       : nullptr),
      m_pLibrary(in_Other.m_pLibrary),
      m_pBook(in_Other.m_pBook),
      m_pBookID(in_Other.m_pBookID ? std::make_unique<KrdBookID>(*in_Other.m_pBookID) : nullptr),
      m_CreationDate(in_Other.m_CreationDate),
      m_ModificationDate(in_Other.m_ModificationDate),
      m_Author(in_Other.m_Author),
      m_Description(in_Other.m_Description),
      m_ISBN(in_Other.m_ISBN),
      m_BookName(in_Other.m_BookName),
      m_bExported(in_Other.m_bExported) {}

KrdAnnotationPacketDO::~KrdAnnotationPacketDO() = default;

std::unique_ptr<KrdDO> KrdAnnotationPacketDO::Clone() const {
    return std::make_unique<KrdAnnotationPacketDO>(*this);
}

// The user's own packet ignores its stored name and the flags; without a library its shown name is
// empty.
wstring& KrdAnnotationPacketDO::GetDisplayName(wstring& io_Out, int in_lFlags) const {
    if (!IsDefaultPacket()) {
        return KrdHierarchicalDO::GetDisplayName(io_Out, in_lFlags);
    }
    io_Out =
        m_pLibrary != nullptr ? m_pLibrary->GetUserPreferences().GetAnnotationMyTitle() : wstring();
    return io_Out;
}

// The sort key is looked at after the base class has taken the name. The id should be set before
// the name, because a packet not yet known as the default one can be given the nameless key here.
void KrdAnnotationPacketDO::SetName(const wstring& in_Name) {
    KrdHierarchicalDO::SetName(in_Name);
    if (IsDefaultPacket()) {
        return;
    }
    wstring key;
    if (GetSortKey(key).empty()) {
        SetSortKey(wstring(1, kNamelessSortKey));
    }
}

// Only the packet ids are compared, not the books they belong to. Two packets without ids are
// never the same.
bool KrdAnnotationPacketDO::IsSame(const KrdDO& in_Other) const {
    const auto* pOther = dynamic_cast<const KrdAnnotationPacketDO*>(&in_Other);
    return pOther != nullptr && m_pPacketID && pOther->m_pPacketID &&
           m_pPacketID->GetValue() == pOther->m_pPacketID->GetValue();
}

// Accepts a library or a book; any other owner changes nothing. A book also brings its library and
// a copy of its id, while a library leaves a book set earlier in place.
void KrdAnnotationPacketDO::SetOwner(KrdDSFactory* in_pOwner) {
    if (auto* pLibrary = KrdLibrary::FromFactory(in_pOwner)) {
        m_pLibrary = pLibrary;
    } else if (auto* pBook = KrdBook::FromFactory(in_pOwner)) {
        m_pBook = pBook;
        m_pLibrary = pBook->GetLibrary();
        const KrdDOID* pBookID = pBook->GetBookID();
        m_pBookID = pBookID ? std::make_unique<KrdBookID>(pBookID->GetValue()) : nullptr;
    }
}

// The exported flag is set by the layout that was read. Once the id is read, only the base class's
// answer decides the result.
bool KrdAnnotationPacketDO::ReadRecord(KrdTable& io_Table) {
    if (IsPacketTable(io_Table)) {
        // A packet whose identity cannot be read would be written back as another.
        std::uint32_t lID = 0;
        if (!ReadIdentity(io_Table, "ID", lID)) {
            return false;
        }
        m_pPacketID = std::make_unique<KrdDOID>(lID);
        ReadDate(io_Table, "MODDATE", m_ModificationDate);
        m_bExported = false;
    } else {
        m_ISBN = ReadText(io_Table, "ISBN");
        m_BookName = ReadText(io_Table, "BOOKNAME");
        m_bExported = true;
    }
    ReadDate(io_Table, "CREATDATE", m_CreationDate);
    m_Description = ReadText(io_Table, "DESCRIPT");
    m_Author = ReadText(io_Table, "AUTHOR");
    return KrdDO::ReadRecord(io_Table);
}

bool KrdAnnotationPacketDO::WriteRecord(KrdTable& io_Table) {
    // The second branch takes in both ISBN and book name, since "&&" binds tighter than "?:".
    const bool bOwn = IsPacketTable(io_Table) ? WriteDate(io_Table, "MODDATE", m_ModificationDate)
                                              : StoreString(io_Table, "ISBN", m_ISBN) &&
                                                    StoreString(io_Table, "BOOKNAME", m_BookName);
    // The chain stops at the first field that fails, so the fields after it are not stored.
    return bOwn && WriteDate(io_Table, "CREATDATE", m_CreationDate) &&
           StoreString(io_Table, "DESCRIPT", m_Description) &&
           StoreString(io_Table, "AUTHOR", m_Author) && KrdDO::WriteRecord(io_Table);
}

// Gives null when there is no id and in_bCreate is false; with in_bCreate a missing id is made as
// kNoDOID. The packet owns the result, and SetID, SetDefaultPacketID and ReadRecord replace the
// object, so the pointer must not be kept across them.
KrdDOID* KrdAnnotationPacketDO::GetID(const wstring*, bool in_bCreate) {
    if (!m_pPacketID && in_bCreate) {
        m_pPacketID = std::make_unique<KrdDOID>(kNoDOID);
    }
    return m_pPacketID.get();
}

bool KrdAnnotationPacketDO::SetID(const KrdDOID& in_ID) {
    m_pPacketID = std::make_unique<KrdDOID>(in_ID.GetValue());
    return true;
}

// Null until a book that has an id is set as the owner.
KrdDOID* KrdAnnotationPacketDO::GetBookID() {
    return m_pBookID.get();
}

void KrdAnnotationPacketDO::SetDefaultPacketID() {
    m_pPacketID = std::make_unique<KrdDOID>(kDefaultPacketID);
}

bool KrdAnnotationPacketDO::IsDefaultPacket() const {
    return GetPacketIDValue() == kDefaultPacketID;
}

// A packet without an id answers 0.
std::uint32_t KrdAnnotationPacketDO::GetPacketIDValue() const {
    return m_pPacketID ? m_pPacketID->GetValue() : 0;
}

// Needs a book; without one the answer is false. Only the first annotation is asked for, which is
// enough to tell whether there are any.
bool KrdAnnotationPacketDO::HasAnnotations() {
    if (m_pBook == nullptr) {
        return false;
    }
    // The book lists a packet's annotations by the packet given as the source's value.
    KrdDS* pSource = m_pBook->CreateDS(KrdDSType::kPacketAnnotations, this, nullptr);
    if (pSource == nullptr) {
        return false;
    }
    auto* pList = dynamic_cast<KrdTagListDS*>(pSource);
    // Worked out before the release, because the list is the source itself and must not be used
    // afterwards.
    const bool bAny = pList != nullptr && pList->First() != nullptr;
    m_pBook->ReleaseDS(pSource);
    return bAny;
}

// Null is ignored and does not detach the packet from its present book.
void KrdAnnotationPacketDO::SetBook(KrdBook* in_pBook) {
    if (in_pBook != nullptr) {
        SetOwner(in_pBook);
    }
}

wstring& KrdAnnotationPacketDO::GetBookPath(wstring& io_Out) const {
    io_Out = m_pBook != nullptr ? m_pBook->GetBookPath() : wstring();
    return io_Out;
}

// Sets the two texts that WriteRecord stores in the layout with a book's ISBN and name. The flag
// does not choose that layout; the table's name does.
void KrdAnnotationPacketDO::SetExported(const wstring& in_Isbn, const wstring& in_BookName) {
    m_bExported = true;
    m_ISBN = in_Isbn;
    m_BookName = in_BookName;
}
