/*
 * Supplies three tree tabs with the navigator to show and the images for their items. Navigators
 * are fetched from the GUI engine's handlers on each call, so a missing engine or handler simply
 * gives null. Each ClassifyDO picks out its tab's special objects first and leaves the rest to
 * KreTopicEngine.
 */
#include "engines/KreTabEngines.h"

#include "Navigator/Source/KrnDONav.h"
#include "datamodel/KrdBinderDO.h"
#include "datamodel/KrdRootDO.h"
#include "engines/KrGuiEngine.h"
#include "engines/KreBinderHandler.h"
#include "engines/KreHandlerBase.h"
#include "engines/KreTreeCtrlNav.h"
#include "pages/KrdMediaDO.h"
#include "storage/KrdMediaType.h"

namespace {

KrnDONav* DisplayOf(KreHandlerBase* in_pHandler) {
    return in_pHandler != nullptr ? in_pHandler->GetDisplayNav() : nullptr;
}

}  // namespace

KrnDONav* KreBookTabEngine::GetNavigator() {
    KrGuiEngine* pEngine = GetGuiEngine();
    return pEngine != nullptr ? DisplayOf(pEngine->GetBookHandler()) : nullptr;
}

KreImagePair KreBookTabEngine::ClassifyDO(KrdDO* in_pDO) {
    if (dynamic_cast<KrdRootDO*>(in_pDO) != nullptr) {
        return {19, 19};
    }
    return KreTopicEngine::ClassifyDO(in_pDO);
}

KrnDONav* KreMediaTabEngine::GetNavigator() {
    KrGuiEngine* pEngine = GetGuiEngine();
    return pEngine != nullptr ? DisplayOf(pEngine->GetMediaTypesHandler()) : nullptr;
}

KreImagePair KreMediaTabEngine::ClassifyDO(KrdDO* in_pDO) {
    if (dynamic_cast<KrdRootDO*>(in_pDO) != nullptr) {
        return {15, 15};
    }
    return KreTopicEngine::ClassifyDO(in_pDO);
}

KrnDONav* KreBinderTabEngine::GetNavigator() {
    KrGuiEngine* pEngine = GetGuiEngine();
    return pEngine != nullptr ? DisplayOf(pEngine->GetBinderHandler()) : nullptr;
}

KreImagePair KreBinderTabEngine::ClassifyDO(KrdDO* in_pDO) {
    if (dynamic_cast<KrdBinderDO*>(in_pDO) != nullptr ||
        dynamic_cast<KrdRootDO*>(in_pDO) != nullptr) {
        return {16, 16};
    }
    // The books' own items at a binder's top level show their book.
    constexpr std::uint16_t kTopLevel = 1;
    constexpr std::int32_t kBookItemImage = 4;
    auto* pMedia = dynamic_cast<KrdMediaDO*>(in_pDO);
    // All conditions must hold: a text item at level 2, or one at level 1 without a book, falls
    // through to the topic rule.
    if (pMedia != nullptr &&
        (pMedia->GetMediaType() == KrdMediaType::kText ||
         pMedia->GetMediaType() == KrdMediaType::kNone) &&
        pMedia->GetLevel() == kTopLevel && pMedia->GetBookDO() != nullptr) {
        const KreImagePair images = GetBookImage(pMedia);
        // Image 0 counts as no image for the book, so the pair (4, 4) stands in for it.
        return images.m_lImage == 0 ? KreImagePair{kBookItemImage, kBookItemImage} : images;
    }
    return KreTopicEngine::ClassifyDO(in_pDO);
}

void KreBinderTabEngine::SelectFirst() {
    // The cast gives null both without a navigator and for one that is not a KreTreeCtrlNav;
    // either way nothing is selected.
    auto* pNav = dynamic_cast<KreTreeCtrlNav*>(GetNavigator());
    if (pNav == nullptr) {
        return;
    }
    // With the root hidden, GoToFirst lands on the first item below it; the root must be shown
    // again afterwards.
    pNav->SetRootVisible(false);
    pNav->GoToFirst();
    // SetSelection keeps its own navigator at this location, so the selection stays put when pNav
    // moves on.
    pNav->SetSelection(pNav);
    pNav->SetRootVisible(true);
}
