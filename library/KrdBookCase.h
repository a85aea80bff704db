// KrdBookCase: the data-source factory of the user's bookcase, the tree of bookshelves with the
// entries that place the library's books on them (the library's "bookcase" table).
//
// It serves one source, DS type 2 (KrdDSType::kBookcase): the whole bookcase as a
// KrdHierarchicalDS. That source is shared: the first request opens it on the bookcase table,
// every request counts one hand-out (the source's share count), and ReleaseDS deletes it when
// the last hand-out comes back; a later request opens a new one. The tree source packs the
// table after it removes a child by position, and each record's DOTYPE chooses its data object;
// every data object it builds belongs to the library.
//
// Invariant: m_pBookcaseDS is null or the one shared source, with a share count of at least
// one while a caller holds it.
//
// Ownership: the library makes the bookcase, gives it itself (SetLibrary) and deletes it.
// A caller owns nothing it receives; every source goes back through ReleaseDS (the library's,
// which passes type 2 on). Nothing here throws of its own; a missing bookcase table is a null
// source or a false removal.
#pragma once

#include <cstdint>

#include "datamodel/KrdDSFactory.h"

class KrdDO;
class KrdDS;
class KrdHierarchicalDS;
class KrdLibrary;

class KrdBookCase : public KrdDSFactory {
public:
    // No library, no shared source, table kind 1 (the xBase table).
    KrdBookCase();
    // Gives the shared source back once: deleted when that was its last hand-out; otherwise it
    // is left to the callers that still hold it, cut loose from the library.
    ~KrdBookCase() override;
    KrdBookCase(const KrdBookCase&) = delete;
    KrdBookCase& operator=(const KrdBookCase&) = delete;

    // The bookcase lists nothing for one value and no children of its own: null.
    KrdDS* CreateDS(int in_lDSType, KrdDO* in_pValue, KrdDO* in_pParent) override;
    KrdDS* CreateChildDS(KrdDO* in_pObject, KrdDO* in_pParent) override;
    // Type 2: the shared tree source (one more hand-out); null for any other type, without a
    // library, or when the library finds no bookcase table. The parent is not looked at.
    KrdDS* CreateDS(int in_lDSType, KrdDO* in_pParent) override;
    // Takes back one hand-out of the shared source and deletes it after the last one. False,
    // nothing done, for any other source (null included) or when none is shared.
    bool ReleaseDS(KrdDS* in_pSource) override;

    // The owning library (not owned), which locates the table and owns the data objects. True.
    bool SetLibrary(KrdLibrary* in_pLibrary);
    KrdLibrary* GetLibrary() const { return m_pLibrary; }

    // Takes every entry of the book (the object's book identifier) off the bookcase, each with
    // whatever lies below it. True when every removal succeeded, and when the book has no
    // entry; false when the bookcase table is missing, the object names no book, or one
    // removal failed (the others are still made).
    bool RemoveBookEntries(KrdDO& io_Book);

    // The shared source while it lives, or null (for the tests and the library's checks).
    KrdHierarchicalDS* GetSharedDS() const { return m_pBookcaseDS; }

private:
    std::int32_t m_lTableType = 1;
    KrdLibrary* m_pLibrary = nullptr;
    KrdHierarchicalDS* m_pBookcaseDS = nullptr;
};
