#include "library/KrdOpenTable.h"

#include "datamodel/KrdFactory.h"
#include "foundation/KruException.h"

std::unique_ptr<KrdTable> OpenExistingTable(int in_lKind, const wstring& in_Path) {
    std::unique_ptr<KrdTable> pTable = KrdFactory().CreateTable(in_lKind);
    if (!pTable) {
        return nullptr;
    }
    try {
        if (pTable->Open(in_Path, 0, 0, 0, 1) != 0) {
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
