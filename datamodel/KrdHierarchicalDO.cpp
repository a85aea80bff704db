/*
 * Moves a node's place in the tree between the object and its table record, and copies it along
 * with the object. Reading starts with the base part and writing ends with it. The parent
 * identifier is rebuilt from its bare number through MakeParentID on reading and copying, with the
 * class chosen by the object's own type.
 */
#include "datamodel/KrdHierarchicalDO.h"

#include "datamodel/KrdDOType.h"
#include "datamodel/KrdIdentityField.h"
#include "storage/KrdTable.h"

KrdHierarchicalDO::KrdHierarchicalDO() = default;

// The parent is owned by one object only, so the copy gets a new identifier with the same number.
// Its class follows the type of in_Other, even if SetParentID had stored another class there.
KrdHierarchicalDO::KrdHierarchicalDO(const KrdHierarchicalDO& in_Other)
    : KrdDO(in_Other),
      m_lNumChild(in_Other.m_lNumChild),
      m_lChildState(in_Other.m_lChildState),
      m_pParentID(in_Other.m_pParentID
                      ? MakeParentID(in_Other.GetDOType(), in_Other.m_pParentID->GetValue())
                      : nullptr),
      m_lChildNum(in_Other.m_lChildNum),
      m_wLevel(in_Other.m_wLevel) {}

KrdHierarchicalDO::~KrdHierarchicalDO() = default;

std::unique_ptr<KrdDOID> KrdHierarchicalDO::MakeParentID(KrdDOType in_lDOType,
                                                         std::uint32_t in_lValue) {
    switch (in_lDOType) {
        case KrdDOType::kBook:
            return std::make_unique<KrdBookID>(in_lValue);
        case KrdDOType::kBinder:
            return std::make_unique<KrdBinderID>(in_lValue);
        case KrdDOType::kBookShelf:
            return std::make_unique<KrdBookShelfID>(in_lValue);
        case KrdDOType::kQLMedia:
        case KrdDOType::kQLMediaUpdate:
            return std::make_unique<KrdLocalMOID>(in_lValue);
        default:
            return std::make_unique<KrdDOID>(in_lValue);
    }
}

bool KrdHierarchicalDO::ReadRecord(KrdTable& io_Table) {
    // A failed read leaves the default (a field this table lacks reads as empty or 0), but an
    // identity that cannot be read fails the read: the object would take another identity.
    if (!KrdDO::ReadRecord(io_Table)) {
        return false;
    }
    static_cast<void>(io_Table.GetUInt32("NUMCHILD", m_lNumChild));
    static_cast<void>(io_Table.GetUInt32("CHILDNUM", m_lChildNum));
    std::uint32_t lParent = 0;
    if (!ReadIdentity(io_Table, "PARENTID", lParent)) {
        return false;
    }
    // After a successful read there is a parent identifier even for the number 0, which
    // HasRootParent relies on to recognise the root.
    m_pParentID = MakeParentID(GetDOType(), lParent);
    // A NUMCHILD of 3 gives state 0, a NUMCHILD of 0 gives state 2.
    m_lChildState = m_lNumChild != 0 ? kChildStateMayHaveChildren : kChildStateLeaf;
    return true;
}

// The cast turns an object of another kind into null before the base sees it.
bool KrdHierarchicalDO::Verify(const KrdDO* in_pOther, int* io_pError) const {
    return KrdDO::Verify(dynamic_cast<const KrdHierarchicalDO*>(in_pOther), io_pError);
}

bool KrdHierarchicalDO::WriteRecord(KrdTable& io_Table) {
    // The first store that fails ends the write, so the base part is not written then. Without a
    // parent, PARENTID keeps what the record already holds.
    if (!StoreUInt32(io_Table, "NUMCHILD", m_lNumChild) ||
        !StoreUInt32(io_Table, "CHILDNUM", m_lChildNum) ||
        (m_pParentID && !StoreUInt32(io_Table, "PARENTID", m_pParentID->GetValue()))) {
        return false;  // the table keeps the cause
    }
    return KrdDO::WriteRecord(io_Table);
}

std::uint32_t KrdHierarchicalDO::GetNumChildren() const {
    return m_lNumChild;
}

int KrdHierarchicalDO::SetChildState(int in_lState) {
    m_lChildState = in_lState;
    return m_lChildState;
}

void KrdHierarchicalDO::SetParentID(const KrdDOID& in_ID) {
    // The clone is made before the old identifier is released, so passing this object's own parent
    // identifier works.
    m_pParentID = in_ID.Clone();
}

bool KrdHierarchicalDO::HasRootParent() {
    // Passing false asks for no new identifier, so an object without one is simply not a root.
    const KrdDOID* pOwn = GetID(nullptr, false);
    return pOwn != nullptr && m_pParentID && pOwn->GetValue() == 1 && m_pParentID->GetValue() == 0;
}

bool KrdHierarchicalDO::GetTreeRecordID(std::uint32_t& io_lID) {
    const KrdDOID* pID = GetID(nullptr, false);
    if (pID == nullptr) {
        // io_lID is left untouched when the object has no identifier.
        return false;
    }
    io_lID = pID->GetValue();
    return true;
}

bool KrdHierarchicalDO::GetTreeParentID(std::uint32_t& io_lParentID) const {
    if (m_pParentID == nullptr) {
        return false;
    }
    io_lParentID = m_pParentID->GetValue();
    return true;
}

bool KrdHierarchicalDO::IsEmbeddedMedium() const {
    return false;
}
