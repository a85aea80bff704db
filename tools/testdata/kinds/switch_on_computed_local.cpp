// A switch on a local computed from the kind, with bare case labels.
#include "datamodel/KrdQryCriteria.h"

int Clause(const KrdQryTypeDO& in_Field) {
    const int lKind = in_Field.GetQueryType();  // refused
    switch (lKind) {
        case 5:
            return 1;
        default:
            return 0;
    }
}
