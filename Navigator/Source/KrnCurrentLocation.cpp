#include "Navigator/Source/KrnCurrentLocation.h"

#include "Navigator/Source/KrnCheck.h"
#include "Navigator/Source/KrnContainer.h"
#include "Navigator/Source/KrnNode.h"
#include "Navigator/Source/KrnNodeCreator.h"

#define KRN_CHECK_UNIT "Navigator\\Source\\KrnCurrentLocation"

namespace {

// Node-change kinds (see KrnNodeCreator.h).
constexpr int kTrim = 0;
constexpr int kKeepAncestors = 1;
constexpr int kLeftSource = 2;
constexpr int kRebuild = 3;
constexpr int kObjectRemoved = 5;
constexpr int kBookActivation = 6;
constexpr int kReload = 9;

// The deepest created last descendant of the node through expanded nodes; the node itself
// when it has none. Creates nothing.
KrnNode* LastCreatedDescendant(KrnNode* in_pNode) {
    KrnNode* pNode = in_pNode;
    while (!pNode->IsCollapsed() && pNode->GetRightSon()) {
        pNode = pNode->GetRightSon();
    }
    return pNode;
}

}  // namespace

KrnCurrentLocation::KrnCurrentLocation(KrnContainer* in_pContainer) : m_pContainer(in_pContainer) {
    KRN_CHECK(m_pContainer);
}

KrnCurrentLocation::KrnCurrentLocation(KrnCurrentLocation& io_Other)
    : m_pContainer(io_Other.m_pContainer) {
    m_pNode = io_Other.GetNode();
}

KrnCurrentLocation::~KrnCurrentLocation() {
    Clear();
}

KrdDO* KrnCurrentLocation::Assign(KrnCurrentLocation& in_rSecondLocation) {
    if (!KRN_CHECK(m_pContainer == in_rSecondLocation.m_pContainer)) {
        return nullptr;
    }
    KrnNode* pNode = in_rSecondLocation.GetNode();
    m_pLocation.reset();
    m_pNode = pNode;
    return pNode ? pNode->GetDO() : nullptr;
}

void KrnCurrentLocation::SetNode(KrnNode* in_pNode) {
    m_pLocation.reset();
    m_pNode = in_pNode;
}

void KrnCurrentLocation::SaveLocation(const KrnNode* in_pNode) {
    m_pLocation = std::make_unique<KrnLocation>(in_pNode);
    m_pNode = nullptr;
}

void KrnCurrentLocation::Resolve() {
    if (!m_pLocation) {
        return;
    }
    if (m_pNode) {
        KRN_REPORT("false");
        m_pLocation.reset();
        return;
    }
    GetNode();
}

KrnNode* KrnCurrentLocation::GetNode() {
    if (!KRN_CHECK(m_pContainer)) {
        return nullptr;
    }
    if (m_pNode) {
        if (!KRN_CHECK(!m_pLocation)) {
            m_pLocation.reset();
        }
        return m_pNode;
    }
    KrnNode* pNode = m_pContainer->GetRoot();
    if (!m_pLocation) {
        m_pNode = pNode;
        return m_pNode;
    }
    for (const KrnLocationNode* pEntry = m_pLocation->GetFirstNode(); pEntry && pNode;
         pEntry = pEntry->GetNext()) {
        if (pNode->IsCollapsed()) {
            pNode->SetCollapsed(false);
        }
        RefillSons(pNode);
        pNode = m_pContainer->SonByNumber(pNode, pEntry->GetNumberAmongBrothers(),
                                          m_pLocation->GetSavedDO());
    }
    if (!pNode) {
        // The path stays for a later try (the creator may be able to build it then).
        KRN_REPORT("pNode");
        return nullptr;
    }
    m_pLocation.reset();
    m_pNode = pNode;
    return m_pNode;
}

KrdDO* KrnCurrentLocation::GetDO() {
    KrnNode* pNode = GetNode();
    return pNode ? pNode->GetDO() : nullptr;
}

bool KrnCurrentLocation::IsAt(KrnNode* in_pNode) {
    if (!in_pNode) {
        return false;
    }
    if (m_pNode) {
        return m_pNode == in_pNode;
    }
    if (!m_pLocation) {
        return false;
    }
    const KrnLocation path(in_pNode);
    if (!path.IsSamePath(*m_pLocation)) {
        return false;
    }
    m_pLocation.reset();
    m_pNode = in_pNode;
    return true;
}

bool KrnCurrentLocation::IsEqual(KrnCurrentLocation& io_Other) {
    if (m_pContainer != io_Other.m_pContainer) {
        return false;
    }
    if (io_Other.m_pNode) {
        return IsAt(io_Other.m_pNode);
    }
    if (!io_Other.m_pLocation) {
        // The other stands on the root (nothing set): so does this location when nothing is
        // set here either, or when its node is the root.
        if (!m_pLocation && !m_pNode) {
            return true;
        }
        return m_pNode && m_pNode == m_pContainer->GetRoot();
    }
    if (m_pLocation) {
        return m_pLocation->IsSamePath(*io_Other.m_pLocation);
    }
    if (m_pNode) {
        return KrnLocation(m_pNode).IsSamePath(*io_Other.m_pLocation);
    }
    return false;
}

