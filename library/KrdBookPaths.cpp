// The book's paths and files: its table openings, its picture files, the relative links and
// merge targets of its pages, and the removal of its folder.
#include <cstdint>
#include <memory>

#include "attributes/KrdBookAttribs.h"
#include "datamodel/KrdDO.h"
#include "datamodel/KrdDOID.h"
#include "datamodel/KrdFactory.h"
#include "foundation/KruException.h"
#include "foundation/KruText.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"
#include "html/KruHTMLUtils.h"
#include "library/KrdBook.h"
#include "library/KrdBookArticle.h"
#include "library/KrdBookDO.h"
#include "library/KrdBookMediaObject.h"
#include "library/KrdLibrary.h"
#include "storage/KrdTable.h"
#include "storage/KrdThreadTableState.h"

namespace {

// Table open arguments: no create, not the safety mode, shareable.
constexpr std::int32_t kNoCreate = 0;
constexpr std::int32_t kNoSafety = 0;
constexpr std::int32_t kShareable = 1;

// A media object placed this way is never merged into another page.
constexpr std::uint8_t kUnmergedPlacement = 3;

// The kinds whose cached existence goes with the book's folder, in the order they are
// forgotten.
constexpr int kBookPathKinds[] = {
    KrdLibraryKind::kAttributesTable, KrdLibraryKind::kMediaTable,
    KrdLibraryKind::kViewdataTable,   KrdLibraryKind::kQueryTypeTable,
    KrdLibraryKind::kUpdateFolder,    KrdLibraryKind::kUpdateViewdataTable,
    KrdLibraryKind::kLibEntryTable,   KrdLibraryKind::kBookFolder};

bool IsTemplateKind(int in_lKind) {
    return in_lKind >= KrdLibraryKind::kTemplatePath &&
           in_lKind <= KrdLibraryKind::kTemplateQueryTable;
}

// Opens a new table of the kind on the path; null when the kind is unknown or the open fails.
std::unique_ptr<KrdTable> OpenShareable(int in_lTableKind, const wstring& in_Path) {
    std::unique_ptr<KrdTable> pTable = KrdFactory().CreateTable(in_lTableKind);
    if (!pTable || pTable->Open(in_Path, kNoCreate, kNoSafety, 0, kShareable) != 0) {
        return nullptr;
    }
    return pTable;
}

}  // namespace

bool KrdBook::GetKindPath(wstring& io_Path, int in_lKind, int in_lLocation, bool in_bNoCheck) {
    if (m_pLibrary == nullptr || !m_pBookDO) {
        io_Path.clear();
        return false;
    }
    const wstring folder =
        IsTemplateKind(in_lKind) ? m_pBookDO->GetTempName() : m_pBookDO->GetBookPath();
    return m_pLibrary->GetBookKindPath(io_Path, in_lKind, folder, in_lLocation, in_bNoCheck);
}

std::unique_ptr<KrdTable> KrdBook::OpenTreeTable(std::int32_t) {
    if (!IsLoaded()) {
        return nullptr;
    }
    std::unique_ptr<KrdTable> pTable = KrdFactory().CreateTable(GetTableType());
    if (!pTable) {
        return nullptr;
    }
    wstring path;
    if (m_bTreeSuffix) {
        GetKindPath(path, KrdLibraryKind::kMediaTable, KrdPathLocation::kDataOnly, true);
        path += m_sTreeSuffix;
    } else if (!GetKindPath(path, KrdLibraryKind::kMediaTable, KrdPathLocation::kDataOrSecondary,
                            false)) {
        return nullptr;
    }
    if (path.empty() || pTable->Open(path, kNoCreate, kNoSafety, 0, kShareable) != 0) {
        return nullptr;
    }
    return pTable;
}

std::unique_ptr<KrdTable> KrdBook::OpenMediaTable() {
    if (!IsAttributesLoaded()) {
        return nullptr;
    }
    return OpenTreeTableOrNote();
}

