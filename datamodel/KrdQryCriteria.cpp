/*
 * Holds the conditions a query is put together from: the query type, a search text, a media type,
 * a date range, a fixed condition and a node of a hierarchy. Text, media type, fixed condition and
 * node hand over their search text through GetQueryValue, while the date condition gives its kind
 * and ends through GetRange. Only the query type stores fields in a table; for the others
 * WriteRecord answers true and leaves the table alone. Identifiers and dates are owned and copied
 * with the object, whereas the owner pointer is shared between copies.
 */
#include "datamodel/KrdQryCriteria.h"

#include <algorithm>
#include <cstdio>

#include "datamodel/KrdDOType.h"
#include "datamodel/KrdIdentityField.h"
#include "datamodel/KrdMediaTypeWord.h"
#include "foundation/KruText.h"
#include "storage/KrdTable.h"

// These names are stored in "QRYNAME", and ReadRecord compares two of them exactly, so changing a
// spelling changes what existing rows mean. They are built at program start; static initialisers
// in other source files cannot rely on them being ready.
const wstring QueryNameKeyword = u"KEYWORD";
const wstring QueryNameText = u"TEXT";
const wstring QueryNameTitle = u"TITLE";
const wstring QueryNameSubject = u"SUBJECT";
const wstring QueryNameMedia = u"MEDIA";

namespace {

// Code unit by code unit; a prefix sorts first.
KrdDOCompareResult CompareQueryUnits(const wstring& in_First, const wstring& in_Second) {
    // Only the sign of compare's result is defined, so it is mapped to the three results and not
    // passed on.
    const int lOrder = in_First.compare(in_Second);
    return lOrder < 0 ? kDOBefore : (lOrder > 0 ? kDOAfter : kDOEqual);
}

// Takes the identifier class as a parameter so that a copied media type identifier stays a
// KrdMediaTypeID, the class SetID insists on. Null stays null.
template <typename Id>
std::unique_ptr<Id> CopyID(const std::unique_ptr<Id>& in_pID) {
    return in_pID ? std::make_unique<Id>(in_pID->GetValue()) : nullptr;
}

std::unique_ptr<KruDate> CopyDate(const KruDate* in_pDate) {
    return in_pDate != nullptr ? std::make_unique<KruDate>(*in_pDate) : nullptr;
}

}  // namespace

// ---- KrdQryTypeDO

KrdQryTypeDO::KrdQryTypeDO() {
    m_lDOType = KrdDOType::kQryType;
    m_lChildDSType = KrdDSType::kQueryResult;
}

// The kind passed in and the type code kept are separate sets of constants, so each case
// translates one into the other. An unknown kind keeps the default name and type.
KrdQryTypeDO::KrdQryTypeDO(int in_lKind) : KrdQryTypeDO() {
    switch (in_lKind) {
        case KrdQueryKind::kKeyword:
            m_QueryName = QueryNameKeyword;
            m_lQueryType = KrdQueryType::kKeyword;
            break;
        case KrdQueryKind::kText:
            m_QueryName = QueryNameText;
            m_lQueryType = KrdQueryType::kText;
            break;
        case KrdQueryKind::kTitle:
            m_QueryName = QueryNameTitle;
            m_lQueryType = KrdQueryType::kTitle;
            break;
        case KrdQueryKind::kSubject:
            m_QueryName = QueryNameSubject;
            m_lQueryType = KrdQueryType::kSubject;
            break;
        case KrdQueryKind::kMedia:
            m_QueryName = QueryNameMedia;
            m_lQueryType = KrdQueryType::kMedia;
            break;
        default:
            break;
    }
}

KrdQryTypeDO::KrdQryTypeDO(const KrdQryTypeDO& in_Other)
    : KrdDO(in_Other), m_QueryName(in_Other.m_QueryName), m_lQueryType(in_Other.m_lQueryType) {}

KrdQryTypeDO::~KrdQryTypeDO() = default;

