/*
 * Lists the documents of a book from its tree table and hands their keys to the book's full-text
 * collection. BookItemKeys walks the table once and reports a read failure beside the keys
 * gathered so far; IndexBookItems takes such a failure as a reason to submit nothing. Only keys go
 * to Submit, not item texts, and one Commit follows the last batch.
 */
#include "search/IndexBookItems.h"

#include <algorithm>
#include <span>

#include "datamodel/KrdDOID.h"
#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "library/KrdBook.h"
#include "pages/KrdQLMediaDO.h"
#include "search/KrdQryControlVerity.h"
#include "storage/KrdTable.h"

namespace {

// Keys submitted at once, as the query handler batches them.
constexpr std::size_t kBatch = 200;

}  // namespace

std::vector<std::string> BookItemKeys(KrdBook* in_pBook, plat::Status* io_pCause) {
    std::vector<std::string> keys;
    if (in_pBook == nullptr) {
        return keys;
    }
    std::unique_ptr<KrdTable> pTree;
    try {
        pTree = in_pBook->OpenTreeTable(0);
    } catch (const KruException& error) {
        // A damaged tree table holds no documents we can read: the cause goes to the caller.
        if (io_pCause != nullptr) {
            *io_pCause =
                !error.GetStatus().IsOk()
                    ? error.GetStatus()
                    : plat::Status::Failure(plat::ErrorCode::Io, NarrowText(error.GetMessage()));
        }
        return keys;
    }
    if (pTree == nullptr || pTree->Top(nullptr) != 0) {
        return keys;
    }
    KrdQLMediaDO item;
    item.SetOwner(in_pBook);
    while (!pTree->IsEof()) {
        // A record that cannot be read would go on with the previous item's id.
        if (!item.ReadRecord(*pTree)) {
            if (io_pCause != nullptr) {
                *io_pCause = pTree->GetLastStatus();
            }
            break;
        }
        const unsigned placement = item.GetPlacement();
        if (placement != kEmbeddedPlacement && placement != kSecondMediumPlacement) {
            keys.push_back(KrdQryControlVerity::MakeDocumentKey(in_pBook, item.GetIDValue()));
        }
        // A nonzero Skip ends the walk but is not by itself an error: only a bad last status tells
        // a failure from the ordinary end, so only then is a cause set.
        if (pTree->Skip(nullptr, 1) != 0) {
            if (io_pCause != nullptr && !pTree->GetLastStatus().IsOk()) {
                *io_pCause = pTree->GetLastStatus();
            }
            break;
        }
    }
    return keys;
}

bool IndexBookItems(KrdQryControlVerity& io_Control, KrdBook* in_pBook) {
    plat::fulltext::Collection* pCollection = nullptr;
    if (!io_Control.GetBookCollection(in_pBook, false, pCollection) &&
        !io_Control.GetBookCollection(in_pBook, true, pCollection)) {
        return false;
    }
    plat::Status cause;
    const std::vector<std::string> keys = BookItemKeys(in_pBook, &cause);
    // The keys read before the failure are dropped, since indexing them alone would commit a
    // collection lacking the rest of the book.
    if (!cause.IsOk()) {
        io_Control.NoteFailure(cause);
        return false;
    }
    const std::span<const std::string> all(keys);
    // With 450 keys the batches start at 0, 200 and 400 and hold 200, 200 and 50; min keeps the
    // last one within the list. No keys means no batch, and Commit still runs.
    for (std::size_t lFrom = 0; lFrom < all.size(); lFrom += kBatch) {
        const plat::Status status =
            pCollection->Submit(all.subspan(lFrom, std::min(kBatch, all.size() - lFrom)),
                                plat::fulltext::SubmitKind::kIndex);
        // Returning here skips the Commit, for the batches already submitted as well.
        if (!status) {
            io_Control.NoteFailure(status);
            return false;
        }
    }
    const plat::Status status = pCollection->Commit();
    if (!status) {
        io_Control.NoteFailure(status);
        return false;
    }
    return true;
}
