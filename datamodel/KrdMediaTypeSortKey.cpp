#include "datamodel/KrdMediaTypeSortKey.h"

#include "storage/KrdMediaType.h"

int MediaTypeSortKey(int in_lMediaType) {
    const int lLow = in_lMediaType & 0xFF;
    const int lUpper = in_lMediaType & ~0xFF;
    switch (lLow) {
        case KrdMediaType::kSound:
            return lUpper | KrdMediaType::kPhoto;
        case KrdMediaType::kMusic:
            return lUpper | KrdMediaType::kSound;
        case KrdMediaType::kPhoto:
            return lUpper | KrdMediaType::kMusic;
        default:
            return in_lMediaType;
    }
}
