/*
 * Gives the topic tree its images and decides what activating an item does, working on whatever
 * navigator the current handler displays. Its state is process-wide: two image tables with one
 * shared counter, and a handler pointer. KreTopicEngine itself has no fields and asks the handler
 * again on each call, so a handler change takes effect at once. Classification narrows an object
 * to a book or a media type, then takes a fixed image number or looks in a table, so the tables
 * must be filled first or look-ups give kUnregistered. The selection calls also need that
 * navigator to be a KreTreeCtrlNav.
 */
#include "engines/KreTreeEngine.h"

#include <vector>

#include "Navigator/Source/KrnDONav.h"
#include "datamodel/KrdBookShelfDO.h"
#include "engines/KrGuiEngine.h"
#include "engines/KreHandlerBase.h"
#include "engines/KreReadingContext.h"
#include "engines/KreTreeCtrlNav.h"
#include "library/KrdBookDO.h"
#include "pages/KrdAnnotationDO.h"
#include "pages/KrdAnnotationPacketDO.h"
#include "pages/KrdMediaDO.h"
#include "pages/KrdUrlMediaDO.h"
#include "storage/KrdMediaType.h"

namespace {

std::vector<std::int32_t> s_BookImages;
std::vector<std::int32_t> s_MediaTypeImages;
// One counter serves both tables. It grows with each appended entry, gap fillers included, and
// stays put on a replacement, so it equals the sum of the two table sizes.
std::int32_t s_lRegisteredImages = 0;
// Not owned: whoever sets the handler must replace or clear it before destroying it, because
// GetNavigator calls through this pointer.
KreHandlerBase* s_pCurrentHandler = nullptr;

// Where an unloaded book is kept: a removable disk (the media-type image of
// KrdMediaType::kBookOnRemovableDisk), a rewritable disc.
constexpr std::int32_t kRemovableDiskLocation = 2;
constexpr std::int32_t kRewritableDiscLocation = 4;
// The placement of a media item that stands for its book.
constexpr std::uint8_t kBookPlacement = 1;

void SetImage(std::vector<std::int32_t>& io_Table, std::uint32_t in_lIndex,
              std::int32_t in_lImage) {
    if (in_lIndex < io_Table.size()) {
        io_Table[in_lIndex] = in_lImage;
        return;
    }
    // Pads until the size equals the index, so that the push after the loop lands exactly there.
    // With 2 entries, index 4 and image 9, entries 2 and 3 become kUnregistered, entry 4 becomes 9
    // and the counter rises by 3.
    while (io_Table.size() < in_lIndex) {
        io_Table.push_back(KreImagePair::kUnregistered);
        ++s_lRegisteredImages;
    }
    io_Table.push_back(in_lImage);
    ++s_lRegisteredImages;
}

// The table entry at the identifier value taken as an unsigned 16-bit number; none beyond it.
bool BookImageEntry(KrdBookDO& in_Book, std::int32_t& io_lImage) {
    // Just the low 16 bits count: an identifier value of 65537 reads entry 1.
    const auto wIndex = static_cast<std::uint16_t>(in_Book.GetIDValue());
    if (wIndex >= s_BookImages.size()) {
        // io_lImage is left untouched here, so callers preset it to kUnregistered.
        return false;
    }
    io_lImage = s_BookImages[wIndex];
    return true;
}

}  // namespace

std::int32_t KreRegisterBookImage(std::int32_t in_lImage) {
    s_BookImages.push_back(in_lImage);
    // The count covers both tables, so it is no index into this one: after two book images, the
    // first media-type image returns 3 but sits at entry 0.
    return ++s_lRegisteredImages;
}

std::int32_t KreRegisterMediaTypeImage(std::int32_t in_lImage) {
    s_MediaTypeImages.push_back(in_lImage);
    return ++s_lRegisteredImages;
}

void KreSetBookImage(std::uint32_t in_lIndex, std::int32_t in_lImage) {
    SetImage(s_BookImages, in_lIndex, in_lImage);
}

void KreSetMediaTypeImage(std::uint32_t in_lIndex, std::int32_t in_lImage) {
    SetImage(s_MediaTypeImages, in_lIndex, in_lImage);
}

std::int32_t KreGetRegisteredImageCount() {
    return s_lRegisteredImages;
}

void KreResetImageTables() {
    s_BookImages.clear();
    s_MediaTypeImages.clear();
    s_lRegisteredImages = 0;
}

KreHandlerBase* KreSetCurrentHandler(KreHandlerBase* in_pHandler) {
    s_pCurrentHandler = in_pHandler;
    return in_pHandler;
}

