#include "library/KrdBook.h"

#include "datamodel/KrdDS.h"
#include "datamodel/KrdFactory.h"
#include "foundation/KruException.h"
#include "storage/KrdTable.h"

KrdBook::KrdBook() = default;

KrdBook::~KrdBook() = default;

KrdBookDO* KrdBook::GetBookDO() {
    return nullptr;
}

bool KrdBook::IsAttributesLoaded() const {
    return false;
}

int KrdBook::GetSearchEngineType() const {
    return 1;
}

int KrdBook::GetMediaSearchEngineType() const {
    return 2;
}

int KrdBook::GetTableType() const {
    return 1;
}

