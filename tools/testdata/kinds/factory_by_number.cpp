// A data object made by a bare DO type.
#include "datamodel/KrdDO.h"
#include "datamodel/KrdFactory.h"

std::unique_ptr<KrdDO> MakeArticle() {
    return KrdFactory().CreateDO(4);  // refused
}
