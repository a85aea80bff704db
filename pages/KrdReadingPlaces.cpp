/*
 * Rebuilds a saved reading position as a page object, through a function that registration hands
 * to the preferences as a pointer.
 */
#include "pages/KrdReadingPlaces.h"

#include <cstdint>
#include <memory>

#include "datamodel/KrdDOID.h"
#include "library/KrdBook.h"
#include "pages/KrdAnnotationDO.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdUrlMediaDO.h"
#include "preferences/KrdReadingPlaceMaker.h"

namespace {

// A web page takes only the URL and title, the other kinds only the book and id; the caller owns
// the result.
std::unique_ptr<KrdDO> MakeReadingPlace(KrdReadingPlaceKind in_Kind, KrdReadingBook* in_pBook,
                                        std::uint32_t in_lID, const wstring& in_URL,
                                        const wstring& in_Title) {
    switch (in_Kind) {
        case KrdReadingPlaceKind::kWebPage: {
            auto pUrl = std::make_unique<KrdUrlMediaDO>();
            pUrl->SetURL(in_URL);
            pUrl->SetName(in_Title);
            return pUrl;
        }
        case KrdReadingPlaceKind::kAnnotation:
            // The cast gives null for a null book or one that is no KrdBook, and the object is
            // still made, with that null.
            return std::make_unique<KrdAnnotationDO>(dynamic_cast<KrdBook*>(in_pBook),
                                                     KrdDOID(in_lID));
        case KrdReadingPlaceKind::kArticle:
            return std::make_unique<KrdQLMediaDO>(dynamic_cast<KrdBook*>(in_pBook),
                                                  KrdLocalMOID(in_lID));
        // Makes no object: the caller gets null, as for a value outside the enumeration.
        case KrdReadingPlaceKind::kMediaRecord:
            break;
    }
    return nullptr;
}

}  // namespace

void RegisterReadingPlaceMaker() {
    SetReadingPlaceMaker(&MakeReadingPlace);
}
