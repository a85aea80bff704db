/*
 * Shows a full hierarchy tree reduced to the nodes found by a search. OpenTree supplies the full
 * tree, while the object's own table holds the hits. Children and leaf paths are fetched from the
 * full tree and passed on when IsHit finds them in that table. Until OpenTree has been called,
 * these lookups answer null.
 */
#include "datamodel/KrdQryHierarchicalDS.h"

#include "datamodel/KrdDO.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdResultHits.h"
#include "storage/KrdTable.h"

KrdQryHierarchicalDS::KrdQryHierarchicalDS(int in_lDSType) : KrdHierarchicalDS(in_lDSType) {}

KrdQryHierarchicalDS::~KrdQryHierarchicalDS() = default;

bool KrdQryHierarchicalDS::InsertChild(KrdDO&, KrdDO&, std::uint32_t) {
    return false;
}

bool KrdQryHierarchicalDS::RemoveChild(KrdDO&, std::uint32_t) {
    return false;
}

bool KrdQryHierarchicalDS::DeleteSubtree(std::uint32_t) {
    return false;
}

bool KrdQryHierarchicalDS::IsHit(KrdDO& io_Object) {
    return IsResultHit(GetTable(), io_Object);
}

std::unique_ptr<KrdDO> KrdQryHierarchicalDS::GetChild(KrdDO& io_Parent, std::uint32_t in_lNumber) {
    if (!m_pFullTree || in_lNumber == 0 || !IsHit(io_Parent)) {
        return nullptr;
    }
    std::uint32_t lHits = 0;
    // The full tree answers none after the parent's last child.
    for (std::uint32_t lChild = 1;; ++lChild) {
        std::unique_ptr<KrdDO> pChild = m_pFullTree->GetChild(io_Parent, lChild);
        if (!pChild) {
            return nullptr;
        }
        // The count rises for hits alone, because && skips ++lHits otherwise. With hits at
        // children 2 and 4, number 2 answers child 4.
        if (IsHit(*pChild) && ++lHits == in_lNumber) {
            return pChild;
        }
    }
}

std::unique_ptr<KrdDO> KrdQryHierarchicalDS::GetRoot() {
    // The root is not tested against the hits; GetChild does that when the root is passed as
    // parent.
    return m_pFullTree ? m_pFullTree->GetRoot() : nullptr;
}

std::unique_ptr<KrdDOPath> KrdQryHierarchicalDS::HitLeafPath(KrdDO& io_Object, bool in_bNext) {
    if (!m_pFullTree || !IsHit(io_Object)) {
        return nullptr;
    }
    // Each step passes one more leaf of the full tree; more steps than it has records go
    // round a cycle of a damaged tree.
    const std::uint64_t lLimit = m_pFullTree->GetCount();
    KrdDO* pFrom = &io_Object;
    std::unique_ptr<KrdDOPath> pPath;
    for (std::uint64_t lStep = 0; lStep <= lLimit; ++lStep) {
        std::unique_ptr<KrdDOPath> pNext = in_bNext ? m_pFullTree->GetNextLeafPath(*pFrom)
                                                    : m_pFullTree->GetPreviousLeafPath(*pFrom);
        if (!pNext || pNext->empty() || !pNext->front()) {
            return nullptr;
        }
        // This frees the previous path and with it the node pFrom may point to. It must therefore
        // follow the tree call that used pFrom, and pFrom must be set again before the next step.
        pPath = std::move(pNext);
        if (IsHit(*pPath->front())) {
            return pPath;
        }
        pFrom = pPath->front().get();
    }
    return nullptr;
}

std::unique_ptr<KrdDOPath> KrdQryHierarchicalDS::GetNextLeafPath(KrdDO& io_Object) {
    return HitLeafPath(io_Object, true);
}

std::unique_ptr<KrdDOPath> KrdQryHierarchicalDS::GetPreviousLeafPath(KrdDO& io_Object) {
    return HitLeafPath(io_Object, false);
}

bool KrdQryHierarchicalDS::OpenTree(const wstring& in_Path, int in_lTableKind) {
    // The pointer stays set even if Open fails, so the null checks elsewhere detect just a missing
    // OpenTree call.
    m_pFullTree = std::make_unique<KrdHierarchicalDS>(KrdDSType::kNoChildren);
    m_pFullTree->Open(in_Path, in_lTableKind, 1, KrdDOType::kQryHierarchical, true);
    return true;
}
