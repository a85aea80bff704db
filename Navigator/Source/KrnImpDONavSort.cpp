// The order of a navigator's first level: the comparison of two navigators' objects and the
// sort, which compares O(n log n) times, keeps equal items in their order, exchanges the
// nodes' contents at most once per item and stores the new positions with one write per
// record that moves.
#include <memory>
#include <vector>

#include "Navigator/Source/KrnCheck.h"
#include "Navigator/Source/KrnConnectable.h"
#include "Navigator/Source/KrnContainer.h"
#include "Navigator/Source/KrnImpDONav.h"
#include "Navigator/Source/KrnImpDONavEditing.h"
#include "Navigator/Source/KrnNavigatorType.h"
#include "Navigator/Source/KrnNode.h"
#include "Navigator/Source/KrnNodeCreator.h"
#include "Navigator/Source/KrnSettingsKeeper.h"
#include "datamodel/KrdDO.h"
#include "datamodel/KrdHierarchicalDO.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "foundation/KruText.h"
#include "foundation/config/KruProduct.h"
#include "library/KrdBookDO.h"

#define KRN_CHECK_UNIT "Navigator\\Source\\KrnImpDONav"

namespace krn::editing {

Ordering::Ordering(int in_lType, std::int32_t in_lSortMode)
    : m_bPrimaryFirst(in_lType == KrnNavigatorType::kActiveBooks), m_lSortMode(in_lSortMode) {
    if (m_bPrimaryFirst) {
        wstring book;
        KruProduct().GetPrimaryBook(book);
        m_PrimaryBook = ToLowerText(book);
        m_bPrimaryFirst = !m_PrimaryBook.empty();
    }
}

bool Ordering::IsPrimary(KrdDO& io_DO) const {
    const auto* pBook = dynamic_cast<const KrdBookDO*>(&io_DO);
    return m_bPrimaryFirst && pBook && ToLowerText(pBook->GetISBN()) == m_PrimaryBook;
}

bool Ordering::IsBefore(KrdDO& io_First, KrdDO& io_Second) const {
    if (m_bPrimaryFirst) {
        const bool bFirst = IsPrimary(io_First);
        const bool bSecond = IsPrimary(io_Second);
        if (bFirst || bSecond) {
            // Two entries of the primary book keep their order.
            return bFirst && !bSecond;
        }
    }
    io_First.SetSortMode(m_lSortMode);
    return io_First.Compare(io_Second, true) == kDOBefore;
}

bool StorePosition(KrnNode* in_pNode) {
    KrnNode* pParent = in_pNode ? in_pNode->GetParent() : nullptr;
    auto* pSource = pParent ? dynamic_cast<KrdHierarchicalDS*>(pParent->GetDataSource()) : nullptr;
    KrdDO* pDO = in_pNode ? in_pNode->GetDO() : nullptr;
    if (pSource && pDO) {
        // The source refuses a move to where the record stands already; that is no failure.
        std::unique_ptr<KrdDO> pStored = pSource->Reload(*pDO);
        const auto* pRecord = dynamic_cast<const KrdHierarchicalDO*>(pStored.get());
        if (pRecord && static_cast<std::int64_t>(pRecord->GetChildNumber()) ==
                           static_cast<std::int64_t>(in_pNode->GetNumberAmongBrothers()) + 1) {
            return true;
        }
    }
    return in_pNode && in_pNode->UpdatePositionInDS();
}

}  // namespace krn::editing

bool KrnImpDONav::IsBefore(KrnImpDONav* in_pOther) {
    KrdDO* pMine = GetCurrentDO();
    KrdDO* pTheirs = in_pOther ? in_pOther->GetCurrentDO() : nullptr;
    if (!pMine || !pTheirs) {
        return false;
    }
    if (!m_pContainer) {
        KRN_REPORT("false");
        return false;
    }
    return krn::editing::Ordering(GetType(), GetSortKey()).IsBefore(*pMine, *pTheirs);
}