KreHandlerBase* KreGetCurrentHandler() {
    return s_pCurrentHandler;
}

// ---- KreTopicEngine --------------------------------------------------------------------------

KrnDONav* KreTopicEngine::GetNavigator() {
    return s_pCurrentHandler != nullptr ? s_pCurrentHandler->GetDisplayNav() : nullptr;
}

std::int32_t KreTopicEngine::Activate(KrnDONav* io_pNav) {
    // The cast of a null object is null too, so a navigator without a current item ends in
    // kNothing as well.
    auto* pMedia =
        io_pNav != nullptr ? dynamic_cast<KrdMediaDO*>(io_pNav->GetCurrentDO()) : nullptr;
    if (pMedia == nullptr) {
        return KreActivation::kNothing;
    }
    // The item is opened in the reading context, when the singleton has one; a web page only
    // as a web page (the reader shows it itself).
    KrGuiEngine* pEngine = GetGuiEngine();
    KreReadingContext* pContext = pEngine != nullptr ? pEngine->GetReadingContext() : nullptr;
    switch (pMedia->GetMediaType()) {
        case KrdMediaType::kUndefined:
        case KrdMediaType::kUrl:
        case KrdMediaType::kFrozenPage:
            // The type code alone does not make a web page; the object must also be a URL media
            // object, or nothing is opened.
            if (dynamic_cast<KrdUrlMediaDO*>(pMedia) == nullptr) {
                return KreActivation::kNothing;
            }
            if (pContext != nullptr) {
                pContext->OpenTopic(io_pNav);
            }
            return KreActivation::kInternetPage;
        default:
            if (pContext != nullptr) {
                pContext->OpenTopic(io_pNav);
            }
            // The answer depends on the kind of item and is the same when there is no reading
            // context to open it in.
            return KreActivation::kOpenedInReader;
    }
}

KreImagePair KreTopicEngine::BookImage(KrdBookDO& in_Book) {
    std::int32_t lImage = KreImagePair::kUnregistered;
    // The result can be ignored: beyond the table the preset stays, and both images are
    // kUnregistered.
    BookImageEntry(in_Book, lImage);
    return {lImage, lImage};
}

KreImagePair KreTopicEngine::ClassifyDO(KrdDO* in_pDO) {
    if (auto* pMedia = dynamic_cast<KrdMediaDO*>(in_pDO)) {
        if (pMedia->GetPlacement() != kBookPlacement) {
            return GetMediaTypeImage(pMedia->GetMediaType());
        }
        KrdBookDO* pBook = pMedia->GetBookDO();
        // A placed item without a book object gets a fixed pair whose selected image differs from
        // the plain one.
        return pBook != nullptr ? BookImage(*pBook) : KreImagePair{0, 1};
    }
    if (auto* pBook = dynamic_cast<KrdBookDO*>(in_pDO)) {
        // The book table is consulted for loaded books; an unloaded one is shown by its location
        // instead.
        if (pBook->IsAttributesLoaded()) {
            return BookImage(*pBook);
        }
        switch (pBook->GetLocationKind()) {
            case kRemovableDiskLocation:
                return GetMediaTypeImage(KrdMediaType::kBookOnRemovableDisk);
            case kRewritableDiscLocation:
                return {25, 25};
            default:
                return {0, 0};
        }
    }
    if (dynamic_cast<KrdAnnotationPacketDO*>(in_pDO) != nullptr) {
        return {23, KreImagePair::kNoImage};
    }
    if (dynamic_cast<KrdBookShelfDO*>(in_pDO) != nullptr) {
        return {17, 17};
    }
    // Null lands here too, since every cast above fails on it; both images are kNoImage.
    return {};
}

