/*
 * Keeps the list of media items that the pane shows and hands an activated item to the reading
 * context. SetFromNavigator and ShowRelated both discard m_pMediaNav before building a new one, so
 * a failed build leaves the pane empty, and pointers taken from GetNavigator or GetCurrentDO don't
 * outlast either call. The browsing queries work from that navigator's current place. Activation
 * runs through the GUI engine's reading context, which can lead back into SetFromNavigator.
 */
#include "engines/KreMediaEngine.h"

#include "Navigator/Source/KrnDONav.h"
#include "Navigator/Source/KrnNavigatorType.h"
#include "engines/KrGuiEngine.h"
#include "engines/KreReadingContext.h"
#include "engines/KreTreeCtrlNav.h"
#include "pages/KrdMediaDBDO.h"
#include "pages/KrdMediaDO.h"
#include "pages/KrdUrlMediaDO.h"

namespace {

// The placements the media pane opens: ME, AMI, MB and MG (not MC, the book's own items).
bool IsOpenedPlacement(std::uint8_t in_Placement) {
    switch (in_Placement) {
        case 2:
        case 3:
        case 5:
        case 6:
            return true;
        default:
            return false;
    }
}

}  // namespace

KreMediaEngine::KreMediaEngine() = default;

KreMediaEngine::KreMediaEngine(const KreMediaEngine& in_Other)
    : KreTopicEngine(), KreMediaShow(), m_lPosition(in_Other.m_lPosition) {
    if (in_Other.m_pMediaNav) {
        // The copy gets a navigator object of its own over the shared tree, so a root renamed
        // through one engine shows in the other.
        m_pMediaNav = std::make_unique<KreTreeCtrlNav>(*in_Other.m_pMediaNav, true);
    }
}

// Defined here because the header only forward-declares KreTreeCtrlNav and KrdDO, and unique_ptr
// needs the complete types to delete them.
KreMediaEngine::~KreMediaEngine() = default;

KrnDONav* KreMediaEngine::GetNavigator() {
    return m_pMediaNav.get();
}

std::int32_t KreMediaEngine::Activate(KrnDONav* io_pNav) {
    auto* pMedia =
        io_pNav != nullptr ? dynamic_cast<KrdMediaDO*>(io_pNav->GetCurrentDO()) : nullptr;
    // A null navigator, one with no current object and a current object that is not media all end
    // here.
    if (pMedia == nullptr) {
        return KreActivation::kNothing;
    }
    // Placement is tested before the type, so a web page counts as an internet page only when its
    // placement is not an opened one.
    if (!IsOpenedPlacement(pMedia->GetPlacement())) {
        return dynamic_cast<KrdUrlMediaDO*>(pMedia) != nullptr ? KreActivation::kInternetPage
                                                               : KreActivation::kNothing;
    }
    KrGuiEngine* pEngine = GetGuiEngine();
    KreReadingContext* pContext = pEngine != nullptr ? pEngine->GetReadingContext() : nullptr;
    if (pContext == nullptr) {
        return KreActivation::kNothing;
    }
    // Opening the topic shows it here again, which replaces the media navigator: io_pNav may
    // be gone afterwards.
    pContext->OpenTopic(io_pNav);
    pEngine->ClearWorkFolder();
    return KreActivation::kOpenedInReader;
}

void KreMediaEngine::SetFromNavigator(KrnDONav* in_pNavigator) {
    // in_pNavigator must not be this engine's own navigator, which is freed here before the
    // argument is read.
    m_pMediaNav.reset();
    if (in_pNavigator == nullptr) {
        return;
    }
    m_lPosition = 0;
    std::unique_ptr<KrnDONav> pSiblings = in_pNavigator->CreateMediaSiblingsNav(true);
    if (!pSiblings) {
        return;
    }
    m_pMediaNav = std::make_unique<KreTreeCtrlNav>(*pSiblings, true);
    m_pMediaNav->SetRootVisible(true);
    pSiblings.reset();
    if (!in_pNavigator->IsCurrentAmiMedia()) {
        return;
    }
    // An AMI item is shown from the first sibling; the position keeps its place.
    const KrdDO* pCurrent = m_pMediaNav->GetCurrentDO();
    // Counts the items ahead of the current one, the shown root being place 0: with a root and the
    // lamp, chair and clock photos, the chair gives 2. A separate navigator walks, so m_pMediaNav
    // stays on the item being looked for.
    std::int32_t lCount = 0;
    KrnDONav walk(*m_pMediaNav, true);
    for (KrdDO* pDO = walk.GoToFirst(); pDO != nullptr && pCurrent != nullptr;
         pDO = walk.GoToNext()) {
        if (pDO->Compare(*pCurrent, true) == kDOEqual) {
            break;
        }
        ++lCount;
    }
    m_lPosition = lCount;
    m_pMediaNav->GoToFirst();
}

KrdDO* KreMediaEngine::GetCurrentDO() {
    return m_pMediaNav ? m_pMediaNav->GetCurrentDO() : nullptr;
}

bool KreMediaEngine::HasPrevious() {
    return m_pMediaNav && m_pMediaNav->HasLeftBrother();
}

bool KreMediaEngine::HasNext() {
    return m_pMediaNav && m_pMediaNav->HasRightBrother();
}

bool KreMediaEngine::HasListedItems() {
    auto* pMedia = dynamic_cast<KrdMediaDO*>(GetCurrentDO());
    if (pMedia == nullptr || pMedia->IsMediaTableRecord()) {
        return false;
    }
    // A shown root is itself counted, so a root alone (1) stays below 2.
    const std::int32_t lLeast = m_pMediaNav->IsRootVisible() ? 2 : 1;
    return m_pMediaNav->GetNumberOfObjects() >= lLeast;
}

void KreMediaEngine::SetReference(const KrdDO* in_pDO) {
    if (in_pDO == nullptr) {
        return;
    }
    const KrdDO* pSource = in_pDO;
    if (const auto* pRecord = dynamic_cast<const KrdMediaDBDO*>(in_pDO)) {
        // A record with nothing attached is copied itself.
        if (const KrdMediaDO* pInner = pRecord->GetAttachedMediaDO()) {
            pSource = pInner;
        }
    }
    m_pReference = pSource->Clone();
}

bool KreMediaEngine::RenameRoot(const wstring& in_Name) {
    return KreRenameNavigatorRoot(m_pMediaNav.get(), in_Name);
}

// ---- KreRelatedEngine ------------------------------------------------------------------------

KrdDO* KreRelatedEngine::ShowRelated(std::int32_t /*in_lIgnored*/, bool in_bRelated) {
    m_pMediaNav.reset();
    KrGuiEngine* pEngine = GetGuiEngine();
    KreReadingContext* pContext = pEngine != nullptr ? pEngine->GetReadingContext() : nullptr;
    KrdMediaDO* pCurrent = pContext != nullptr ? pContext->GetCurrentMedia() : nullptr;
    // pCurrent can be non-null only if pEngine is, so the second test may dereference it.
    if (pCurrent == nullptr || pEngine->GetControlTower() == nullptr) {
        // A related list needs a root: without a current media there is nothing to list.
        return nullptr;
    }
    KrnDONav related(pEngine->GetControlTower(),
                     in_bRelated ? KrnNavigatorType::kRelatedMedia : KrnNavigatorType::kLinkedMedia,
                     pCurrent, nullptr, 0);
    m_pMediaNav = std::make_unique<KreTreeCtrlNav>(related, true);
    return m_pMediaNav->GoToFirst();
}
