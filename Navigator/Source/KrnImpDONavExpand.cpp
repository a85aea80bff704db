// The expansion operations of KrnImpDONav: toggling, collapsing and expanding nodes, pruning
// the tree to the items that pass the filter, rebuilding and releasing the tree. Every
// collapse or expansion goes through KrnNode::SetCollapsed, which keeps the weights and the
// hierarchical objects' child states.
#include <vector>

#include "Navigator/Source/KrnCheck.h"
#include "Navigator/Source/KrnContainer.h"
#include "Navigator/Source/KrnImpDONav.h"
#include "Navigator/Source/KrnNode.h"
#include "Navigator/Source/KrnNodeCreator.h"

#define KRN_CHECK_UNIT "Navigator\\Source\\KrnImpDONav"

namespace {

// ExpandToLevel: levels outside 0..10 count as this one, which expands nothing.
constexpr std::int16_t kLowestExpandLevel = 1;
constexpr std::int16_t kHighestExpandLevel = 10;

}  // namespace

bool KrnImpDONav::ToggleCurrent() {
    KrnNode* pNode = GetCurrentNode();
    if (!m_pContainer || !pNode) {
        return false;
    }
    m_pContainer->PrepareToggle(pNode);
    return pNode->SetCollapsed(!pNode->IsCollapsed());
}

void KrnImpDONav::CollapseAll() {
    KrnNode* pRoot = m_pContainer ? m_pContainer->GetRoot() : nullptr;
    if (!pRoot || !m_pCurrentLocation) {
        return;
    }
    KrnNode* pCurrent = GetCurrentNode();
    // Over the created nodes in walk order: a node that is collapsed here hides its sons, which
    // keep their own state; the ancestors of the current node stay open.
    std::vector<KrnNode*> pending;
    for (KrnNode* pSon = pRoot->GetRightSon(); pSon; pSon = pSon->GetLeftBrother()) {
        pending.push_back(pSon);
    }
    while (!pending.empty()) {
        KrnNode* pNode = pending.back();
        pending.pop_back();
        const bool bOpenAncestor =
            pNode != pCurrent && pCurrent && pNode->IsAncestorOrSelfOf(pCurrent);
        if (!bOpenAncestor) {
            pNode->SetCollapsed(true);
            continue;
        }
        for (KrnNode* pSon = pNode->GetRightSon(); pSon; pSon = pSon->GetLeftBrother()) {
            pending.push_back(pSon);
        }
    }
}

void KrnImpDONav::SetAllCollapsed(bool in_bCollapsed) {
    if (m_pContainer) {
        m_pContainer->SetAllCollapsed(in_bCollapsed);
    }
}

void KrnImpDONav::ExpandToLevel(std::int16_t in_sLevel) {
    if (in_sLevel < 0 || in_sLevel > kHighestExpandLevel) {
        in_sLevel = kLowestExpandLevel;
    }
    KrnNode* pRoot = m_pContainer ? m_pContainer->GetRoot() : nullptr;
    if (in_sLevel == kLowestExpandLevel || !pRoot) {
        return;
    }
    // The setting is the tree's and stays.
    SetRootVisible(true);
    for (KrnNode* pNode = pRoot; pNode; pNode = m_pContainer->NextNode(pNode)) {
        if (pNode->IsCollapsed() && pNode->Level() > 0 && pNode->Level() < in_sLevel) {
            pNode->SetCollapsed(false);
        }
    }
}

bool KrnImpDONav::IsCurrentHidden() {
    KrnNode* pNode = GetCurrentNode();
    for (KrnNode* pParent = pNode ? pNode->GetParent() : nullptr; pParent;
         pParent = pParent->GetParent()) {
        if (pParent->IsCollapsed()) {
            return true;
        }
    }
    return false;
}

void KrnImpDONav::PruneAndExpand() {
    KrnNode* pRoot = m_pContainer ? m_pContainer->GetRoot() : nullptr;
    if (!m_pContainer || !m_pCurrentLocation || !pRoot) {
        KRN_REPORT("false");
        return;
    }
    m_pContainer->SetTrimsNodes(false);
    for (KrnNode* pNode = pRoot; pNode; pNode = m_pContainer->NextNode(pNode)) {
        if (pNode->IsCollapsed() && m_pContainer->IsExpandable(pNode)) {
            pNode->SetCollapsed(false);
        }
    }
    m_pContainer->SetMayCreateNodes(false);
    m_pContainer->SetAutoExpand(false);
    // Every node is made now: each counts its created sons only.
    std::vector<KrnNode*> failing;
    for (KrnNode* pNode = pRoot; pNode;) {
        pNode->SetSequential(false);
        if (pNode != pRoot && !Passes(pNode)) {
            // The node goes with its sons; the walk goes on after them.
            failing.push_back(pNode);
            KrnNode* pNext = nullptr;
            for (KrnNode* pUp = pNode; pUp && !pNext; pUp = pUp->GetParent()) {
                pNext = pUp->GetRightBrother();
            }
            for (KrnNode* pSon = pNode->NextInTree(); pSon && pSon != pNext;
                 pSon = pSon->NextInTree()) {
                pSon->SetSequential(false);
            }
            pNode = pNext;
            continue;
        }
        pNode = pNode->NextInTree();
    }
    // The tree keeps only what passes; the data sources keep everything (this is a view).
    for (KrnNode* pNode : failing) {
        m_pContainer->DeleteNode(pNode, KrnNodeCreator::kDeleteRemoval);
    }
}

void KrnImpDONav::Rebuild() {
    if (m_pContainer) {
        m_pContainer->Rebuild();
        GoToFirst(false);
    }
}

bool KrnImpDONav::ReleaseAllNodes() {
    return m_pContainer ? m_pContainer->ReleaseAllNodes() : false;
}

#undef KRN_CHECK_UNIT
