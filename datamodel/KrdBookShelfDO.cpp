/*
 * Gives a shelf its place in an order, its identifier and its table fields. Compare works in
 * layers, each reached when the one before finds equality: type rank in sort mode 3, the inherited
 * order, then the internal name. Reading and writing are not mirror images: ReadRecord goes on
 * through the KrdHierarchicalDO level, while WriteRecord goes straight to KrdDO and never stores
 * the identifier, which it takes from the record when the object has none.
 */
#include "datamodel/KrdBookShelfDO.h"

#include "datamodel/KrdDOType.h"
#include "datamodel/KrdIdentityField.h"
#include "datamodel/KrdShelfType.h"
#include "storage/KrdTable.h"

KrdBookShelfDO::KrdBookShelfDO() {
    m_lDOType = KrdDOType::kBookShelf;
    m_lChildDSType = KrdDSType::kBookcase;
}

// The identifier is cloned, so that each copy owns its own. Clone relies on this list: a field
// added to the class must be added here too, or copies lose it silently.
KrdBookShelfDO::KrdBookShelfDO(const KrdBookShelfDO& in_Other)
    : KrdHierarchicalDO(in_Other),
      m_pID(in_Other.m_pID ? in_Other.m_pID->Clone() : nullptr),
      m_InternalName(in_Other.m_InternalName),
      m_Description(in_Other.m_Description),
      m_lShelfType(in_Other.m_lShelfType) {}

KrdBookShelfDO::~KrdBookShelfDO() = default;

int KrdBookShelfDO::GetShelfTypeRank(KrdShelfType in_lShelfType) {
    switch (in_lShelfType) {
        case KrdShelfType::kUnshelvedBooks:
            return 0;
        case KrdShelfType::kDefault:
            return 1;
        case KrdShelfType::kUser:
            return 2;
        case KrdShelfType::kListedBooks:
            return 3;
        // Types not listed above, such as 7, share rank 4, so the later layers of Compare decide
        // between two of them.
        default:
            return 4;
    }
}

KrdDOCompareResult KrdBookShelfDO::CompareShelfType(const KrdDO& in_Other) const {
    const auto* pOther = dynamic_cast<const KrdBookShelfDO*>(&in_Other);
    // Equal here means no opinion, which sends Compare on to the inherited order.
    if (pOther == nullptr) {
        return kDOEqual;
    }
    const int lMine = GetShelfTypeRank(m_lShelfType);
    const int lTheirs = GetShelfTypeRank(pOther->m_lShelfType);
    return lMine < lTheirs ? kDOBefore : (lMine > lTheirs ? kDOAfter : kDOEqual);
}

KrdDOCompareResult KrdBookShelfDO::Compare(const KrdDO& in_Other, bool in_bDeep) const {
    KrdDOCompareResult result = kDOEqual;
    // Only this object's mode is asked, so shelves ordered together need the same mode for a
    // consistent result.
    if (GetSortMode() == 3 && (result = CompareShelfType(in_Other)) != kDOEqual) {
        return result;
    }
    if ((result = KrdHierarchicalDO::Compare(in_Other, in_bDeep)) != kDOEqual) {
        return result;
    }
    const auto* pOther = dynamic_cast<const KrdBookShelfDO*>(&in_Other);
    // Reached on an equal inherited order alone, so a book with a different sort key still gets
    // before or after.
    if (pOther == nullptr) {
        return kDONotComparable;
    }
    const int lOrder = m_InternalName.compare(pOther->m_InternalName);
    return lOrder < 0 ? kDOBefore : (lOrder > 0 ? kDOAfter : kDOEqual);
}

int KrdBookShelfDO::GetReserved() const {
    return 0;
}

std::unique_ptr<KrdDO> KrdBookShelfDO::Clone() const {
    return std::make_unique<KrdBookShelfDO>(*this);
}

bool KrdBookShelfDO::IsSame(const KrdDO& in_Other) const {
    return dynamic_cast<const KrdBookShelfDO*>(&in_Other) != nullptr &&
           KrdHierarchicalDO::IsSame(in_Other);
}

void KrdBookShelfDO::SetOwner(KrdDSFactory*) {}

bool KrdBookShelfDO::ReadRecord(KrdTable& io_Table) {
    // A failed read leaves the default (a field this table lacks reads as empty or 0), but an
    // identity that cannot be read fails the read: the object would take another identity.
    std::uint32_t lID = 0;
    if (!ReadIdentity(io_Table, "ID", lID)) {
        return false;
    }
    m_pID = std::make_unique<KrdBookShelfID>(lID);
    // Without the field this 0 is what gets converted, not the constructor's kUser. The cast to an
    // unsigned byte below keeps values above 127 from turning negative.
    char cType = 0;
    static_cast<void>(io_Table.GetChar("SHELFTYP", cType));
    m_lShelfType = ShelfTypeFromStored(static_cast<std::uint8_t>(cType));
    static_cast<void>(io_Table.GetString("INTRNAME", m_InternalName));
    static_cast<void>(io_Table.GetString("DESCRIPT", m_Description));
    return KrdHierarchicalDO::ReadRecord(io_Table);
}

bool KrdBookShelfDO::WriteRecord(KrdTable& io_Table) {
    if (!m_pID) {
        // A table without an ID field gives the object ID 0; one that cannot be read fails.
        std::uint32_t lID = 0;
        if (!ReadIdentity(io_Table, "ID", lID)) {
            return false;
        }
        m_pID = std::make_unique<KrdBookShelfID>(lID);
    }
    // The tree fields are the tree data source's.
    return StoreByte(io_Table, "SHELFTYP", StoredShelfType(m_lShelfType)) &&
           StoreString(io_Table, "INTRNAME", m_InternalName) &&
           StoreString(io_Table, "DESCRIPT", m_Description) && KrdDO::WriteRecord(io_Table);
}

// The object keeps ownership of the result, and the pointer dies when SetID or ReadRecord replaces
// the identifier.
KrdDOID* KrdBookShelfDO::GetID(const wstring*, bool in_bCreate) {
    if (!m_pID && in_bCreate) {
        m_pID = std::make_unique<KrdBookShelfID>(kNoDOID);
    }
    return m_pID.get();
}

bool KrdBookShelfDO::SetID(const KrdDOID& in_ID) {
    if (dynamic_cast<const KrdBookShelfID*>(&in_ID) == nullptr) {
        return false;
    }
    m_pID = in_ID.Clone();
    return true;
}

KrdDOID* KrdBookShelfDO::GetBookID() {
    return nullptr;
}

wstring& KrdBookShelfDO::GetQueryValue(wstring& io_Out) const {
    io_Out.clear();
    return io_Out;
}

wstring& KrdBookShelfDO::GetInternalName(wstring& io_Out) const {
    io_Out = m_InternalName;
    return io_Out;
}
