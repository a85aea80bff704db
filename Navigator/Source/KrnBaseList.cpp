#include "Navigator/Source/KrnBaseList.h"

#include <array>
#include <span>
#include <utility>
#include <vector>

#include "Navigator/Source/KrnCheck.h"
#include "Navigator/Source/KrnConnectable.h"

#define KRN_CHECK_UNIT "Navigator\\Source\\KrnBaseList"

namespace {

// The entries a broadcast copies on the stack; a longer list is copied to the heap.
constexpr std::size_t kInlineSnapshot = 8;

}  // namespace

KrnBaseNode::KrnBaseNode(KrnConnectable* in_pConnectable, KrnBaseNode* in_pPrevious)
    : m_pConnectable(in_pConnectable) {
    if (in_pPrevious) {
        m_pPrevious = in_pPrevious;
        m_pNext = in_pPrevious->m_pNext;
        if (m_pNext) {
            m_pNext->m_pPrevious = this;
        }
        in_pPrevious->m_pNext = this;
    }
}

KrnBaseNode::~KrnBaseNode() {
    Unlink();
}

void KrnBaseNode::Unlink() {
    if (m_pPrevious) {
        m_pPrevious->m_pNext = m_pNext;
    }
    if (m_pNext) {
        m_pNext->m_pPrevious = m_pPrevious;
    }
    m_pPrevious = m_pNext = nullptr;
}

bool KrnBaseNode::Notify(int in_lKind, KrnNode* in_pNode) {
    return m_pConnectable ? m_pConnectable->OnChange(in_lKind, in_pNode) : false;
}

KrnBaseList::KrnBaseList() : m_pState(std::make_shared<State>()) {}

KrnBaseList::~KrnBaseList() {
    if (!KRN_CHECK(GetNumberOfNodes() == 0)) {
        DetachAll();
    }
    m_pState->m_bAlive = false;
    // An entry left in the list by a connectable that could not be removed is freed here.
    while (m_pHead) {
        KrnBaseNode* pNode = m_pHead;
        m_pHead = pNode->m_pNext;
        delete pNode;
    }
}

void KrnBaseList::Add(KrnConnectable* in_pConnectable) {
    auto* pNode = new KrnBaseNode(in_pConnectable, m_pTail);
    if (!m_pHead) {
        m_pHead = pNode;
    }
    m_pTail = pNode;
    ++m_lNumberOfNodes;
}

KrnBaseNode* KrnBaseList::Find(const KrnConnectable* in_pConnectable) const {
    for (KrnBaseNode* pNode = m_pHead; pNode; pNode = pNode->m_pNext) {
        if (pNode->m_pConnectable == in_pConnectable) {
            return pNode;
        }
    }
    return nullptr;
}

bool KrnBaseList::Contains(const KrnConnectable* in_pConnectable) const {
    return Find(in_pConnectable) != nullptr;
}

bool KrnBaseList::Remove(KrnConnectable* in_pConnectable) {
    KrnBaseNode* pNode = Find(in_pConnectable);
    if (!pNode) {
        KRN_REPORT("0");
        return false;
    }
    if (m_pHead == pNode) {
        m_pHead = pNode->m_pNext;
    }
    if (m_pTail == pNode) {
        m_pTail = pNode->m_pPrevious;
    }
    pNode->Unlink();
    --m_lNumberOfNodes;
    if (m_pState->m_lBroadcasts > 0) {
        // A running broadcast may still hold the entry in its snapshot.
        pNode->m_bRemoved = true;
        pNode->m_pConnectable = nullptr;
        m_pState->m_Removed.emplace_back(pNode);
    } else {
        delete pNode;
    }
    return true;
}

bool KrnBaseList::Broadcast(int in_lKind, KrnNode* in_pNode) {
    // The entries as they stand now: the notified may add or remove entries. A container is
    // told of every node it deletes (the trim of a long list deletes one at nearly every
    // step) and few navigators share one, so a short list is copied without a heap block.
    std::array<KrnBaseNode*, kInlineSnapshot> inlineSnapshot{};
    std::vector<KrnBaseNode*> longSnapshot;
    std::size_t lCount = 0;
    KrnBaseNode* pEntry = m_pHead;
    for (; pEntry && lCount < inlineSnapshot.size(); pEntry = pEntry->m_pNext) {
        inlineSnapshot[lCount++] = pEntry;
    }
    std::span<KrnBaseNode* const> snapshot(inlineSnapshot.data(), lCount);
    if (pEntry) {
        longSnapshot.reserve(static_cast<std::size_t>(m_lNumberOfNodes));
        longSnapshot.assign(inlineSnapshot.begin(), inlineSnapshot.end());
        for (; pEntry; pEntry = pEntry->m_pNext) {
            longSnapshot.push_back(pEntry);
        }
        snapshot = longSnapshot;
    }
    // Holding the state keeps the entries removed meanwhile alive until this broadcast ends.
    std::shared_ptr<State> pState = m_pState;
    ++pState->m_lBroadcasts;
    bool bResult = true;
    for (KrnBaseNode* pNode : snapshot) {
        if (!pState->m_bAlive) {
            break;
        }
        if (pNode->m_bRemoved) {
            continue;
        }
        bResult = pNode->Notify(in_lKind, in_pNode) && bResult;
    }
    if (--pState->m_lBroadcasts == 0) {
        pState->m_Removed.clear();
    }
    return bResult;
}

void KrnBaseList::DetachAll() {
    while (m_pHead) {
        KrnConnectable* pConnectable = m_pHead->m_pConnectable;
        if (!pConnectable) {
            KrnBaseNode* pNode = m_pHead;
            m_pHead = pNode->m_pNext;
            if (m_pTail == pNode) {
                m_pTail = nullptr;
            }
            delete pNode;
            --m_lNumberOfNodes;
            continue;
        }
        pConnectable->Detach();
        if (Contains(pConnectable)) {
            Remove(pConnectable);
        }
        delete pConnectable;
    }
}

#undef KRN_CHECK_UNIT