std::int32_t KrnCurrentLocation::WeightUpTo(KrnNode* in_pParent, const KrnLocationNode* in_pPath) {
    std::int64_t lWeight = 0;
    KrnNode* pParent = in_pParent;
    for (const KrnLocationNode* pEntry = in_pPath; pEntry; pEntry = pEntry->GetNext()) {
        const std::int32_t lNumber = pEntry->GetNumberAmongBrothers();
        if (!pParent || !pParent->GetLeftSon()) {
            lWeight += lNumber + 1;
            pParent = nullptr;
            continue;
        }
        // The last created son numbered below the entry (or the one numbered as it).
        const bool bNumbered = pParent->NumbersSonsSequentially();
        KrnNode* pBelow = nullptr;
        std::int32_t lBelowNumber = 0;
        KrnNode* pExact = nullptr;
        std::int32_t lIndex = 0;
        for (KrnNode* pSon = pParent->GetLeftSon(); pSon;
             pSon = pSon->GetRightBrother(), ++lIndex) {
            const std::int32_t lSonNumber = bNumbered ? pSon->GetNumberAmongBrothers() : lIndex;
            if (lSonNumber == lNumber) {
                pExact = pSon;
                break;
            }
            if (lSonNumber > lNumber) {
                break;
            }
            pBelow = pSon;
            lBelowNumber = lSonNumber;
        }
        if (pExact) {
            lWeight += pExact->GetWeightBefore() + 1;
        } else if (pBelow) {
            // Everything up to the last son below, the gap after it, and the place itself.
            lWeight += pBelow->GetWeightBefore() + pBelow->GetLogicalWeight() +
                       (lNumber - lBelowNumber - 1) + 1;
        } else {
            // Only numbers without a son stand before the place.
            lWeight += lNumber + 1;
        }
        pParent = pExact;
    }
    return static_cast<std::int32_t>(lWeight);
}

std::int32_t KrnCurrentLocation::DistanceTo(KrnNode* in_pNode) {
    if (!in_pNode || !KRN_CHECK(m_pContainer)) {
        return 0;
    }
    const KrnLocation nodePath(in_pNode);
    std::unique_ptr<KrnLocation> pTemporary;
    const KrnLocation* pCurrentPath = m_pLocation.get();
    if (!pCurrentPath) {
        pTemporary = std::make_unique<KrnLocation>(m_pNode);
        pCurrentPath = pTemporary.get();
    }
    // Down the common part of both paths.
    KrnNode* pParent = m_pContainer->GetRoot();
    if (!KRN_CHECK(pParent)) {
        return 0;
    }
    std::uint16_t sLevel = 0;
    const KrnLocationNode* pNodeRest = nodePath.GetFirstNode();
    const KrnLocationNode* pCurrentRest = pCurrentPath->GetFirstNode();
    while (pNodeRest && pCurrentRest &&
           pNodeRest->GetNumberAmongBrothers() == pCurrentRest->GetNumberAmongBrothers()) {
        if (pParent->IsCollapsed()) {
            pParent->SetCollapsed(false);
        }
        pParent = m_pContainer->SonByNumber(pParent, pNodeRest->GetNumberAmongBrothers(),
                                            pCurrentPath->GetSavedDO());
        if (!KRN_CHECK(pParent)) {
            return 0;
        }
        ++sLevel;
        pNodeRest = pNodeRest->GetNext();
        pCurrentRest = pCurrentRest->GetNext();
    }
    KRN_CHECK(sLevel == pParent->Level());
    // Both places measured from the common node: their difference is the distance.
    return WeightUpTo(pParent, pCurrentRest) - WeightUpTo(pParent, pNodeRest);
}

bool KrnCurrentLocation::OnNodeChange(KrnNode* in_pNode, int in_lKind) {
    if (in_lKind == kRebuild) {
        Clear();
        return true;
    }
    if (in_lKind == kReload && m_pNode && m_pNode->GetParent()) {
        // A reload deletes every node below the root, sons first and left to right: the path
        // is saved at the first notice, while the brothers that give the numbers of sons
        // counted by place are all still there.
        SaveLocation(m_pNode);
        return true;
    }
    if (!in_pNode || in_pNode != m_pNode) {
        if (in_lKind == kKeepAncestors && in_pNode && m_pNode &&
            in_pNode->IsAncestorOrSelfOf(m_pNode)) {
            return false;
        }
        return true;
    }
    if (!KRN_CHECK(!m_pLocation)) {
        m_pLocation.reset();
    }
    switch (in_lKind) {
        case kTrim:
        case kKeepAncestors:
            return false;
        case kLeftSource:
        case kObjectRemoved:
        case kBookActivation:
            m_pNode =
                in_pNode->GetLeftBrother() ? in_pNode->GetLeftBrother() : in_pNode->GetParent();
            return true;
        case kReload:
            SaveLocation(in_pNode);
            return true;
        default:
            m_pNode = NeighbourOf(in_pNode);
            return true;
    }
}

void KrnCurrentLocation::RefillSons(KrnNode* in_pNode) {
    if (in_pNode->NumbersSonsSequentially() || in_pNode->GetLeftSon()) {
        return;
    }
    if (KrnNodeCreator* pCreator = m_pContainer->GetCreator()) {
        pCreator->MergeSons(in_pNode);
    }
}

KrnNode* KrnCurrentLocation::NeighbourOf(KrnNode* in_pNode) {
    KrnNode* pParent = in_pNode->GetParent();
    if (!pParent) {
        return nullptr;
    }
    if (pParent->GetParent()) {
        KrnNode* pLeft = in_pNode->GetLeftBrother();
        return pLeft ? LastCreatedDescendant(pLeft) : pParent;
    }
    if (KrnNode* pPrevious = m_pContainer->PreviousNode(in_pNode)) {
        return pPrevious;
    }
    // The next item, past the node's own sons (it is losing them).
    if (KrnNode* pNext = m_pContainer->RightBrother(in_pNode)) {
        return pNext;
    }
    return pParent;
}

#undef KRN_CHECK_UNIT
