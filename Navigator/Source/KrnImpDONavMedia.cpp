// The media operations of KrnImpDONav: tests of the current medium, reaching a medium of a
// book by its data object or by a key, and the flat navigator over the media that belong with
// the current one (its media siblings).
//
// A book's articles and media form a tree of media data objects. The chain of a medium is the
// list from the top of its book's tree down to the medium itself, as a type-22 navigator shows
// it; each medium's CHILDNUM (1-based) is its place among its brothers.
#include <memory>
#include <vector>

#include "Navigator/Source/KrnCheck.h"
#include "Navigator/Source/KrnContainer.h"
#include "Navigator/Source/KrnControlTower.h"
#include "Navigator/Source/KrnDONav.h"
#include "Navigator/Source/KrnImpControlTower.h"
#include "Navigator/Source/KrnImpDONav.h"
#include "Navigator/Source/KrnNavigatorType.h"
#include "Navigator/Source/KrnNode.h"
#include "Navigator/Source/KrnNodeCreator.h"
#include "datamodel/KrdHierarchicalDO.h"
#include "library/KrdBookDO.h"
#include "pages/KrdMediaDO.h"
#include "storage/KrdMediaCodes.h"

#define KRN_CHECK_UNIT "Navigator\\Source\\KrnImpDONav"

namespace {

constexpr std::int16_t kNoMaxLevel = 0;
// The stored status of an active book.
constexpr int kActiveBookStatus = 0;

// The current object as a medium with a media type, or null.
const KrdMediaDO* TypedMedia(const KrdDO* in_pDO) {
    const auto* pMedia = dynamic_cast<const KrdMediaDO*>(in_pDO);
    return pMedia && pMedia->GetMediaType() != KrdMediaType::kUndefined ? pMedia : nullptr;
}

// The chain of a medium, from the top of its book's tree down to the medium: the objects of
// a type-22 navigator over it (owned by that navigator, which must outlive the answer).
std::vector<KrdDO*> ChainObjects(KrnImpDONav& io_Chain) {
    std::vector<KrdDO*> chain;
    for (KrdDO* pDO = io_Chain.GoToFirst(true); pDO; pDO = io_Chain.GoToNext()) {
        chain.push_back(pDO);
    }
    return chain;
}

}  // namespace

// ---- Tests of the current medium ------------------------------------------------------------

bool KrnImpDONav::IsCurrentAmiMedia() {
    if (!TypedMedia(GetCurrentDO())) {
        return false;
    }
    KrnNode* pNode = GetCurrentNode();
    return pNode && pNode->IsAmiMedia();
}

bool KrnImpDONav::IsCurrentPlacedMedia() {
    if (!TypedMedia(GetCurrentDO())) {
        return false;
    }
    KrnNode* pNode = GetCurrentNode();
    return pNode && pNode->IsPlacedMedia();
}

bool KrnImpDONav::IsCurrentMediaInLoadedBook() {
    auto* pMedia = dynamic_cast<KrdMediaDO*>(GetCurrentDO());
    if (!pMedia) {
        return false;
    }
    const KrdBookDO* pBookDO = pMedia->GetBookDO();
    if (!KRN_CHECK(pBookDO)) {
        return false;
    }
    return pBookDO->GetStoredStatus() == kActiveBookStatus && pBookDO->IsAttributesLoaded();
}

// ---- Reaching a medium ----------------------------------------------------------------------

std::unique_ptr<KrdDO> KrnImpDONav::CreateMediaDOForBook(const KrdDO* in_pMedia, KrdDO* in_pBook) {
    KrnNodeCreator* pCreator = m_pContainer ? m_pContainer->GetCreator() : nullptr;
    return pCreator ? pCreator->CreateMediaDOForBook(in_pMedia, in_pBook) : nullptr;
}

