#include "datamodel/KrdHierarchicalDS.h"

#include <unordered_map>

#include "datamodel/KrdDO.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdFactory.h"
#include "datamodel/KrdHeldTableLock.h"
#include "datamodel/KrdHierarchicalDO.h"
#include "foundation/KruException.h"
#include "storage/KrdTable.h"

namespace {

const char* const kTreeTag = "TREE";
const char* const kIDTag = "ID";

// A "CHILDNUM" that parks a record outside the numbering while its brothers move.
constexpr std::uint32_t kParkedChildNum = 0xFFFFFFFFu;
// A "PARENTID" or "NUMCHILD" that stands for none.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

}  // namespace

KrdHierarchicalDS::KrdHierarchicalDS(int in_lDSType) : KrdDS(in_lDSType) {}

KrdHierarchicalDS::~KrdHierarchicalDS() = default;

void KrdHierarchicalDS::OnOpen() {
    m_TableName.clear();
    if (KrdTable* pTable = GetTable()) {
        pTable->GetTableName(m_TableName);
    }
}

// ---- helpers ------------------------------------------------------------------------------

bool KrdHierarchicalDS::NumberOf(KrdDO& io_Object, std::uint32_t& io_lNumber) {
    const KrdDOID* pID = io_Object.GetID(&m_TableName, false);
    if (pID == nullptr) {
        return false;
    }
    io_lNumber = pID->GetValue();
    return true;
}

bool KrdHierarchicalDS::SeekNode(std::uint32_t in_lID) {
    KrdTable* pTable = GetTable();
    return pTable != nullptr && pTable->SeekUInt32(in_lID, kIDTag, true) == 0;
}

bool KrdHierarchicalDS::SeekChildAt(std::uint32_t in_lParent, std::uint64_t in_lNumber) {
    KrdTable* pTable = GetTable();
    // Both halves of the key are the fields' 32-bit patterns.
    return pTable != nullptr && in_lNumber <= 0xFFFFFFFFu &&
           pTable->SeekInt32Pair(static_cast<std::int32_t>(in_lParent),
                                 static_cast<std::int32_t>(in_lNumber), kTreeTag, true) == 0;
}

bool KrdHierarchicalDS::ReadField(const char* in_pField, std::uint32_t& io_lValue) {
    KrdTable* pTable = GetTable();
    return pTable != nullptr && pTable->GetUInt32(in_pField, io_lValue) == 0;
}

std::uint32_t KrdHierarchicalDS::NumberForChild(KrdDO& io_Child, bool in_bMakeIdentifier) {
    KrdDOID* pID = io_Child.GetID(&m_TableName, false);
    // kNoDOID is the value of an identifier that does not know its number yet.
    if (pID != nullptr && pID->GetValue() != kNoDOID && !SeekNode(pID->GetValue())) {
        return pID->GetValue();
    }
    const std::uint32_t lNew = NewID();
    if (lNew == 0) {
        return 0;
    }
    if (pID == nullptr && in_bMakeIdentifier) {
        pID = io_Child.GetID(&m_TableName, true);
    }
    if (pID != nullptr) {
        pID->SetValue(lNew);
    }
    return lNew;
}

bool KrdHierarchicalDS::AssignTreeFields(std::uint32_t in_lID, std::uint32_t in_lParent,
                                         std::uint32_t in_lChildNum) {
    KrdTable& table = *GetTable();
    return table.AssignUInt32("ID", in_lID) == 0 && table.AssignUInt32("NUMCHILD", 0) == 0 &&
           table.AssignUInt32("CHILDNUM", in_lChildNum) == 0 &&
           table.AssignUInt32("PARENTID", in_lParent) == 0;
}

bool KrdHierarchicalDS::AppendChildRecord(KrdDO& io_Child, std::uint32_t in_lID,
                                          std::uint32_t in_lParent, std::uint32_t in_lChildNum) {
    KrdTable& table = *GetTable();
    // The tree fields go in before the child writes (an object without an identifier takes
    // the record's "ID") and again after it, so that they are the tree's whatever it wrote.
    return table.AppendStart() == 0 && table.Blank() == 0 &&
           AssignTreeFields(in_lID, in_lParent, in_lChildNum) && io_Child.WriteRecord(table) &&
           AssignTreeFields(in_lID, in_lParent, in_lChildNum) && table.Append() == 0;
}

// ---- reading the tree ---------------------------------------------------------------------