KrdDOCompareResult KrdQryTypeDO::Compare(const KrdDO& in_Other, bool) const {
    const auto* pOther = dynamic_cast<const KrdQryTypeDO*>(&in_Other);
    if (pOther == nullptr) {
        return kDONotComparable;
    }
    // Case is ignored first and decides only between names that are otherwise alike: "TEXT" comes
    // before "text", since capitals have lower code units. So two names are equal here only when
    // they match exactly, which agrees with IsSame.
    const KrdDOCompareResult result =
        CompareQueryUnits(ToLowerText(m_QueryName), ToLowerText(pOther->m_QueryName));
    return result != kDOEqual ? result : CompareQueryUnits(m_QueryName, pOther->m_QueryName);
}

int KrdQryTypeDO::GetReserved() const {
    return 0;
}

std::unique_ptr<KrdDO> KrdQryTypeDO::Clone() const {
    return std::make_unique<KrdQryTypeDO>(*this);
}

// The name must match exactly, case included; the type code is not compared.
bool KrdQryTypeDO::IsSame(const KrdDO& in_Other) const {
    const auto* pOther = dynamic_cast<const KrdQryTypeDO*>(&in_Other);
    return pOther != nullptr && pOther->m_QueryName == m_QueryName;
}

bool KrdQryTypeDO::ReadRecord(KrdTable& io_Table) {
    // A failed read leaves the default (a field this table lacks reads as empty or 0), but an
    // identity that cannot be read fails the read: the object would take another identity.
    m_QueryName.clear();
    static_cast<void>(io_Table.GetString("QRYNAME", m_QueryName));
    // A blank type field reads as no type.
    wstring type;
    static_cast<void>(io_Table.GetString("QRYTYPE", type));
    // Only the first code unit counts, cut to its low byte: a unit of 0x0141 is taken as 0x41. The
    // emptiness test has to come first, as an empty text has no type character to look at.
    m_lQueryType = type.empty() ? KrdQueryType::kNone
                                : QueryTypeFromStored(static_cast<std::uint8_t>(type[0]));
    // Rows of older tables name the two text zones without a type code.
    if (m_lQueryType == KrdQueryType::kNone) {
        // The name is consulted only when the code gave no type, so a known code wins over the
        // name. Other names stay without a type.
        if (m_QueryName == QueryNameTitle) {
            m_lQueryType = KrdQueryType::kTitle;
        } else if (m_QueryName == QueryNameText) {
            m_lQueryType = KrdQueryType::kText;
        }
    }
    // Only the base read decides the result; a missing name or type field does not fail the
    // record.
    return KrdDO::ReadRecord(io_Table);
}

bool KrdQryTypeDO::WriteRecord(KrdTable& io_Table) {
    // A type that ReadRecord took from the name is stored as a code here, so a row written back no
    // longer depends on its name for the type. Storing stops at the first field that fails.
    return StoreString(io_Table, "QRYNAME", m_QueryName) &&
           StoreByte(io_Table, "QRYTYPE", StoredQueryType(m_lQueryType)) &&
           KrdDO::WriteRecord(io_Table);
}

// A query type has no identifier, and asking for one to be created does not change that: callers
// must be ready for null.
KrdDOID* KrdQryTypeDO::GetID(const wstring*, bool) {
    return nullptr;
}

// The identifier is accepted and dropped; true does not mean that GetID will return it.
bool KrdQryTypeDO::SetID(const KrdDOID&) {
    return true;
}

// ---- KrdQryStringDO

KrdQryStringDO::KrdQryStringDO() {
    m_lDOType = KrdDOType::kQryString;
    m_lChildDSType = KrdDSType::kNoChildren;
}

// The search text is kept as the object's name, with no field of its own.
KrdQryStringDO::KrdQryStringDO(const wstring& in_Text) : KrdQryStringDO() {
    SetName(in_Text);
}

KrdQryStringDO::KrdQryStringDO(const KrdQryStringDO& in_Other)
    : KrdDO(in_Other), m_lCount(in_Other.m_lCount) {}

KrdQryStringDO::~KrdQryStringDO() = default;

int KrdQryStringDO::GetReserved() const {
    return 0;
}