wstring KrdBook::GetQueryTablePath(int in_lLocation, bool in_bNoCheck) {
    wstring path;
    GetKindPath(path, KrdLibraryKind::kQueryTypeTable, in_lLocation, in_bNoCheck);
    return path;
}

wstring KrdBook::GetTreePath(int in_lLocation) {
    wstring path;
    GetKindPath(path, KrdLibraryKind::kMediaTable, in_lLocation, false);
    return path;
}

wstring KrdBook::GetTemplateFolder() {
    wstring path;
    if (!GetKindPath(path, KrdLibraryKind::kTemplateFolder, KrdPathLocation::kDataOrSecondary,
                     false)) {
        path.clear();
    }
    return path;
}

std::unique_ptr<KrdTable> KrdBook::OpenViewDataTable() {
    wstring path;
    if (!GetKindPath(path, KrdLibraryKind::kBookViewdataTable, KrdPathLocation::kDataOrSecondary,
                     false)) {
        return nullptr;
    }
    return OpenShareable(GetTableType(), path);
}

void KrdBook::SetTreeSuffix(const wstring& in_sSuffix, bool in_bUse) {
    m_sTreeSuffix = in_sSuffix;
    m_bTreeSuffix = in_bUse;
}

wstring KrdBook::GetBackgroundFile() {
    if (m_pLibrary == nullptr || !m_pBookDO) {
        return wstring();
    }
    // The ISBN comes from the library record: only one plain name may become a file name, or
    // the pictures could be written anywhere on the disk.
    const wstring isbn = m_pBookDO->GetISBN();
    if (isbn.empty() || !IsSingleName(isbn)) {
        return wstring();
    }
    wstring path;
    m_pLibrary->GetKindPath(path, KrdLibraryKind::kBackgroundsFolder, KrdPathLocation::kDataOnly,
                            true);
    AppendBackslash(path);
    return path + isbn;
}

wstring KrdBook::GetLineBackgroundFile() {
    wstring path = GetBackgroundFile();
    return path.empty() ? path : path + u"-line";
}

wstring KrdBook::GetBackgroundPrefix() {
    wstring path = GetBackgroundFile();
    return path.empty() ? path : path + u"-";
}

bool KrdBook::ExportBackground() {
    const wstring file = GetBackgroundFile();
    if (file.empty()) {
        return false;
    }
    if (m_pAttribs && m_pAttribs->ExportBackground(file)) {
        return true;
    }
    wstring standard;
    m_pLibrary->GetKindPath(standard, KrdLibraryKind::kBackgroundFile,
                            KrdPathLocation::kDataOrSecondary, false);
    // Best effort: a page without its background still shows, and a copy that fails is no
    // cause of any later failure of the caller's (its cause is not asked for).
    CopyFileTo(standard, file, false);
    return true;
}

bool KrdBook::ExportGifFiles() {
    const wstring file = GetBackgroundFile();
    if (file.empty() || !m_pAttribs) {
        return false;
    }
    m_pAttribs->ExportAdditionalGifFile(GetLineBackgroundFile());
    m_pAttribs->ExportGifFiles(GetBackgroundPrefix());
    return true;
}

KrdTable* KrdBook::GetLookupTreeTable() {
    if (!m_pLookupTreeTable) {
        m_pLookupTreeTable = OpenTreeTable(0);
    }
    return m_pLookupTreeTable.get();
}

std::uint32_t KrdBook::GetMergedPageID(std::uint32_t in_lLocalMOID) {
    KrdTable* pTree = GetLookupTreeTable();
    if (pTree == nullptr || pTree->SeekUInt32(in_lLocalMOID, "ID", true) != 0) {
        return 0;
    }
    const std::unique_ptr<KrdDO> pMedia = CreateBookArticle(this, in_lLocalMOID);
    const auto* pArticle = dynamic_cast<const KrdBookArticle*>(pMedia.get());
    const auto* pPlaced = dynamic_cast<const KrdBookMediaObject*>(pMedia.get());
    if (pArticle == nullptr || pPlaced == nullptr) {
        return 0;
    }
    if (pPlaced->GetPlacement() == kUnmergedPlacement) {
        return 0;
    }
    const std::uint16_t wMergingLevel = GetMergingLevel();
    if (wMergingLevel >= pArticle->GetTreeLevel()) {
        return 0;
    }
    return pArticle->GetAncestorIDAtLevel(wMergingLevel);
}

