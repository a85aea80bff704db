// A bare case label in a switch over the kind.
#include "datamodel/KrdQryCriteria.h"

int Clause(const KrdQryTypeDO& in_Field) {
    switch (in_Field.GetQueryType()) {
        case KrdQueryType::kKeyword:
            return 1;
        case 7:  // refused
            return 2;
        default:
            return 0;
    }
}
