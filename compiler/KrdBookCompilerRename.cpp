// KrdBookCompiler: the rename of a compiled book (its root article and its library entry).
#include <memory>

#include "compiler/KrdBookCompiler.h"
#include "compiler/KrdBookUpdater.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdFactory.h"
#include "library/KrdOpenTable.h"
#include "library/KrdQLBook.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdQLMediaUpdateDO.h"
#include "storage/KrdTable.h"

bool KrdBookCompiler::RenameBook(const wstring& in_sName) {
    return RenameRootArticle(1, in_sName) && SetLibraryEntryName(in_sName);
}

bool KrdBookCompiler::RenameRootArticle(std::uint32_t in_lArticleID, const wstring& in_sName) {
    if (!m_pBook) {
        return false;
    }
    KrdQLMediaDO article(m_pBook.get(), KrdLocalMOID(in_lArticleID));
    // Null when the book's tree holds no record of the id: nothing is written then.
    std::unique_ptr<KrdQLMediaUpdateDO> pUpdate =
        KrdFactory().CreateMediaUpdateDO(article, false, m_pBook.get());
    if (!pUpdate) {
        return false;
    }
    pUpdate->SetName(in_sName);
    // The record and the article's full-text document only; the compiler stays this one's.
    KrdBookUpdater updater(m_pLibrary);
    updater.SetOptions(KrdBookUpdater::kMakeHandler | KrdBookUpdater::kMakeChangedIds);
    return updater.UpdateMediaObject(*pUpdate, this);
}

bool KrdBookCompiler::SetLibraryEntryName(const wstring& in_sName) {
    std::unique_ptr<KrdTable> pEntry = OpenExistingTable(kTableType, LibEntryPath());
    if (!pEntry || pEntry->Top(nullptr) != 0 || pEntry->IsEof() ||
        pEntry->AssignString("NAME", in_sName) != 0) {
        return false;
    }
    return pEntry->Flush() == 0;
}