bool KrdHierarchicalDS::UpdateDO(KrdDO& io_Object) {
    std::uint32_t lNumber = 0;
    if (!NumberOf(io_Object, lNumber) || !SeekNode(lNumber)) {
        return false;
    }
    KrdTable& table = *GetTable();
    // The tree fields belong to the tree: the object may hold an older position.
    std::uint32_t lParent = 0;
    std::uint32_t lChildNum = 0;
    std::uint32_t lNumChild = 0;
    const bool bTree = ReadField("PARENTID", lParent) && ReadField("CHILDNUM", lChildNum) &&
                       ReadField("NUMCHILD", lNumChild);
    const bool bWritten = io_Object.WriteRecord(table);
    if (bTree && (table.AssignUInt32("PARENTID", lParent) != 0 ||
                  table.AssignUInt32("CHILDNUM", lChildNum) != 0 ||
                  table.AssignUInt32("NUMCHILD", lNumChild) != 0)) {
        return false;
    }
    return bWritten;
}

bool KrdHierarchicalDS::StepToChild(std::uint32_t in_lParent, std::uint32_t in_lNumber) {
    // Children are asked for in turn: when the table stands on the brother before, the next
    // record in tree order is the one asked for if its tree fields say so. Anything else (a
    // gap, a duplicate, another position) is left to the seek.
    std::uint32_t lParent = 0;
    std::uint32_t lChildNum = 0;
    KrdTable* pTable = GetTable();
    if (in_lParent != m_lLastChildParent || in_lNumber != m_lLastChildNumber + 1) {
        return false;
    }
    return pTable != nullptr && in_lNumber > 1 && ReadField("PARENTID", lParent) &&
           lParent == in_lParent && ReadField("CHILDNUM", lChildNum) &&
           lChildNum == in_lNumber - 1 && pTable->Skip(kTreeTag, 1) == 0 &&
           ReadField("PARENTID", lParent) && lParent == in_lParent &&
           ReadField("CHILDNUM", lChildNum) && lChildNum == in_lNumber;
}

std::unique_ptr<KrdDO> KrdHierarchicalDS::GetChild(KrdDO& io_Parent, std::uint32_t in_lNumber) {
    std::uint32_t lParent = 0;
    m_lLastChildParent = kNoChildRead;
    if (!NumberOf(io_Parent, lParent)) {
        return nullptr;
    }
    std::unique_ptr<KrdDO> pChild;
    if (StepToChild(lParent, in_lNumber)) {
        pChild = MakeCurrentDO();
    } else if (SeekChildAt(lParent, in_lNumber)) {
        // A seek that succeeds leaves the table on the record it found.
        pChild = MakeFoundDO();
    }
    if (pChild) {
        m_lLastChildParent = lParent;
        m_lLastChildNumber = in_lNumber;
    }
    return pChild;
}

std::unique_ptr<KrdDO> KrdHierarchicalDS::GetRoot() {
    return SeekChildAt(0, 1) ? MakeFoundDO() : nullptr;
}

std::unique_ptr<KrdDO> KrdHierarchicalDS::Reload(KrdDO& io_Object) {
    std::uint32_t lNumber = 0;
    if (!NumberOf(io_Object, lNumber) || !SeekNode(lNumber)) {
        return nullptr;
    }
    return MakeFoundDO();
}

std::unique_ptr<KrdDOPath> KrdHierarchicalDS::GetPath(KrdDO& io_Object) {
    std::uint32_t lNumber = 0;
    if (!NumberOf(io_Object, lNumber) || !SeekNode(lNumber)) {
        return nullptr;
    }
    auto pPath = std::make_unique<KrdDOPath>();
    pPath->push_back(io_Object.Clone());
    const std::uint64_t lLimit = StepLimit();
    std::uint32_t lParent = 0;
    if (!ReadField("PARENTID", lParent)) {
        return nullptr;
    }
    while (lParent != 0) {
        // A path longer than the table has records goes round a cycle.
        if (pPath->size() >= lLimit || !SeekNode(lParent)) {
            return nullptr;
        }
        std::unique_ptr<KrdDO> pObject = MakeFoundDO();
        if (!pObject || !ReadField("PARENTID", lParent)) {
            return nullptr;
        }
        pPath->push_back(std::move(pObject));
    }
    return pPath;
}

