/*
 * Computes the order number of a media type by handing the sound, music and photo codes round
 * among themselves, and leaves other types at their own number.
 */
#include "datamodel/KrdMediaTypeSortKey.h"

namespace {

// The type's number with its low byte replaced by that of in_Low.
int WithLowByte(KrdMediaType in_Type, KrdMediaType in_Low) {
    return static_cast<int>((KindNumber(in_Type) & ~0xFFu) | KindNumber(in_Low));
}

}  // namespace

int MediaTypeSortKey(KrdMediaType in_lMediaType) {
    // The case is chosen by the stored form of the type, but the key is built from the argument
    // itself, so its upper bits survive: 0x105 gives 0x104.
    switch (MediaTypeFromStored(StoredMediaType(in_lMediaType).GetValue())) {
        case KrdMediaType::kSound:
            return WithLowByte(in_lMediaType, KrdMediaType::kPhoto);
        case KrdMediaType::kMusic:
            return WithLowByte(in_lMediaType, KrdMediaType::kSound);
        case KrdMediaType::kPhoto:
            return WithLowByte(in_lMediaType, KrdMediaType::kMusic);
        default:
            return static_cast<int>(KindNumber(in_lMediaType));
    }
}