std::unique_ptr<KrdDO> KrdQryStringDO::Clone() const {
    return std::make_unique<KrdQryStringDO>(*this);
}

bool KrdQryStringDO::ReadRecord(KrdTable& io_Table) {
    // A failed read leaves the default (a field this table lacks reads as empty or 0), but an
    // identity that cannot be read fails the read: the object would take another identity.
    m_lCount = 0;
    // The count was set to 0 beforehand, so an object read a second time does not keep the count
    // of its former record.
    static_cast<void>(io_Table.GetUInt32("COUNT", m_lCount));
    return KrdDO::ReadRecord(io_Table);
}

// Nothing is stored for a search text, its count included; true only lets the caller carry on.
bool KrdQryStringDO::WriteRecord(KrdTable&) {
    return true;
}

bool KrdQryStringDO::SetID(const KrdDOID&) {
    return true;
}

wstring& KrdQryStringDO::GetQueryValue(wstring& io_Out) const {
    return GetText(io_Out, 0);
}

// ---- KrdQryIDDO

KrdQryIDDO::KrdQryIDDO() {
    m_lDOType = KrdDOType::kQryID;
    m_lChildDSType = KrdDSType::kNoChildren;
}

KrdQryIDDO::KrdQryIDDO(KrdMediaType in_lMediaType) : KrdQryIDDO() {
    m_pMediaTypeID = std::make_unique<KrdMediaTypeID>(KindNumber(in_lMediaType));
}

KrdQryIDDO::KrdQryIDDO(const KrdQryIDDO& in_Other)
    : KrdDO(in_Other),
      m_pMediaTypeID(CopyID(in_Other.m_pMediaTypeID)),
      m_pOwner(in_Other.m_pOwner) {}

KrdQryIDDO::~KrdQryIDDO() = default;

int KrdQryIDDO::GetReserved() const {
    return 0;
}

std::unique_ptr<KrdDO> KrdQryIDDO::Clone() const {
    return std::make_unique<KrdQryIDDO>(*this);
}

// Two conditions without a media type are not the same, and such an object is not even the same as
// itself. With equal media types the base class's test must agree too.
bool KrdQryIDDO::IsSame(const KrdDO& in_Other) const {
    const auto* pOther = dynamic_cast<const KrdQryIDDO*>(&in_Other);
    if (pOther == nullptr || !m_pMediaTypeID || !pOther->m_pMediaTypeID) {
        return false;
    }
    return m_pMediaTypeID->GetValue() == pOther->m_pMediaTypeID->GetValue() &&
           KrdDO::IsSame(in_Other);
}

// The pointer is only kept, never deleted here, and copies of the object take it over as it is.
void KrdQryIDDO::SetOwner(KrdDSFactory* in_pOwner) {
    m_pOwner = in_pOwner;
}

bool KrdQryIDDO::ReadRecord(KrdTable& io_Table) {
    // A failed read leaves the default (a field this table lacks reads as empty or 0), but an
    // identity that cannot be read fails the read: the object would take another identity.
    std::uint32_t lValue = 0;
    // The value goes into a local first, so a failed read leaves the former media type in place.
    if (!ReadIdentity(io_Table, "ID", lValue)) {
        return false;
    }
    m_pMediaTypeID = std::make_unique<KrdMediaTypeID>(lValue);
    return KrdDO::ReadRecord(io_Table);
}

bool KrdQryIDDO::WriteRecord(KrdTable&) {
    return true;
}

KrdDOID* KrdQryIDDO::GetID(const wstring*, bool in_bCreate) {
    if (in_bCreate && !m_pMediaTypeID) {
        // From here on the object counts as having a media type, and GetQueryValue makes a word of
        // this value instead of answering an empty text.
        m_pMediaTypeID = std::make_unique<KrdMediaTypeID>(kNoDOID);
    }
    return m_pMediaTypeID.get();
}

// Only a media type identifier is accepted. The number of a plain KrdDOID could be that of
// something else, so it is refused and the present media type stays.
bool KrdQryIDDO::SetID(const KrdDOID& in_ID) {
    if (dynamic_cast<const KrdMediaTypeID*>(&in_ID) == nullptr) {
        return false;
    }
    m_pMediaTypeID = std::make_unique<KrdMediaTypeID>(in_ID.GetValue());
    return true;
}