std::unique_ptr<KrdDO> KrdHierarchicalDS::GetLeaf(std::uint32_t in_lID, bool in_bLast) {
    if (!SeekNode(in_lID)) {
        return nullptr;
    }
    const std::uint64_t lLimit = StepLimit();
    std::uint32_t lID = in_lID;
    std::uint32_t lNumChild = 0;
    for (std::uint64_t lSteps = 0;; ++lSteps) {
        if (!ReadField("NUMCHILD", lNumChild)) {
            return nullptr;
        }
        if (lNumChild == 0) {
            break;
        }
        if (lSteps >= lLimit || !SeekChildAt(lID, in_bLast ? lNumChild : 1) ||
            !ReadField("ID", lID)) {
            return nullptr;
        }
    }
    return MakeCurrentDO();
}

std::unique_ptr<KrdDOPath> KrdHierarchicalDS::LeafPath(std::uint32_t in_lTarget, bool in_bLast) {
    std::unique_ptr<KrdDO> pLeaf = GetLeaf(in_lTarget, in_bLast);
    return pLeaf ? GetPath(*pLeaf) : nullptr;
}

std::unique_ptr<KrdDOPath> KrdHierarchicalDS::GetNextLeafPath(KrdDO& io_Object) {
    std::uint32_t lNumber = 0;
    std::uint32_t lNumChild = 0;
    if (!NumberOf(io_Object, lNumber) || !SeekNode(lNumber) || !ReadField("NUMCHILD", lNumChild)) {
        return nullptr;
    }
    if (lNumChild != 0) {
        return LeafPath(lNumber, false);
    }
    // Climb while the node is its parent's last child; then the next brother's first leaf.
    std::uint32_t lChildNum = 0;
    std::uint32_t lParent = 0;
    if (!ReadField("CHILDNUM", lChildNum) || !ReadField("PARENTID", lParent)) {
        return nullptr;
    }
    const std::uint64_t lLimit = StepLimit();
    std::uint32_t lParentCount = 0;
    for (std::uint64_t lSteps = 0;; ++lSteps) {
        if (lParent == 0 || lSteps >= lLimit || !SeekNode(lParent) ||
            !ReadField("NUMCHILD", lParentCount)) {
            return nullptr;
        }
        if (lChildNum != lParentCount) {
            break;
        }
        if (!ReadField("CHILDNUM", lChildNum) || !ReadField("PARENTID", lParent)) {
            return nullptr;
        }
    }
    std::uint32_t lTarget = 0;
    if (lChildNum > lParentCount ||
        !SeekChildAt(lParent, static_cast<std::uint64_t>(lChildNum) + 1) ||
        !ReadField("ID", lTarget)) {
        return nullptr;
    }
    return LeafPath(lTarget, false);
}

std::unique_ptr<KrdDOPath> KrdHierarchicalDS::GetPreviousLeafPath(KrdDO& io_Object) {
    std::uint32_t lNumber = 0;
    std::uint32_t lNumChild = 0;
    if (!NumberOf(io_Object, lNumber) || !SeekNode(lNumber) || !ReadField("NUMCHILD", lNumChild)) {
        return nullptr;
    }
    if (lNumChild != 0) {
        return LeafPath(lNumber, true);
    }
    // Climb while the node is its parent's first child; then the previous brother's last leaf.
    std::uint32_t lChildNum = 0;
    std::uint32_t lParent = 0;
    if (!ReadField("CHILDNUM", lChildNum) || !ReadField("PARENTID", lParent)) {
        return nullptr;
    }
    const std::uint64_t lLimit = StepLimit();
    for (std::uint64_t lSteps = 0; lChildNum == 1; ++lSteps) {
        if (lParent == 0 || lSteps >= lLimit || !SeekNode(lParent) ||
            !ReadField("CHILDNUM", lChildNum) || !ReadField("PARENTID", lParent)) {
            return nullptr;
        }
    }
    std::uint32_t lTarget = 0;
    if (lChildNum == 0 || !SeekChildAt(lParent, lChildNum - 1) || !ReadField("ID", lTarget)) {
        return nullptr;
    }
    return LeafPath(lTarget, true);
}

// ---- changing the tree --------------------------------------------------------------------

