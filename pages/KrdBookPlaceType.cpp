#include "pages/KrdBookPlaceType.h"

#include <cstdint>

#include "library/KrdBook.h"
#include "library/KrdBookDO.h"
#include "storage/KrdMediaType.h"

namespace {

constexpr std::int32_t kLocationRemovable = 2;
constexpr std::int32_t kLocationElsewhere = 4;

}  // namespace

int GetUnloadedBookPlaceType(const KrdBook* in_pBook) {
    if (in_pBook == nullptr || in_pBook->IsAttributesLoaded()) {
        return 0;
    }
    const KrdBookDO* pRecord = const_cast<KrdBook*>(in_pBook)->GetBookDO();
    if (pRecord == nullptr) {
        return 0;
    }
    switch (pRecord->GetLocationKind()) {
        case kLocationRemovable:
            return KrdMediaType::kBookOnRemovableDisk;
        case kLocationElsewhere:
            return KrdMediaType::kBookElsewhere;
        default:
            return 0;
    }
}
