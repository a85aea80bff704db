#include "datamodel/KrdMediaTypeSortKey.h"

int MediaTypeSortKey(int in_lMediaType) {
    const int lLow = in_lMediaType & 0xFF;
    const int lUpper = in_lMediaType & ~0xFF;
    switch (lLow) {
        case 4:
            return lUpper | 6;
        case 5:
            return lUpper | 4;
        case 6:
            return lUpper | 5;
        default:
            return in_lMediaType;
    }
}