bool KrdHierarchicalDS::InsertChild(KrdDO& io_Parent, KrdDO& io_Child, std::uint32_t in_lPosition) {
    KrdTable* pTable = GetTable();
    std::uint32_t lParent = 0;
    if (pTable == nullptr || !pTable->IsOpen() || !NumberOf(io_Parent, lParent)) {
        return false;
    }
    KrdHeldTableLock lock(*pTable);
    std::uint32_t lCount = 0;
    if (!lock || !SeekNode(lParent) || !ReadField("NUMCHILD", lCount)) {
        return false;
    }
    // Only a place among the brothers or just after them keeps the numbering without gaps;
    // more brothers than the table has records is damage.
    if (in_lPosition < 1 || in_lPosition > static_cast<std::uint64_t>(lCount) + 1 ||
        lCount > StepLimit()) {
        return false;
    }
    const std::uint32_t lChild = NumberForChild(io_Child, true);
    // Drawing a number moved the table off the parent.
    if (lChild == 0 || !SeekNode(lParent) || pTable->AssignUInt32("NUMCHILD", lCount + 1) != 0) {
        return false;
    }
    // Open the gap at the position, last brother first, so no two ever share a number.
    for (std::uint32_t k = lCount; k >= in_lPosition && k >= 1; --k) {
        if (SeekChildAt(lParent, k) && pTable->AssignUInt32("CHILDNUM", k + 1) != 0) {
            return false;
        }
    }
    return AppendChildRecord(io_Child, lChild, lParent, in_lPosition);
}

bool KrdHierarchicalDS::InsertChildBatch(KrdDO& io_Parent, KrdDO& io_Child,
                                         std::uint32_t in_lPosition, int in_lOffset,
                                         int* io_pCount) {
    KrdTable* pTable = GetTable();
    std::uint32_t lParent = 0;
    if (io_pCount == nullptr || in_lOffset < 0 || *io_pCount < 0 || pTable == nullptr ||
        !pTable->IsOpen() || !NumberOf(io_Parent, lParent)) {
        return false;
    }
    KrdHeldTableLock lock(*pTable);
    if (!lock) {
        return false;
    }
    const std::uint32_t lChild = NumberForChild(io_Child, false);
    if (lChild == 0 || !SeekNode(lParent)) {
        return false;
    }
    std::int64_t i = 0;
    if (*io_pCount != 0) {
        i = static_cast<std::int64_t>(*io_pCount) - in_lOffset - 1;
    } else {
        auto* pParent = dynamic_cast<KrdHierarchicalDO*>(&io_Parent);
        if (pParent == nullptr) {
            return false;
        }
        i = pParent->GetNumChildren();
    }
    // Open a gap of in_lOffset places at the position.
    for (; i >= static_cast<std::int64_t>(in_lPosition) && i >= 1; --i) {
        if (SeekChildAt(lParent, static_cast<std::uint64_t>(i)) &&
            pTable->AssignUInt32("CHILDNUM", static_cast<std::uint32_t>(i + in_lOffset)) != 0) {
            return false;
        }
    }
    *io_pCount = static_cast<int>(static_cast<std::int64_t>(in_lOffset) + in_lPosition - 1);
    return AppendChildRecord(io_Child, lChild, lParent, static_cast<std::uint32_t>(*io_pCount));
}

bool KrdHierarchicalDS::MoveEntry(KrdDO& io_Object, std::uint32_t in_lNewPosition) {
    KrdTable* pTable = GetTable();
    std::uint32_t lNumber = 0;
    if (pTable == nullptr || !pTable->IsOpen() || !NumberOf(io_Object, lNumber)) {
        return false;
    }
    KrdHeldTableLock lock(*pTable);
    std::uint32_t lOld = 0;
    std::uint32_t lParent = 0;
    if (!lock || !SeekNode(lNumber) || !ReadField("CHILDNUM", lOld) ||
        !ReadField("PARENTID", lParent) || lOld == in_lNewPosition) {
        return false;
    }
    // The new place must hold a brother now (brothers are numbered without gaps), and the
    // brothers in between are fewer than the table's records.
    const std::uint64_t lDistance =
        lOld < in_lNewPosition ? in_lNewPosition - lOld : lOld - in_lNewPosition;
    if (in_lNewPosition < 1 || lDistance > StepLimit() || !SeekChildAt(lParent, in_lNewPosition)) {
        return false;
    }
    if (!SeekNode(lNumber) || pTable->AssignUInt32("CHILDNUM", kParkedChildNum) != 0) {
        return false;
    }
    if (lOld < in_lNewPosition) {
        for (std::uint64_t i = static_cast<std::uint64_t>(lOld) + 1; i <= in_lNewPosition; ++i) {
            if (SeekChildAt(lParent, i) &&
                pTable->AssignUInt32("CHILDNUM", static_cast<std::uint32_t>(i - 1)) != 0) {
                return false;
            }
        }
    } else {
        for (std::uint64_t i = lOld - 1; i >= in_lNewPosition; --i) {
            if (SeekChildAt(lParent, i) &&
                pTable->AssignUInt32("CHILDNUM", static_cast<std::uint32_t>(i + 1)) != 0) {
                return false;
            }
        }
    }
    if (!SeekNode(lNumber) || pTable->AssignUInt32("CHILDNUM", in_lNewPosition) != 0) {
        return false;
    }
    io_Object.SetOwner(GetOwner());
    return io_Object.ReadRecord(*pTable);
}

