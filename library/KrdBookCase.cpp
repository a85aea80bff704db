/*
 * Hands out one shared tree over the bookcase table and removes a book's entries from it. The
 * library-tree helpers do the opening, counting and closing, all through m_pBookcaseDS. Removal
 * borrows the tree by the same CreateDS and ReleaseDS pair as outside callers, so it too needs
 * SetLibrary first.
 */
#include "library/KrdBookCase.h"

#include "datamodel/KrdDO.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdDOType.h"
#include "datamodel/KrdHierarchicalDS.h"
#include "foundation/files/KruFileUtils.h"
#include "library/KrdLibrary.h"
#include "datamodel/KrdLibraryKind.h"
#include "library/KrdLibraryTree.h"

KrdBookCase::KrdBookCase() = default;

KrdBookCase::~KrdBookCase() {
    LetGoLibraryTree(m_pBookcaseDS);
}

KrdDS* KrdBookCase::CreateDS(int, KrdDO*, KrdDO*) {
    return nullptr;
}

KrdDS* KrdBookCase::CreateChildDS(KrdDO*, KrdDO*) {
    return nullptr;
}

KrdDS* KrdBookCase::CreateDS(int in_lDSType, KrdDO*) {
    if (in_lDSType != KrdDSType::kBookcase) {
        return nullptr;
    }
    return HandOutLibraryTree(m_pBookcaseDS, m_pLibrary, KrdLibraryKind::kBookcaseTable,
                              KrdDSType::kBookcase, m_lTableType);
}

bool KrdBookCase::ReleaseDS(KrdDS* in_pSource) {
    return TakeBackLibraryTree(m_pBookcaseDS, in_pSource);
}

bool KrdBookCase::SetLibrary(KrdLibrary* in_pLibrary) {
    m_pLibrary = in_pLibrary;
    return true;
}

bool KrdBookCase::RemoveBookEntries(KrdDO& io_Book) {
    const KrdDOID* pBookID = io_Book.GetBookID();
    wstring path;
    // The order matters: the library is tested before it is called, and GetKindPath fills path
    // before FileExists reads it.
    if (m_pLibrary == nullptr || pBookID == nullptr ||
        !m_pLibrary->GetKindPath(path, KrdLibraryKind::kBookcaseTable,
                                 KrdPathLocation::kDataOrSecondary, false) ||
        !FileExists(path, false)) {
        return false;
    }
    // If one caller already holds the tree, its share count goes from 1 to 2 here and back to 1 at
    // the release.
    KrdDS* pTree = CreateDS(KrdDSType::kBookcase, nullptr);
    if (pTree == nullptr) {
        return false;
    }
    // Only the entries that place the book on a shelf; a shelf never names a book.
    const KrdTreeEntryKey key{"BOOKID", pBookID->GetValue(), false, 0, KrdDOType::kBook};
    const bool bRemoved = RemoveLibraryTreeEntries(*m_pBookcaseDS, path, m_lTableType, key);
    // Reached after a failed removal too, so the borrowed hand-out is still given back.
    ReleaseDS(pTree);
    return bRemoved;
}