// The word carries only the low byte of the value: 12 and 0x10C both give "QLMED0c".
wstring& KrdQryIDDO::GetQueryValue(wstring& io_Out) const {
    // Without a media type there is nothing to search for: no word rather than a guess.
    io_Out = m_pMediaTypeID ? MakeMediaTypeWord(m_pMediaTypeID->GetValue()) : wstring();
    return io_Out;
}

KrdMediaType KrdQryIDDO::GetMediaTypeValue() const {
    return m_pMediaTypeID ? MediaTypeFromStored(m_pMediaTypeID->GetValue())
                          : KrdMediaType::kUndefined;
}

// ---- KrdQryDateDO

KrdQryDateDO::KrdQryDateDO() {
    m_lDOType = KrdDOType::kQryDate;
    m_lChildDSType = KrdDSType::kNoChildren;
}

KrdQryDateDO::KrdQryDateDO(const KrdQryDateDO& in_Other)
    : KrdDO(in_Other),
      m_lKind(in_Other.m_lKind),
      m_pFrom(CopyDate(in_Other.m_pFrom.get())),
      m_pTo(CopyDate(in_Other.m_pTo.get())) {}

KrdQryDateDO::~KrdQryDateDO() = default;

int KrdQryDateDO::GetReserved() const {
    return 0;
}

std::unique_ptr<KrdDO> KrdQryDateDO::Clone() const {
    return std::make_unique<KrdQryDateDO>(*this);
}

// A date condition cannot be read from a record; it is filled through SetRange, and a range
// already set is left as it was.
bool KrdQryDateDO::ReadRecord(KrdTable&) {
    return false;
}

bool KrdQryDateDO::WriteRecord(KrdTable&) {
    return true;
}

bool KrdQryDateDO::SetID(const KrdDOID&) {
    return true;
}

void KrdQryDateDO::SetRange(std::int32_t in_lKind, const KruDate& in_From, const KruDate* in_pTo) {
    m_lKind = in_lKind;
    m_pFrom = std::make_unique<KruDate>(in_From);
    // The second date is kept for the range kind alone; with another kind a date passed in is
    // ignored and an earlier one is dropped. A range given without a second date is kept open,
    // with null for its end.
    m_pTo = in_lKind == KrdQryDateKind::kRange ? CopyDate(in_pTo) : nullptr;
}

// Without a kind the answer is false and the three arguments are left untouched. Otherwise the
// pointers lead to dates this object owns: they end with the next SetRange or with the object, and
// the second may be null.
bool KrdQryDateDO::GetRange(std::int32_t& io_lKind, const KruDate*& io_pFrom,
                            const KruDate*& io_pTo) const {
    if (m_lKind == KrdQryDateKind::kNone) {
        return false;
    }
    io_lKind = m_lKind;
    io_pFrom = m_pFrom.get();
    io_pTo = m_pTo.get();
    return true;
}

// ---- KrdQryFixedDO

KrdQryFixedDO::KrdQryFixedDO() {
    m_lDOType = KrdDOType::kQryFixed;
    m_lChildDSType = KrdDSType::kNoChildren;
}

KrdQryFixedDO::KrdQryFixedDO(const KrdQryFixedDO& in_Other) : KrdDO(in_Other) {}

KrdQryFixedDO::~KrdQryFixedDO() = default;

int KrdQryFixedDO::GetReserved() const {
    return 0;
}

std::unique_ptr<KrdDO> KrdQryFixedDO::Clone() const {
    return std::make_unique<KrdQryFixedDO>(*this);
}

// There is no record form of the fixed condition, so a read is refused.
bool KrdQryFixedDO::ReadRecord(KrdTable&) {
    return false;
}

bool KrdQryFixedDO::WriteRecord(KrdTable&) {
    return true;
}

bool KrdQryFixedDO::SetID(const KrdDOID&) {
    return true;
}