bool KrdHierarchicalDS::SetChildOrder(const std::vector<KrdDO*>& in_Order) {
    KrdTable* pTable = GetTable();
    if (pTable == nullptr || !pTable->IsOpen()) {
        return false;
    }
    if (in_Order.empty()) {
        return true;
    }
    KrdHeldTableLock lock(*pTable);
    if (!lock) {
        return false;
    }
    // The listed records, all under one parent, each once.
    std::vector<std::uint32_t> wanted;
    wanted.reserve(in_Order.size());
    std::uint32_t lParent = 0;
    for (KrdDO* pObject : in_Order) {
        std::uint32_t lNumber = 0;
        std::uint32_t lThisParent = 0;
        if (pObject == nullptr || !NumberOf(*pObject, lNumber) || !SeekNode(lNumber) ||
            !ReadField("PARENTID", lThisParent) || (!wanted.empty() && lThisParent != lParent)) {
            return false;
        }
        lParent = lThisParent;
        wanted.push_back(lNumber);
    }
    // The brothers as they stand now: present[n - 1] holds child n.
    std::vector<std::uint32_t> present;
    for (std::uint64_t n = 1; n <= StepLimit() && SeekChildAt(lParent, n); ++n) {
        std::uint32_t lID = 0;
        if (!ReadField("ID", lID)) {
            return false;
        }
        present.push_back(lID);
    }
    std::unordered_map<std::uint32_t, std::uint32_t> oldPosition;  // ID -> 1-based position
    for (std::size_t i = 0; i < present.size(); ++i) {
        oldPosition.emplace(present[i], static_cast<std::uint32_t>(i + 1));
    }
    std::vector<std::uint32_t> order;  // order[p - 1]: the ID that goes to position p
    order.reserve(present.size());
    std::unordered_map<std::uint32_t, bool> listed;
    for (std::uint32_t lID : wanted) {
        if (!oldPosition.contains(lID) || !listed.emplace(lID, true).second) {
            return false;
        }
        order.push_back(lID);
    }
    for (std::uint32_t lID : present) {
        if (!listed.contains(lID)) {
            order.push_back(lID);
        }
    }
    auto write = [&](std::uint32_t in_lID, std::uint32_t in_lPosition) {
        return SeekNode(in_lID) && pTable->AssignUInt32("CHILDNUM", in_lPosition) == 0;
    };
    // Each cycle of the exchange: its first record is parked, which frees its position; the
    // record that goes there is written, freeing its own, and so on round to the first.
    std::vector<bool> done(order.size(), false);
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::uint32_t lStart = order[i];
        if (done[i] || oldPosition[lStart] == i + 1) {
            continue;
        }
        if (!write(lStart, kParkedChildNum)) {
            return false;
        }
        std::uint32_t lFree = oldPosition[lStart];
        while (order[lFree - 1] != lStart) {
            const std::uint32_t lID = order[lFree - 1];
            done[lFree - 1] = true;
            if (!write(lID, lFree)) {
                return false;
            }
            lFree = oldPosition[lID];
        }
        done[lFree - 1] = true;
        if (!write(lStart, lFree)) {
            return false;
        }
    }
    return true;
}