bool KrnImpDONav::GoToMediaDO(const KrdDO* in_pMedia, KrdDO* in_pBook) {
    if (!m_pCurrentLocation || !m_pContainer) {
        return false;
    }
    std::unique_ptr<KrdDO> pMedia = CreateMediaDOForBook(in_pMedia, in_pBook);
    if (!pMedia) {
        return false;
    }
    KrnImpDONav chainNav(GetControlTower(), KrnNavigatorType::kMediaChain, pMedia.get(), nullptr,
                         kNoMaxLevel);
    const std::vector<KrdDO*> chain = ChainObjects(chainNav);
    if (chain.empty()) {
        return false;
    }
    // The descent runs on a shared copy, so that this navigator stays where it is until the
    // medium's node is found.
    KrnImpDONav descent(*this, true);
    std::size_t lNext = 0;
    KrnNode* pNode = nullptr;
    if (m_pContainer->HasBooksAsRootNodes()) {
        if (!descent.GoToDO(chain.front())) {
            return false;
        }
        pNode = descent.GetCurrentNode();
        lNext = 1;
    } else {
        descent.GoToRoot();
        pNode = descent.GetCurrentNode();
        KrnNodeCreator* pCreator = m_pContainer->GetCreator();
        if (pCreator && pCreator->IsBookRoot()) {
            lNext = 1;  // the root is the book's root medium, the head of the chain
        } else {
            const KrdDO* pRootDO = pNode ? pNode->GetDO() : nullptr;
            if (!dynamic_cast<const KrdHierarchicalDO*>(pRootDO)) {
                KRN_REPORT("false");
                return false;
            }
            while (lNext < chain.size() && !chain[lNext]->IsSame(*pRootDO)) {
                ++lNext;
            }
            if (lNext == chain.size()) {
                KRN_REPORT("false");
                return false;
            }
            ++lNext;
        }
    }
    // Down the chain by each medium's place among its brothers. A node is opened only on the
    // way to the medium: when the descent stops short, what it opened is closed again.
    std::vector<KrnNode*> opened;
    for (; pNode && lNext < chain.size(); ++lNext) {
        const auto* pStep = dynamic_cast<const KrdHierarchicalDO*>(chain[lNext]);
        const std::int32_t lNumber =
            pStep ? static_cast<std::int32_t>(pStep->GetChildNumber()) - 1 : -1;
        // A place outside the parent's sons cannot be reached (the parent does not count it).
        if (lNumber < 0 || lNumber >= pNode->GetNumberOfChildren()) {
            break;
        }
        if (pNode->IsCollapsed()) {
            m_pContainer->PrepareToggle(pNode);
            pNode->SetCollapsed(false);
            opened.push_back(pNode);
        }
        KrnNode* pSon = m_pContainer->SonByNumber(pNode, lNumber, chain[lNext]);
        // The son made at that place must hold this step's object: a neighbour that the node
        // creator gave instead leads elsewhere.
        if (!pSon || !pSon->GetDO() || !chain[lNext]->IsSame(*pSon->GetDO())) {
            break;
        }
        pNode = pSon;
    }
    // Only the medium's own node takes the new object, and only when this navigator can stand
    // on it: a node its filter passes over would leave the navigator on the next item it
    // shows (another medium, another book's, or none after the last). Otherwise the tree
    // stays as it was.
    if (!pNode || lNext < chain.size() || !pNode->GetDO() || !pMedia->IsSame(*pNode->GetDO()) ||
        !Passes(pNode)) {
        for (auto it = opened.rbegin(); it != opened.rend(); ++it) {
            (*it)->SetCollapsed(true);
        }
        return false;
    }
    SetCurrentNode(pNode);
    return pNode->ReplaceDO(std::move(pMedia));
}

void KrnImpDONav::GoToMediaLocation(const wstring& in_Key) {
    KrnNode* pNode = ClimbToFirstLevel();
    if (!KRN_CHECK(pNode)) {
        return;
    }
    auto* pMedia = dynamic_cast<KrdMediaDO*>(pNode->GetDO());
    KrdBookDO* pBookDO = pMedia ? pMedia->GetBookDO() : nullptr;
    if (!pBookDO) {
        return;
    }
    if (in_Key.empty()) {
        GoToFirst(true);
        return;
    }
    if (std::unique_ptr<KrdDO> pFound = m_pContainer->FollowMedia(pNode, pBookDO, in_Key)) {
        GoToMediaDO(pFound.get(), pBookDO);
    }
}

std::unique_ptr<KrdDO> KrnImpDONav::FindMergingParent(KrdDO* in_pMedia) {
    auto* pMedia = dynamic_cast<KrdMediaDO*>(in_pMedia);
    const KrdBookDO* pBookDO = pMedia ? pMedia->GetBookDO() : nullptr;
    if (!KRN_CHECK(pBookDO)) {
        return nullptr;
    }
    // A book without a merging level merges nothing: there is no merging parent.
    const std::int32_t lLevel = pBookDO->GetMergingLevel();
    if (lLevel < 1) {
        return nullptr;
    }
    KrnImpDONav chainNav(GetControlTower(), KrnNavigatorType::kMediaChain, in_pMedia, nullptr,
                         kNoMaxLevel);
    const std::vector<KrdDO*> chain = ChainObjects(chainNav);
    if (chain.size() < static_cast<std::size_t>(lLevel)) {
        return nullptr;
    }
    // The chain's item at the level, counting from 1.
    KrdDO* pItem = chainNav.GoToFirst(true);
    for (std::int32_t lItem = 1; pItem && lItem < lLevel; ++lItem) {
        pItem = chainNav.GoToNext();
    }
    // Only a medium placed in its article's page merges what lies below it.
    if (!pItem || !chainNav.IsCurrentPlacedMedia()) {
        return nullptr;
    }
    return pItem->Clone();
}

