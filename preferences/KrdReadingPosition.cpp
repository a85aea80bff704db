// The last reading position of KrdUserPreferences: saved from the object being read, and
// rebuilt as a new object of the same place.
#include <cstdint>
#include <memory>

#include "datamodel/KrdDOID.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruPathText.h"
#include "library/KrdBook.h"
#include "library/KrdLibrary.h"
#include "pages/KrdAnnotationDO.h"
#include "pages/KrdMediaDBDO.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdUrlMediaDO.h"
#include "preferences/KrdUserPreferences.h"

namespace {

// The value of an object's own identifier as a stored number; 0 when it has none.
std::int32_t OwnIDValue(KrdDO& io_Object) {
    const KrdDOID* pID = io_Object.GetID(nullptr, false);
    return pID != nullptr ? static_cast<std::int32_t>(pID->GetValue()) : 0;
}

}  // namespace

bool KrdUserPreferences::SaveReadingPosition(KrdMediaDO* in_pObject) {
    if (in_pObject == nullptr) {
        return false;
    }
    std::int32_t lArticleID = 0;
    std::int32_t lMediaDBID = 0;
    std::int32_t lAnnotationID = 0;
    wstring url;
    wstring title;
    if (dynamic_cast<KrdQLMediaDO*>(in_pObject) != nullptr) {
        lArticleID = OwnIDValue(*in_pObject);
    } else if (auto* pRecord = dynamic_cast<KrdMediaDBDO*>(in_pObject)) {
        lMediaDBID = OwnIDValue(*pRecord);
        if (const KrdDO* pWrapped = pRecord->GetAttachedMediaDO()) {
            // The article's identifier is read from a copy: the record holds its article as
            // a constant object.
            lArticleID = OwnIDValue(*pWrapped->Clone());
        }
    } else if (auto* pUrl = dynamic_cast<KrdUrlMediaDO*>(in_pObject)) {
        pUrl->GetLocation(url, false, true);
        pUrl->GetTitle(title, 0, 0);
    } else if (dynamic_cast<KrdAnnotationDO*>(in_pObject) != nullptr &&
               in_pObject->GetID(nullptr, false) != nullptr) {
        lAnnotationID = OwnIDValue(*in_pObject);
    } else {
        return false;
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

std::unique_ptr<KrdMediaDO> KrdUserPreferences::RestoreReadingPosition() {
    const std::int32_t lArticleID = ReadLong(ArticleIDKey, -1);
    const std::int32_t lBookID = ReadLong(BookIDKey, -1);
    const std::int32_t lMediaDBID = ReadLong(LastMDBIDKey, -1);
    const std::int32_t lAnnotationID = ReadLong(LastAnnotationIDKey, -1);
    const wstring url = ReadText(LastURLKey, {});
    const wstring title = ReadText(LastURLTitleKey, {});

    if (!url.empty()) {
        // A local page that has gone since is not offered again; an address of the web is
        // not tested.
        if (IsRootedPath(url) && !FileExists(url, true)) {
            return nullptr;
        }
        auto pUrl = std::make_unique<KrdUrlMediaDO>();
        pUrl->SetURL(url);
        pUrl->SetName(title);
        return pUrl;
    }
    if (lBookID == -1 || m_pLibrary == nullptr) {
        return nullptr;
    }
    const KrdBookID bookID(static_cast<std::uint32_t>(lBookID));
    KrdBook* pBook = m_pLibrary->GetBook(&bookID);
    if (pBook == nullptr || !pBook->IsAttributesLoaded()) {
        return nullptr;
    }
    if (lAnnotationID != -1 && lAnnotationID != 0) {
        return std::make_unique<KrdAnnotationDO>(
            pBook, KrdDOID(static_cast<std::uint32_t>(lAnnotationID)));
    }
    if (lArticleID != -1 && lMediaDBID != -1) {
        return std::make_unique<KrdQLMediaDO>(pBook,
                                              KrdLocalMOID(static_cast<std::uint32_t>(lArticleID)));
    }
    return nullptr;
}