KreImagePair KreTopicEngine::GetMediaTypeImage(KrdMediaType in_lMediaType) {
    constexpr std::int32_t kNone = KreImagePair::kNoImage;
    switch (in_lMediaType) {
        case KrdMediaType::kAnimation:
            return {5, kNone};
        case KrdMediaType::kFlag:
            return {6, kNone};
        case KrdMediaType::kMap:
            return {7, kNone};
        case KrdMediaType::kSound:
            return {12, kNone};
        case KrdMediaType::kMusic:
            return {10, kNone};
        case KrdMediaType::kPhoto:
            return {8, kNone};
        case KrdMediaType::kSpeech:
            return {11, kNone};
        case KrdMediaType::kVideo:
            return {9, kNone};
        case KrdMediaType::kText:
        case KrdMediaType::kNone:
            return {4, kNone};
        case KrdMediaType::kUrl:
            return {13, 13};
        case KrdMediaType::kAnnotation:
            return {22, kNone};
        case KrdMediaType::kFrozenPage:
            return {24, 24};
        case KrdMediaType::kBookElsewhere:
            return {25, 25};
        default:
            break;
    }
    // A type with its top bit set counts as below the listed ones.
    if (static_cast<std::int32_t>(KindNumber(in_lMediaType)) <
        static_cast<std::int32_t>(KindNumber(KrdMediaType::kFirstListed))) {
        // Reached by low codes that have no case above: no image, as opposed to an unregistered
        // one.
        return {};
    }
    // The first listed type maps to entry 0, the one three codes higher to entry 3. With three
    // entries registered, that second look-up is out of range and gives kUnregistered.
    const auto wIndex = static_cast<std::uint16_t>(KindNumber(in_lMediaType) -
                                                   KindNumber(KrdMediaType::kFirstListed));
    const std::int32_t lImage =
        wIndex < s_MediaTypeImages.size() ? s_MediaTypeImages[wIndex] : KreImagePair::kUnregistered;
    return {lImage, lImage};
}

KreImagePair KreTopicEngine::GetBookImage(KrdDO* in_pDO) {
    auto* pMedia = dynamic_cast<KrdMediaDO*>(in_pDO);
    KrdBookDO* pBook = pMedia != nullptr ? pMedia->GetBookDO() : nullptr;
    if (pBook == nullptr) {
        // Books passed in directly also come this way, so an unloaded one still gets its location
        // image.
        return ClassifyDO(in_pDO);
    }
    std::int32_t lImage = KreImagePair::kUnregistered;
    // A gap filler inside the table gives kUnregistered twice, whereas an index beyond it leaves
    // the selected image at kNoImage. Placement is not looked at here, unlike in ClassifyDO.
    return BookImageEntry(*pBook, lImage)
               ? KreImagePair{lImage, lImage}
               : KreImagePair{KreImagePair::kUnregistered, KreImagePair::kNoImage};
}

KrnDONav* KreTopicEngine::GetSelectionNav() {
    auto* pNav = dynamic_cast<KreTreeCtrlNav*>(GetNavigator());
    return pNav != nullptr ? pNav->GetSelection() : nullptr;
}

std::int32_t KreTopicEngine::Refresh() {
    Rebuild();
    // Rebuild must come first, because Activate works on the item that it leaves the navigator at.
    return Activate(GetNavigator());
}

void KreTopicEngine::Rebuild() {
    KrnDONav* pNav = GetNavigator();
    if (pNav == nullptr) {
        return;
    }
    // The root is hidden during the search so that GoToFirst does not stop at it.
    pNav->SetRootVisible(false);
    KrdDO* pDO = pNav->GoToFirst();
    // Also ends on null, when the items run out.
    while (dynamic_cast<KrdAnnotationDO*>(pDO) != nullptr) {
        pDO = pNav->GoToNext();
    }
    if (auto* pTree = dynamic_cast<KreTreeCtrlNav*>(pNav)) {
        pTree->SetSelection(pTree);
    }
    // Shown whatever its state was before the call.
    pNav->SetRootVisible(true);
}

KrdDO* KreTopicEngine::GetSelectedDO() {
    KrnDONav* pSelection = GetSelectionNav();
    return pSelection != nullptr ? pSelection->GetCurrentDO() : nullptr;
}

bool KreTopicEngine::SelectCurrent() {
    auto* pNav = dynamic_cast<KreTreeCtrlNav*>(GetNavigator());
    return pNav != nullptr && pNav->SetSelection(pNav);
}

void KreTopicEngine::GoToLocation(const wstring& in_Location) {
    if (KrnDONav* pNav = GetNavigator()) {
        pNav->GoToLocation(in_Location);
    }
}

void KreTopicEngine::SelectFirst() {
    auto* pNav = dynamic_cast<KreTreeCtrlNav*>(GetNavigator());
    if (pNav != nullptr) {
        // Unlike Rebuild, this neither skips annotations nor changes the root's visibility.
        pNav->GoToFirst();
        pNav->SetSelection(pNav);
    }
}

bool KreRenameNavigatorRoot(KrnDONav* io_pNav, const wstring& in_Name) {
    if (io_pNav == nullptr) {
        return false;
    }
    // The copy shares the tree, so the rename reaches the caller's root while the caller's
    // navigator keeps its position.
    KrnDONav copy(*io_pNav, true);
    copy.SetRootVisible(true);
    KrdDO* pRoot = copy.GoToFirst();
    if (pRoot == nullptr) {
        return false;
    }
    pRoot->SetName(in_Name);
    return true;
}
