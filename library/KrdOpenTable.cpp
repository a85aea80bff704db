#include "library/KrdOpenTable.h"

#include <string>

#include "datamodel/KrdFactory.h"
#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "foundation/files/KruFileFailure.h"
#include "storage/KrdTable.h"

std::unique_ptr<KrdTable> OpenExistingTable(int in_lKind, const wstring& in_Path,
                                            plat::Status* io_pCause) {
    std::unique_ptr<KrdTable> pTable = KrdFactory().CreateTable(in_lKind);
    if (!pTable) {
        KeptFailure(plat::Status::Failure(plat::ErrorCode::Unsupported,
                                          "no table of kind " + std::to_string(in_lKind) + " for " +
                                              NarrowText(in_Path)),
                    io_pCause);
        return nullptr;
    }
    std::string failure;
    try {
        if (pTable->Open(in_Path, 0, 0, 0, 1) == 0) {
            return pTable;
        }
    } catch (const KruException& error) {
        if (error.GetCode() != KruExceptionCode::kTableOpenFailed) {
            throw;
        }
        failure = NarrowText(error.GetMessage());
    }
    if (!pTable->GetLastStatus().IsOk()) {
        KeptFailure(pTable->GetLastStatus(), io_pCause);
    } else {
        KeptFailure(
            plat::Status::Failure(plat::ErrorCode::Io,
                                  failure.empty() ? "cannot open " + NarrowText(in_Path) : failure),
            io_pCause);
    }
    return nullptr;
}
