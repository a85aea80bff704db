/*
 * Makes a table object through the factory and opens it, folding the two ways an open can fail, a
 * returned answer and a thrown exception, into one null result with one recorded cause.
 */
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
    // Why the open failed: the answer's cause, or the cause the exception carries.
    plat::Status cause;
    std::string failure;
    try {
        const KrdTableAnswer opened = pTable->Open(in_Path, 0, 0, 0, 1);
        if (opened.IsDone()) {
            return pTable;
        }
        cause = opened.GetStatus();
    } catch (const KruException& error) {
        // Only the open-failed code becomes a null result; the rethrow hands any other exception
        // on unchanged.
        if (error.GetCode() != KruExceptionCode::kTableOpenFailed) {
            throw;
        }
        cause = error.GetStatus();
        failure = NarrowText(error.GetMessage());
    }
    // The cause is still OK here when neither the answer nor the exception carried a failure
    // status. One is then built from the exception's message or, if that is empty, from the path:
    // "cannot open " and the path.
    if (!cause.IsOk()) {
        KeptFailure(std::move(cause), io_pCause);
    } else {
        KeptFailure(
            plat::Status::Failure(plat::ErrorCode::Io,
                                  failure.empty() ? "cannot open " + NarrowText(in_Path) : failure),
            io_pCause);
    }
    return nullptr;
}