bool KrdHierarchicalDS::RemoveChild(KrdDO& io_Parent, std::uint32_t in_lPosition) {
    std::uint32_t lParent = 0;
    std::uint32_t lChild = 0;
    if (!NumberOf(io_Parent, lParent) || !SeekChildAt(lParent, in_lPosition) ||
        !ReadField("ID", lChild)) {
        return false;
    }
    const bool bDeleted = DeleteSubtree(lChild);
    KrdTable& table = *GetTable();
    if (table.WriteRecord() != 0) {
        return KeepTableFailure("write a record of");
    }
    if (m_bPackAfterRemoval != 0) {
        try {
            // A pack that fails leaves the removed records marked, which no walk or seek stands
            // on: the removal stands, and the next pack takes them out.
            static_cast<void>(table.Pack(1));
        } catch (const KruException& error) {
            // The pack reopens the table; one that no longer opens leaves the source unusable.
            if (error.GetCode() != KruExceptionCode::kTableOpenFailed) {
                throw;
            }
            return false;
        }
    }
    return bDeleted;
}

bool KrdHierarchicalDS::DeleteSubtree(std::uint32_t in_lID) {
    std::uint32_t lNumChild = 0;
    if (!SeekNode(in_lID) || !ReadField("NUMCHILD", lNumChild)) {
        return false;
    }
    // A node still to remove and the number of its next child to visit; children go last
    // first, so no brother has to be renumbered when one of them goes.
    struct Pending {
        std::uint32_t m_lID;
        std::uint32_t m_lNextChild;
    };
    auto ChildrenOf = [](std::uint32_t in_lNumChild) {
        return in_lNumChild == kNone ? 0u : in_lNumChild;
    };
    std::vector<Pending> pending{{in_lID, ChildrenOf(lNumChild)}};
    const std::uint64_t lLimit = StepLimit();
    std::uint64_t lVisited = 1;
    while (!pending.empty()) {
        Pending& node = pending.back();
        if (node.m_lNextChild == 0) {
            const std::uint32_t lID = node.m_lID;
            pending.pop_back();
            if (!RemoveNodeRecord(lID)) {
                return false;
            }
            continue;
        }
        std::uint32_t lChild = 0;
        if (!SeekChildAt(node.m_lID, node.m_lNextChild) || !ReadField("ID", lChild)) {
            return false;
        }
        --node.m_lNextChild;
        // More nodes than records: the links go round a cycle.
        if (++lVisited > lLimit || !SeekNode(lChild) || !ReadField("NUMCHILD", lNumChild)) {
            return false;
        }
        pending.push_back({lChild, ChildrenOf(lNumChild)});
    }
    return true;
}

bool KrdHierarchicalDS::RemoveNodeRecord(std::uint32_t in_lID) {
    KrdTable& table = *GetTable();
    std::uint32_t lParent = 0;
    std::uint32_t lChildNum = 0;
    if (!SeekNode(in_lID) || !ReadField("PARENTID", lParent) || !ReadField("CHILDNUM", lChildNum)) {
        return false;
    }
    char cType = 0;
    if (table.GetChar("DOTYPE", cType) == 0 &&
        DOTypeFromStored(static_cast<std::uint8_t>(cType)) == KrdDOType::kLocalUrlMedia) {
        // A web page kept as a local copy removes its saved files before its record goes.
        if (std::unique_ptr<KrdDO> pPage = KrdFactory().CreateDO(KrdDOType::kLocalUrlMedia)) {
            pPage->SetOwner(GetOwner());
            // A page whose record cannot be read names no saved files to remove.
            if (pPage->ReadRecord(table)) {
                pPage->PrepareRemoval();
            }
        }
        if (!SeekNode(in_lID)) {
            return false;
        }
    }
    // A record marked deleted keeps its keys in the tags until the table is packed. In a
    // unique "TREE" its place would hide the brother renumbered into it, so it goes first to
    // a key of its own outside every parent: (none, its own number).
    if (table.AssignUInt32("PARENTID", kNone) != 0 || table.AssignUInt32("CHILDNUM", in_lID) != 0 ||
        table.DeleteRecord(-1) != 0) {
        return false;
    }
    // The root (PARENTID 0) has no parent record to count its children.
    if (lParent == kNone || lParent == 0) {
        return true;
    }
    std::uint32_t lOldCount = 0;
    if (!SeekNode(lParent) || !ReadField("NUMCHILD", lOldCount) ||
        table.AssignUInt32("NUMCHILD", lOldCount - 1) != 0) {
        return false;
    }
    // Close the gap: every later brother moves one down.
    for (std::uint64_t j = static_cast<std::uint64_t>(lChildNum) + 1; j <= lOldCount; ++j) {
        if (SeekChildAt(lParent, j) &&
            table.AssignUInt32("CHILDNUM", static_cast<std::uint32_t>(j - 1)) != 0) {
            return false;
        }
    }
    return true;
}