void KrdBook::GetRelativeMediaPath(std::uint32_t in_lLocalMOID, bool in_bUp, bool in_bWithFolder,
                                   bool in_bOneLevel, wstring& io_URL) {
    io_URL.clear();
    KrdTable* pTree = GetLookupTreeTable();
    if (pTree == nullptr || pTree->SeekUInt32(in_lLocalMOID, "ID", true) != 0) {
        return;
    }
    const std::unique_ptr<KrdDO> pMedia = CreateBookArticle(this, in_lLocalMOID);
    const auto* pArticle = dynamic_cast<const KrdBookArticle*>(pMedia.get());
    wstring relative;
    if (in_bUp) {
        relative = u"..\\";
        if (in_bWithFolder && !in_bOneLevel) {
            relative += u"..\\";
        }
    }
    if (in_bWithFolder) {
        AppendBackslash(relative);
        wstring folder;
        if (pArticle != nullptr) {
            relative += pArticle->GetPageFolderName(folder);
        }
    }
    KruHTMLUtils::MakeURL(io_URL, relative, true);
}

bool KrdBook::HoldsOwnLibEntry(const wstring& in_sFolder, plat::Status& io_Cause) {
    wstring entry = in_sFolder;
    AppendBackslash(entry);
    entry += m_pLibrary->GetKindName(KrdLibraryKind::kLibEntryTable);
    if (!TableFileExists(entry, false)) {
        return false;
    }
    std::unique_ptr<KrdTable> pTable;
    try {
        pTable = OpenShareable(GetTableType(), entry);
    } catch (const KruException& error) {
        io_Cause = !error.GetStatus().IsOk()
                       ? error.GetStatus()
                       : plat::Status::Failure(plat::ErrorCode::Io, NarrowText(error.GetMessage()));
        return false;
    }
    wstring isbn;
    return pTable && pTable->GoTo(1) == 0 && pTable->GetString("ISBN", isbn) == 0 &&
           !isbn.empty() && isbn == m_pBookDO->GetISBN();
}

bool KrdBook::DeleteBookFolder(plat::Status* io_pCause) {
    if (m_pLibrary == nullptr || !m_pBookDO) {
        return false;
    }
    // A book that leaves takes no more part in searches across books.
    m_lHyperQueryStatus = 1;
    const wstring bookPath = m_pBookDO->GetBookPath();
    wstring folder;
    m_pLibrary->GetBookKindPath(folder, KrdLibraryKind::kBookFolder, bookPath,
                                KrdPathLocation::kDataOnly, false);
    // Only a book's own folder may go: an empty BOOKPATH names the whole Books folder, and a
    // rooted one may name any tree on the disk.
    bool bOwnFolder = false;
    if (IsSingleName(bookPath)) {
        bOwnFolder = !folder.empty();
    } else if (IsRootedPath(bookPath)) {
        plat::Status unread;
        bOwnFolder = !folder.empty() && HoldsOwnLibEntry(folder, unread);
        if (!unread.IsOk()) {
            // The folder may be the book's: it stays, and the removal says why.
            if (io_pCause != nullptr) {
                *io_pCause = unread;
            }
            ForgetBookPaths(folder);
            return false;
        }
    }
    bool bResult = true;
    if (bOwnFolder) {
        NotifyFileReplaced(folder);
        if (FolderExists(folder, false)) {
            wstring target = folder;
            bResult = RemoveFolderTree(target, io_pCause);
        }
    }
    ForgetBookPaths(folder);
    return bResult;
}

void KrdBook::ForgetBookPaths(const wstring& in_sFolder) {
    if (m_pLibrary == nullptr || in_sFolder.empty()) {
        return;
    }
    for (int lKind : kBookPathKinds) {
        m_pLibrary->RefreshBookPath(lKind, in_sFolder, false);
    }
}
