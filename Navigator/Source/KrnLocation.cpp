/*
 * Saves a tree position as a linked path and compares two such paths. The constructor climbs from
 * the node towards the root, and every KrnLocationNode links itself in front of the one made
 * before it. Comparisons then follow the next links from level 1 down and use path length to tell
 * the same place from a deeper one.
 */
#include "Navigator/Source/KrnLocation.h"

#include "Navigator/Source/KrnCheck.h"
#include "Navigator/Source/KrnNode.h"
#include "datamodel/KrdDO.h"

// The location node reports its checks with a unit of its own.
#define KRN_CHECK_UNIT "Navigator\\Source\\KrnLocationNode"

KrnLocationNode::KrnLocationNode(const KrnNode* in_pNode, KrnLocationNode* in_pNext)
    : m_pNext(in_pNext) {
    // Both numbers are copied, so the entry keeps no pointer to the node and can outlive it.
    if (KRN_CHECK(in_pNode)) {
        m_lNumberAmongBrothers = in_pNode->GetNumberAmongBrothers();
        const KrnNode* pParent = in_pNode->GetParent();
        m_lNumberOfBrothers = pParent ? pParent->GetNumberOfChildren() : 1;
    }
    if (m_pNext) {
        m_pNext->m_pPrevious = this;
    }
}

KrnLocationNode::~KrnLocationNode() {
    if (m_pPrevious) {
        m_pPrevious->m_pNext = m_pNext;
    }
    if (m_pNext) {
        m_pNext->m_pPrevious = m_pPrevious;
    }
}

#undef KRN_CHECK_UNIT
#define KRN_CHECK_UNIT "Navigator\\Source\\KrnLocation"

KrnLocation::KrnLocation(const KrnNode* in_pNode) {
    for (const KrnNode* pNode = in_pNode; pNode && pNode->GetParent(); pNode = pNode->GetParent()) {
        // Climbing meets the deepest level first: for a node at level 3 the entries are made for
        // levels 3, 2, 1, so the list ends up starting at level 1.
        m_pFirstNode = new KrnLocationNode(pNode, m_pFirstNode);
        if (pNode->Level() == 1) {
            KRN_CHECK(!m_pSavedDO);
            if (pNode->GetDO()) {
                m_pSavedDO = pNode->GetDO()->Clone();
                KRN_CHECK(m_pSavedDO);
            }
        }
    }
}

KrnLocation::~KrnLocation() {
    while (m_pFirstNode) {
        // The next pointer must be read before the delete, which frees the entry holding it.
        KrnLocationNode* pNext = m_pFirstNode->GetNext();
        delete m_pFirstNode;
        m_pFirstNode = pNext;
    }
}

std::int32_t KrnLocation::GetLength() const {
    std::int32_t lLength = 0;
    for (const KrnLocationNode* pEntry = m_pFirstNode; pEntry; pEntry = pEntry->GetNext()) {
        ++lLength;
    }
    return lLength;
}

bool KrnLocation::CommonLevelsAgree(const KrnLocation& in_Other) const {
    const KrnLocationNode* pLocationOne = m_pFirstNode;
    const KrnLocationNode* pLocationTwo = in_Other.m_pFirstNode;
    for (; pLocationOne && pLocationTwo;
         pLocationOne = pLocationOne->GetNext(), pLocationTwo = pLocationTwo->GetNext()) {
        if (pLocationOne->GetNumberAmongBrothers() != pLocationTwo->GetNumberAmongBrothers()) {
            return false;
        }
        // A differing number of brothers is only reported; the paths still count as agreeing.
        KRN_CHECK(pLocationOne->GetNumberOfBrothers() == pLocationTwo->GetNumberOfBrothers());
    }
    return true;
}

bool KrnLocation::IsSamePath(const KrnLocation& in_Other) const {
    return CommonLevelsAgree(in_Other) && GetLength() == in_Other.GetLength();
}

bool KrnLocation::IsBelow(const KrnLocation& in_Other) const {
    // Path 2, 5, 1 is below 2, 5 but not below 2, 4. An empty path agrees with every other, so any
    // non-empty path is below it.
    return CommonLevelsAgree(in_Other) && GetLength() > in_Other.GetLength();
}

#undef KRN_CHECK_UNIT
