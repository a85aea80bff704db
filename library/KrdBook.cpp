#include "library/KrdBook.h"

#include "datamodel/KrdDS.h"
#include "datamodel/KrdFactory.h"
#include "foundation/KruException.h"
#include "storage/KrdTable.h"

KrdBook::KrdBook() = default;

KrdBook::~KrdBook() = default;

KrdDS* KrdBook::CreateDS(int, KrdDO*, KrdDO*) {
    return nullptr;
}

KrdDS* KrdBook::CreateChildDS(KrdDO*, KrdDO*) {
    return nullptr;
}

KrdDS* KrdBook::CreateDS(int, KrdDO*) {
    return nullptr;
}

bool KrdBook::ReleaseDS(KrdDS* in_pSource) {
    return ReleaseSharedDS(in_pSource);
}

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

bool KrdBook::GetKindPath(wstring&, int, int, bool) {
    return false;
}

std::unique_ptr<KrdTable> KrdBook::OpenMediaTable() {
    wstring path;
    if (!IsAttributesLoaded() || !GetKindPath(path, KrdLibraryKind::kMediaTable, 0, false)) {
        return nullptr;
    }
    std::unique_ptr<KrdTable> pTable = KrdFactory().CreateTable(GetTableType());
    if (!pTable) {
        return nullptr;
    }
    try {
        if (pTable->Open(path, 0, 0, 0, 1) != 0) {
            return nullptr;
        }
    } catch (const KruException& error) {
        if (error.GetCode() != KruExceptionCode::kTableOpenFailed) {
            throw;
        }
        return nullptr;
    }
    return pTable;
}
