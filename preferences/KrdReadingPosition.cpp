// The last reading position of KrdUserPreferences: saved from the object being read, and
// rebuilt as a new object of the same place.
#include <cstdint>
#include <memory>

#include "datamodel/KrdDO.h"
#include "datamodel/KrdDOID.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruPathText.h"
#include "preferences/KrdReadingBook.h"
#include "preferences/KrdReadingPlace.h"
#include "preferences/KrdReadingPlaceMaker.h"
#include "preferences/KrdUserPreferences.h"
#include "preferences/KrdUserPreferencesOwner.h"

namespace {

// The value of an object's own identifier as a stored number; 0 when it has none.
std::int32_t OwnIDValue(KrdDO& io_Object) {
    const KrdDOID* pID = io_Object.GetID(nullptr, false);
    return pID != nullptr ? static_cast<std::int32_t>(pID->GetValue()) : 0;
}

}  // namespace

bool KrdUserPreferences::SaveReadingPosition(KrdDO* in_pObject) {
    const auto* pPlace = dynamic_cast<const KrdReadingPlace*>(in_pObject);
    if (pPlace == nullptr) {
        return false;
    }
    std::int32_t lArticleID = 0;
    std::int32_t lMediaDBID = 0;
    std::int32_t lAnnotationID = 0;
    wstring url;
    wstring title;
    const KrdDO* pWrapped = nullptr;
    switch (pPlace->GetReadingPlace(pWrapped, url, title)) {
        case KrdReadingPlaceKind::kArticle:
            lArticleID = OwnIDValue(*in_pObject);
            break;
        case KrdReadingPlaceKind::kMediaRecord:
            lMediaDBID = OwnIDValue(*in_pObject);
            if (pWrapped != nullptr) {
                // The article's identifier is read from a copy: the record holds its article
                // as a constant object.
                lArticleID = OwnIDValue(*pWrapped->Clone());
            }
            break;
        case KrdReadingPlaceKind::kWebPage:
            break;
        case KrdReadingPlaceKind::kAnnotation:
            if (in_pObject->GetID(nullptr, false) == nullptr) {
                return false;
            }
            lAnnotationID = OwnIDValue(*in_pObject);
            break;
    }
    const KrdDOID* pBookID = in_pObject->GetBookID();
    const std::int32_t lBookID =
        pBookID != nullptr ? static_cast<std::int32_t>(pBookID->GetValue()) : 0;

    WriteLong(ArticleIDKey, lArticleID);
    WriteLong(BookIDKey, lBookID);
    WriteLong(LastMDBIDKey, lMediaDBID);
    WriteText(LastURLKey, url);
    WriteText(LastURLTitleKey, title);
    WriteLong(LastAnnotationIDKey, lAnnotationID);
    return true;
}

std::unique_ptr<KrdDO> KrdUserPreferences::RestoreReadingPosition() {
    const std::int32_t lArticleID = ReadLong(ArticleIDKey, -1);
    const std::int32_t lBookID = ReadLong(BookIDKey, -1);
    const std::int32_t lMediaDBID = ReadLong(LastMDBIDKey, -1);
    const std::int32_t lAnnotationID = ReadLong(LastAnnotationIDKey, -1);
    const wstring url = ReadText(LastURLKey, {});
    const wstring title = ReadText(LastURLTitleKey, {});

    const KrdReadingPlaceMakerFn pMake = GetReadingPlaceMaker();
    if (!url.empty()) {
        // A local page that has gone since is not offered again; an address of the web is
        // not tested.
        if (IsRootedPath(url) && !FileExists(url, true)) {
            return nullptr;
        }
        if (pMake == nullptr) {
            return nullptr;
        }
        return pMake(KrdReadingPlaceKind::kWebPage, nullptr, 0, url, title);
    }
    if (lBookID == -1 || m_pLibrary == nullptr) {
        return nullptr;
    }
    const KrdBookID bookID(static_cast<std::uint32_t>(lBookID));
    KrdReadingBook* pBook = m_pLibrary->GetReadingBook(&bookID);
    if (pBook == nullptr || !pBook->IsAttributesLoaded() || pMake == nullptr) {
        return nullptr;
    }
    if (lAnnotationID != -1 && lAnnotationID != 0) {
        return pMake(KrdReadingPlaceKind::kAnnotation, pBook,
                     static_cast<std::uint32_t>(lAnnotationID), {}, {});
    }
    if (lArticleID != -1 && lMediaDBID != -1) {
        return pMake(KrdReadingPlaceKind::kArticle, pBook, static_cast<std::uint32_t>(lArticleID),
                     {}, {});
    }
    return nullptr;
}