// The text is the same for every object of this class, whatever its name.
wstring& KrdQryFixedDO::GetQueryValue(wstring& io_Out) const {
    io_Out = u"true";
    return io_Out;
}

// ---- KrdQryHierarchicalDO

KrdQryHierarchicalDO::KrdQryHierarchicalDO() {
    m_lDOType = KrdDOType::kQryHierarchical;
    m_lChildDSType = KrdDSType::kNone;
}

KrdQryHierarchicalDO::KrdQryHierarchicalDO(std::uint32_t in_lNodeId) : KrdQryHierarchicalDO() {
    m_pNodeID = std::make_unique<KrdDOID>(in_lNodeId);
}

KrdQryHierarchicalDO::KrdQryHierarchicalDO(const KrdQryHierarchicalDO& in_Other)
    : KrdHierarchicalDO(in_Other),
      m_pNodeID(CopyID(in_Other.m_pNodeID)),
      m_pOwner(in_Other.m_pOwner) {}

KrdQryHierarchicalDO::~KrdQryHierarchicalDO() = default;

int KrdQryHierarchicalDO::GetReserved() const {
    return 0;
}

std::unique_ptr<KrdDO> KrdQryHierarchicalDO::Clone() const {
    return std::make_unique<KrdQryHierarchicalDO>(*this);
}

// Both the node and the KrdDO test must agree; IsSameID asks about the node alone.
bool KrdQryHierarchicalDO::IsSame(const KrdDO& in_Other) const {
    return IsSameID(in_Other) && KrdDO::IsSame(in_Other);
}

// A missing identifier matches nothing, not even another missing one, so conditions without a node
// are not taken for the same node.
bool KrdQryHierarchicalDO::IsSameID(const KrdDO& in_Other) const {
    const auto* pOther = dynamic_cast<const KrdQryHierarchicalDO*>(&in_Other);
    return pOther != nullptr && m_pNodeID && pOther->m_pNodeID &&
           m_pNodeID->GetValue() == pOther->m_pNodeID->GetValue();
}

void KrdQryHierarchicalDO::SetOwner(KrdDSFactory* in_pOwner) {
    m_pOwner = in_pOwner;
}

bool KrdQryHierarchicalDO::ReadRecord(KrdTable& io_Table) {
    // A failed read leaves the default (a field this table lacks reads as empty or 0), but an
    // identity that cannot be read fails the read: the object would take another identity.
    std::uint32_t lValue = 0;
    if (!ReadIdentity(io_Table, "ID", lValue)) {
        return false;
    }
    m_pNodeID = std::make_unique<KrdDOID>(lValue);
    // Reading goes on in KrdHierarchicalDO and not straight in KrdDO, so that the class between
    // them gets its part of the record.
    return KrdHierarchicalDO::ReadRecord(io_Table);
}

bool KrdQryHierarchicalDO::WriteRecord(KrdTable&) {
    return true;
}

KrdDOID* KrdQryHierarchicalDO::GetID(const wstring*, bool in_bCreate) {
    if (in_bCreate && !m_pNodeID) {
        m_pNodeID = std::make_unique<KrdDOID>(kNoDOID);
    }
    return m_pNodeID.get();
}

// Takes an identifier of whatever class and keeps just its number in a plain KrdDOID, unlike the
// media type condition, which refuses other classes.
bool KrdQryHierarchicalDO::SetID(const KrdDOID& in_ID) {
    m_pNodeID = std::make_unique<KrdDOID>(in_ID.GetValue());
    return true;
}

wstring& KrdQryHierarchicalDO::GetQueryValue(wstring& io_Out) const {
    io_Out.clear();
    if (m_pNodeID) {
        char text[16];
        // Nine digits is the least width, not a limit: 42 gives "000000042", while 4294967295 is
        // written with all ten digits, which with the closing zero still fits the 16 characters.
        // The cast gives %lu the argument type it requires on each platform.
        std::snprintf(text, sizeof text, "%09lu",
                      static_cast<unsigned long>(m_pNodeID->GetValue()));
        io_Out = WidenText(std::string(text));
    }
    return io_Out;
}