// ---- The media siblings ---------------------------------------------------------------------

std::unique_ptr<KrnDONav> KrnImpDONav::CreateMediaSiblingsNav(bool in_bRootVisible) {
    KrnControlTower* pControlTower = GetControlTower();
    if (!KRN_CHECK(pControlTower) || !KRN_CHECK(pControlTower->GetImp())) {
        return nullptr;
    }
    auto* pCurrent = dynamic_cast<KrdMediaDO*>(GetCurrentDO());
    if (!pCurrent || pCurrent->IsMediaTableRecord()) {
        return nullptr;
    }
    // The medium whose sons are the siblings.
    std::unique_ptr<KrdDO> pParent;
    if (pControlTower->GetImp()->GetSubArticles()) {
        pParent = FindMergingParent(pCurrent);
    } else if (pCurrent->GetPlacement() == kMediaPlacementAMI) {
        pParent = pCurrent->GetParent();
    } else {
        pParent = pCurrent->Clone();
    }
    if (!dynamic_cast<KrdMediaDO*>(pParent.get())) {
        return nullptr;
    }
    KrnDONav collecting(pControlTower, KrnNavigatorType::kBookContents, pParent.get(), nullptr,
                        kNoMaxLevel);
    auto pResult = std::make_unique<KrnDONav>(pControlTower, KrnNavigatorType::kBookContents,
                                              pParent.get(), nullptr, kNoMaxLevel);
    KrnImpDONav* pCollect = collecting.GetImp();
    KrnImpDONav* pSiblings = pResult->GetImp();
    if (!pCollect || !pSiblings) {
        KRN_REPORT("false");
        return nullptr;
    }
    pCollect->SetRootSequential(true);
    pSiblings->SetRootSequential(false);
    pSiblings->ResetRoot();

    bool bInserted = false;
    pCollect->SetRootVisible(true);
    for (KrdDO* pDO = pCollect->GoToFirst(true); pDO; pDO = pCollect->GoToNext()) {
        auto* pMedia = dynamic_cast<KrdMediaDO*>(pDO);
        if (!pMedia) {
            continue;
        }
        if (pMedia->GetChildState() == kChildStateMayHaveChildren) {
            pCollect->ToggleCurrent();
        }
        if (pCollect->IsCurrentAmiMedia() && pSiblings->InsertDO(pMedia, true, true)) {
            bInserted = true;
        }
    }
    if (!bInserted) {
        return nullptr;
    }
    pSiblings->SetRootVisible(in_bRootVisible);
    pSiblings->ReleaseDataSources();
    KrdDO* pFirst = pSiblings->GoToFirst(true);
    if (!pFirst) {
        return nullptr;
    }
    for (KrdDO* pDO = pFirst; pDO; pDO = pSiblings->GoToNext()) {
        if (pDO->IsSame(*pCurrent)) {
            return pResult;
        }
    }
    pSiblings->GoToFirst(true);
    return pResult;
}

bool KrnImpDONav::SetRootSequential(bool in_bSequential) {
    KrnNode* pRoot = m_pContainer ? m_pContainer->GetRoot() : nullptr;
    if (!pRoot) {
        KRN_REPORT("false");
        return false;
    }
    pRoot->SetSequential(in_bSequential);
    return true;
}

void KrnImpDONav::ResetRoot() {
    if (!m_pContainer) {
        return;
    }
    m_pContainer->ResetRoot();
    GoToRoot();
}

bool KrnImpDONav::ReleaseDataSources() {
    KrnNode* pRoot = m_pContainer ? m_pContainer->GetRoot() : nullptr;
    KrnNodeCreator* pCreator = m_pContainer ? m_pContainer->GetCreator() : nullptr;
    if (!pRoot || !pCreator) {
        KRN_REPORT("0");
        return false;
    }
    for (KrnNode* pNode = pRoot; pNode; pNode = pNode->NextInTree()) {
        pCreator->ReleaseDataSource(pNode);
    }
    return true;
}

#undef KRN_CHECK_UNIT
