/*
 * Turns the location kind in a book's record into a media type while the book's attributes are not
 * loaded.
 */
#include "pages/KrdBookPlaceType.h"

#include <cstdint>

#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "storage/KrdMediaType.h"

namespace {

constexpr std::int32_t kLocationRemovable = 2;
constexpr std::int32_t kLocationElsewhere = 4;

}  // namespace

KrdMediaType GetUnloadedBookPlaceType(const KrdBook* in_pBook) {
    // The null test comes first, so the short circuit keeps IsAttributesLoaded from being called
    // on a null book.
    if (in_pBook == nullptr || in_pBook->IsAttributesLoaded()) {
        return KrdMediaType::kUndefined;
    }
    // The cast lets GetBookDO be called on a const book; the record itself is only read.
    const KrdBookDO* pRecord = const_cast<KrdBook*>(in_pBook)->GetBookDO();
    if (pRecord == nullptr) {
        return KrdMediaType::kUndefined;
    }
    switch (pRecord->GetLocationKind()) {
        case kLocationRemovable:
            return KrdMediaType::kBookOnRemovableDisk;
        case kLocationElsewhere:
            return KrdMediaType::kBookElsewhere;
        default:
            return KrdMediaType::kUndefined;
    }
}