bool KrnImpDONav::Sort(bool in_bRenumber) {
    if (!m_pCurrentLocation || !m_pContainer) {
        return false;
    }
    KrnNode* pCurrent = GetCurrentNode();
    std::vector<KrnNode*> nodes;
    {
        KrnSettingsKeeper keeper(*this);
        keeper.WalkFirstLevel();
        if (!GoToFirst(true)) {
            SetCurrentNode(pCurrent);
            return false;
        }
        // Every first-level item, made where the list makes its nodes lazily.
        for (KrnNode* pNode = GetCurrentNode(); pNode; pNode = m_pContainer->NextNode(pNode)) {
            if (pNode->GetParent()) {
                nodes.push_back(pNode);
            }
        }
    }
    const std::size_t lCount = nodes.size();
    std::vector<KrdDO*> objects(lCount);
    for (std::size_t i = 0; i < lCount; ++i) {
        objects[i] = nodes[i]->GetDO();
        if (!KRN_CHECK(objects[i])) {
            SetCurrentNode(pCurrent);
            return false;
        }
    }
    const krn::editing::Ordering ordering(GetType(), GetSortKey());
    auto isBefore = [&](std::size_t in_lFirst, std::size_t in_lSecond) {
        return ordering.IsBefore(*objects[in_lFirst], *objects[in_lSecond]);
    };
    // A list in order already (a sorted list told of a change) costs one comparison per item.
    bool bInOrder = true;
    for (std::size_t i = 1; i < lCount && bInOrder; ++i) {
        bInOrder = !isBefore(i, i - 1);
    }
    // The item that goes to place k is order[k]; the nodes exchange their contents (object,
    // sons, weights) so that node k holds it. holder: the node that holds an item now; held:
    // the item a node holds now.
    KrnNode* pNewCurrent = pCurrent;
    if (!bInOrder) {
        const std::vector<std::size_t> order = krn::editing::StableOrder(lCount, isBefore);
        std::vector<std::size_t> holder(lCount);
        std::vector<std::size_t> held(lCount);
        for (std::size_t i = 0; i < lCount; ++i) {
            holder[i] = held[i] = i;
        }
        for (std::size_t k = 0; k < lCount; ++k) {
            const std::size_t lItem = order[k];
            const std::size_t j = holder[lItem];
            if (j == k) {
                continue;
            }
            nodes[k]->SwapWith(nodes[j]);
            const std::size_t lDisplaced = held[k];
            held[j] = lDisplaced;
            holder[lDisplaced] = j;
            held[k] = lItem;
            holder[lItem] = k;
        }
        // A navigator on a first-level item follows its object; one deeper stays on its node,
        // whose sons moved with their parent's contents.
        for (std::size_t k = 0; k < lCount; ++k) {
            if (nodes[order[k]] == pCurrent) {
                pNewCurrent = nodes[k];
            }
        }
    }
    if (pNewCurrent && pNewCurrent->GetParent()) {
        SetCurrentNode(pNewCurrent);
    } else {
        GoToFirst(false);
    }
    if (!in_bRenumber) {
        return true;
    }
    // The first level's records take the positions 1, 2, ... in the order shown.
    std::vector<KrdDO*> sorted(lCount);
    for (std::size_t k = 0; k < lCount; ++k) {
        sorted[k] = nodes[k]->GetDO();
    }
    KrnNode* pRoot = m_pContainer->GetRoot();
    auto* pHierarchicalDS =
        pRoot ? dynamic_cast<KrdHierarchicalDS*>(pRoot->GetDataSource()) : nullptr;
    const bool bStored = KRN_CHECK(pHierarchicalDS) && pHierarchicalDS->SetChildOrder(sorted);
    Notify(kChangeObjectsChanged);
    return bStored;
}

#undef KRN_CHECK_UNIT
