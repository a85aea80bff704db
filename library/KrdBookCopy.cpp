// The book operator's copies: bringing a book's library entry into the user folder, copying a
// book folder in its full or compact form, expanding a book archive, completing or making a
// book compact, and the staged replacement of the book folder (KrdBookOperator.h).
#include <string>

#include "datamodel/KrdLibraryKind.h"
#include "datamodel/KrdLibraryNames.h"
#include "foundation/KruText.h"
#include "foundation/files/KruFileFailure.h"
#include "foundation/files/KruFileUtils.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"
#include "library/KrdBookOperator.h"
#include "library/KrdLibrary.h"
#include "storage/KrdTable.h"
#include "storage/KrdTableFiles.h"
#include "storage/compress/KrdCompress.h"

namespace {

const wstring kListMarker = u"<*>";
const wstring kMacQueryFolderName = u"MAC QUERY";
// Beside the book folder: the copy being made, and the old folder during the swap.
const wstring kStagingSuffix = u".adding";
const wstring kAsideSuffix = u".replaced";

// The folders that no installation copies: "<*>MAC QUERY<*>MAC FONTS<*>MAC TEMPLATE".
wstring MacFolderList() {
    return kListMarker + kMacQueryFolderName + kListMarker + MacFontsFolderName + kListMarker +
           MacTemplateFolderName;
}

// The copy routines take a plain function and one value; the operator's callback is reached
// through the copy that runs on this thread.
thread_local const KrdProgressCallback* t_pCopyProgress = nullptr;

bool ForwardCopyProgress(std::int32_t in_lCopied, std::int32_t in_lTotal, std::int32_t,
                         std::int32_t, std::int32_t) {
    return t_pCopyProgress == nullptr || !*t_pCopyProgress ||
           (*t_pCopyProgress)(in_lCopied, in_lTotal, 0, 0, 0);
}

// The progress link of one copy: the callback and the counter that the copy routines get.
class CopyProgressScope {
public:
    CopyProgressScope(const KrdProgressCallback& in_Progress, std::int32_t* io_plCounter)
        : m_pSaved(t_pCopyProgress),
          m_plCounter(io_plCounter != nullptr ? io_plCounter : &m_lOwnCounter) {
        t_pCopyProgress = &in_Progress;
        m_pCallback = in_Progress ? &ForwardCopyProgress : nullptr;
    }
    ~CopyProgressScope() { t_pCopyProgress = m_pSaved; }
    CopyProgressScope(const CopyProgressScope&) = delete;
    CopyProgressScope& operator=(const CopyProgressScope&) = delete;

    CopyProgressCallback Callback() const { return m_pCallback; }
    std::int32_t* Counter() const { return m_plCounter; }

private:
    const KrdProgressCallback* m_pSaved;
    // Without the caller's counter the copy still reports, from its own count.
    std::int32_t m_lOwnCounter = 0;
    std::int32_t* m_plCounter;
    CopyProgressCallback m_pCallback = nullptr;
};

std::int32_t TotalValue(std::uint32_t in_lTotal) {
    return static_cast<std::int32_t>(in_lTotal);
}

wstring WithoutBackslash(wstring in_Path) {
    StripTrailingBackslash(in_Path);
    return in_Path;
}

bool RemoveTree(const wstring& in_Path, plat::Status* io_pCause = nullptr) {
    wstring path = in_Path;
    return RemoveFolderTree(path, io_pCause);
}

bool IsFolder(const wstring& in_Path) {
    return FolderExists(in_Path, true);
}

// The disk's book folder, which every copy of a book starts from: its absence is the cause of
// the failed copy (the message names the folder).
plat::Status SourceFolderStatus(const wstring& in_Path) {
    if (IsFolder(in_Path)) {
        return {};
    }
    return plat::Status::Failure(plat::ErrorCode::PathNotFound, NarrowText(in_Path));
}

}  // namespace

// ---- the book folder and its staging

bool KrdBookOperator::GetBookFolder(wstring& io_Path) {
    io_Path.clear();
    if (m_sBookFolderPath.empty()) {
        // Without a book folder the kind's path would be the Books folder itself, and a copy
        // would replace every book: nothing is answered then.
        wstring path;
        if (m_sBookFolder.empty() ||
            !m_pLibrary->GetBookKindPath(path, KrdLibraryKind::kBookFolder, m_sBookFolder,
                                         KrdPathLocation::kDataOnly, true) ||
            path.empty()) {
            return false;
        }
        m_sBookFolderPath = path;
    }
    io_Path = m_sBookFolderPath;
    return true;
}

bool KrdBookOperator::CreateBookFolder() {
    wstring folder;
    if (GetBookFolder(folder)) {
        CreateFolderPath(WithoutBackslash(folder));
    }
    return true;
}

bool KrdBookOperator::GetStagingPaths(wstring& io_Book, wstring& io_Staging, wstring& io_Aside) {
    wstring folder = m_sStagedBookFolderPath;
    if (!m_bStaged && !GetBookFolder(folder)) {
        return false;
    }
    io_Book = WithoutBackslash(folder);
    io_Staging = io_Book + kStagingSuffix;
    io_Aside = io_Book + kAsideSuffix;
    return true;
}

bool KrdBookOperator::ClearStagingLeftovers(plat::Status* io_pCause) {
    wstring book, staging, aside;
    if (!GetStagingPaths(book, staging, aside)) {
        return KeptFailure(
            plat::Status::Failure(plat::ErrorCode::NotFound,
                                  "no folder for the book " + NarrowText(m_sBookFolder)),
            io_pCause);
    }
    bool bCleared = true;
    if (FileExists(aside, true)) {
        // A process died between moving the old folder aside and renaming the new one in:
        // the old book comes back.
        bCleared = !FileExists(book, true) ? KeptOk(RenameFileTo(aside, book), io_pCause)
                                           : RemoveTree(aside, io_pCause);
    }
    if (FileExists(staging, true)) {
        bCleared = RemoveTree(staging, io_pCause) && bCleared;
    }
    return bCleared;
}

bool KrdBookOperator::CarryUserFiles(const wstring& in_Book, const wstring& in_Staging,
                                     plat::Status* io_pCause) {
    if (!IsFolder(in_Book)) {
        return true;  // a new book: nothing of the user's yet
    }
    bool bCarried = true;
    for (const wstring& table : {GetAnnotationTableName(), GetAnnotationPacketsTableName()}) {
        if (FileExists(in_Book + u"\\" + table, false)) {
            bCarried =
                CopyFilesWithBaseName(table, in_Book, in_Staging, nullptr, 0, nullptr, io_pCause) &&
                bCarried;
        }
    }
    const wstring packets = in_Book + u"\\" + GetAnnotationPacketsFolderName();
    std::vector<wstring> names;
    if (IsFolder(packets) && ListFolderEntries(names, packets, u".qxa", true) && !names.empty()) {
        const wstring target = in_Staging + u"\\" + GetAnnotationPacketsFolderName();
        bCarried = CreateFolderPath(target, io_pCause) && bCarried;
        for (const wstring& name : names) {
            bCarried =
                CopyFileTo(packets + u"\\" + name, target + u"\\" + name, false, io_pCause) &&
                bCarried;
        }
    }
    return bCarried;
}

template <class Fill>
bool KrdBookOperator::StageBookFolder(bool in_bCarryUserFiles, Fill in_Fill) {
    if (m_bStaged) {
        DiscardBookFolder();
    }
    wstring book, staging, aside;
    plat::Status cause;
    if (!GetStagingPaths(book, staging, aside)) {
        return Failed({}, "find the folder of the book " + NarrowText(m_sBookFolder));
    }
    if (!ClearStagingLeftovers(&cause) || !CreateFolderPath(staging, &cause)) {
        return Failed(std::move(cause), "make the folder " + NarrowText(staging));
    }
    std::string narrowStaging;
    const bool bFilled = NarrowPath(staging, narrowStaging) && in_Fill(narrowStaging, &cause) &&
                         (!in_bCarryUserFiles || CarryUserFiles(book, staging, &cause));
    if (!bFilled) {
        // The copy's own failure is the cause; the removal of its remains is a clean-up.
        RemoveTree(staging);
        return Failed(std::move(cause), "copy the book into " + NarrowText(staging));
    }
    m_sStagedBookFolderPath = book + u"\\";
    m_sBookFolderPath = staging + u"\\";
    m_bStaged = true;
    return true;
}

bool KrdBookOperator::CommitBookFolder() {
    wstring book, staging, aside;
    if (!m_bStaged || !GetStagingPaths(book, staging, aside)) {
        return Failed({}, "put in place a copy of the book " + NarrowText(m_sBookFolder) +
                              ": none is staged");
    }
    const bool bHadBook = FileExists(book, true);
    if (bHadBook) {
        // A table of the book that another program holds (a record locked, the table open for
        // writing) would be pulled from under it: the book stays as it is.
        if (plat::Status free = CheckTablesFreeBelow(book); !free) {
            return Failed(std::move(free), "replace the book " + NarrowText(book));
        }
        if (plat::Status moved = RenameFileTo(book, aside); !moved) {
            return Failed(std::move(moved), "move aside " + NarrowText(book));
        }
    }
    if (plat::Status renamed = RenameFileTo(staging, book); !renamed) {
        if (bHadBook) {
            RenameFileTo(aside, book).IgnoreError();  // best effort: the failed rename is the cause
        }
        return Failed(std::move(renamed), "rename " + NarrowText(staging));
    }
    if (bHadBook) {
        // A failure leaves the aside folder, which the next staged copy removes.
        RemoveTree(aside);
    }
    m_bStaged = false;
    m_sBookFolderPath = m_sStagedBookFolderPath;
    m_sStagedBookFolderPath.clear();
    // Every path under the book folder may have come or gone.
    m_pLibrary->ForgetPathsContaining(book);
    return true;
}

bool KrdBookOperator::DiscardBookFolder() {
    wstring book, staging, aside;
    if (!GetStagingPaths(book, staging, aside)) {
        return !m_bStaged;
    }
    if (m_bStaged) {
        m_bStaged = false;
        m_sBookFolderPath = m_sStagedBookFolderPath;
        m_sStagedBookFolderPath.clear();
    }
    return !FileExists(staging, true) || RemoveTree(staging);
}

bool KrdBookOperator::GetStagedBookKindPath(wstring& io_Path, std::int32_t in_lKind,
                                            bool in_bNoCheck) {
    io_Path.clear();
    if (m_sBookFolder.empty()) {
        return false;
    }
    wstring path;
    if (!m_pLibrary->GetBookKindPath(path, in_lKind, m_sBookFolder, KrdPathLocation::kDataOnly,
                                     true) ||
        path.empty()) {
        return false;
    }
    if (m_bStaged) {
        // The same place inside the staging folder: the book folder's part is exchanged.
        const wstring& book = m_sStagedBookFolderPath;
        if (path.compare(0, book.size(), book) != 0) {
            return false;
        }
        path = m_sBookFolderPath + path.substr(book.size());
    }
    io_Path = path;
    return in_bNoCheck || FileExists(path, false);
}

// ---- the library entry

bool KrdBookOperator::UnpackArchive(const wstring& in_Source) {
    const wstring entryName = GetLibEntryTableName();
    plat::Status cause;
    if (m_bArchive) {
        m_pLibrary->GetCompress().ExtractFile(in_Source, entryName, m_sUserFolder);
    } else {
        CopyFilesWithBaseName(entryName, WithoutBackslash(in_Source), m_sUserFolder, nullptr, 0,
                              nullptr, &cause);
    }
    wstring entry = m_sUserFolder;
    AppendBackslash(entry);
    if (FileExists(entry + entryName, false)) {
        return true;
    }
    if (cause.IsOk()) {
        cause = plat::Status::Failure(plat::ErrorCode::NotFound,
                                      "no library entry in " + NarrowText(in_Source));
    }
    return Failed(std::move(cause), "bring the library entry of " + NarrowText(in_Source));
}

void KrdBookOperator::GetSourceBookName(wstring& io_Name, const wstring& in_Source) {
    io_Name.clear();
    if (m_pEntryTable == nullptr) {
        if (m_sUserFolder.empty() &&
            !m_pLibrary->GetKindPath(m_sUserFolder, KrdLibraryKind::kUserFolder,
                                     KrdPathLocation::kDataOnly, false)) {
            return;
        }
        if (!UnpackArchive(in_Source) || !OpenEntryTable(m_sUserFolder)) {
            return;
        }
    }
    ReadEntryText("NAME", io_Name);
}

// ---- copies

void KrdBookOperator::ReportCopyStart(std::uint32_t in_lTotal) {
    if (m_pProgress) {
        m_pProgress(0, TotalValue(in_lTotal), 0, 0, 0);
    }
}

bool KrdBookOperator::CopyBookFolder(bool in_bCopyData, std::uint32_t in_lTotal,
                                     std::int32_t* io_plCounter) {
    ReportCopyStart(in_lTotal);
    wstring folders = MacFolderList();
    if (!in_bCopyData) {
        folders += kListMarker + GetDataSubfolderName();  // the data folders stay on the disk
    }
    const std::string filter = NarrowText(folders);
    std::string source;
    if (!NarrowPath(WithoutBackslash(m_sSource), source)) {
        return Failed({}, "read the book folder " + NarrowText(m_sSource));
    }
    if (plat::Status found = SourceFolderStatus(m_sSource); !found) {
        return Failed(std::move(found), "read the book folder");
    }
    CopyProgressScope progress(m_pProgress, io_plCounter);
    return StageBookFolder(true, [&](const std::string& in_Staging, plat::Status* io_pCause) {
        return CopyFolderTreeFilteredA(source, in_Staging, nullptr, &filter, 1, progress.Callback(),
                                       TotalValue(in_lTotal), progress.Counter(), io_pCause);
    });
}

bool KrdBookOperator::CopyCompactBook(std::uint32_t in_lTotal, std::int32_t* io_plCounter) {
    ReportCopyStart(in_lTotal);
    const std::string prefix = NarrowText(GetViewdataTableName());
    const std::string filter = NarrowText(kListMarker + GetDataSubfolderName() + MacFolderList());
    std::string source;
    if (!NarrowPath(WithoutBackslash(m_sSource), source)) {
        return Failed({}, "read the book folder " + NarrowText(m_sSource));
    }
    if (plat::Status found = SourceFolderStatus(m_sSource); !found) {
        return Failed(std::move(found), "read the book folder");
    }
    CopyProgressScope progress(m_pProgress, io_plCounter);
    return StageBookFolder(true, [&](const std::string& in_Staging, plat::Status* io_pCause) {
        return CopyFolderTreeFilteredA(source, in_Staging, &prefix, &filter, 1, progress.Callback(),
                                       TotalValue(in_lTotal), progress.Counter(), io_pCause);
    });
}

bool KrdBookOperator::CopyBookData(bool in_bDataFolders, std::uint32_t in_lTotal,
                                   std::int32_t* io_plCounter) {
    ReportCopyStart(in_lTotal);
    wstring folder;
    if (!GetBookFolder(folder)) {
        return Failed({}, "find the folder of the book " + NarrowText(m_sBookFolder));
    }
    const wstring source = WithoutBackslash(m_sSource);
    const wstring target = WithoutBackslash(folder);
    CopyProgressScope progress(m_pProgress, io_plCounter);
    plat::Status cause;
    if (in_bDataFolders &&
        !CopyFolderTreeMatching(source, target, GetDataSubfolderName(), 1, progress.Callback(),
                                TotalValue(in_lTotal), progress.Counter(), &cause)) {
        return Failed(std::move(cause), "copy the data folders into " + NarrowText(target));
    }
    const bool bCopied =
        CopyFilesWithBaseName(GetViewdataTableName(), source, target, progress.Callback(),
                              TotalValue(in_lTotal), progress.Counter(), &cause);
    m_pLibrary->ForgetPathsContaining(target);
    return bCopied || Failed(std::move(cause), "copy the view data into " + NarrowText(target));
}

bool KrdBookOperator::DeleteBookData() {
    wstring folder;
    if (!GetBookFolder(folder)) {
        return Failed({}, "find the folder of the book " + NarrowText(m_sBookFolder));
    }
    const wstring book = WithoutBackslash(folder);
    std::vector<wstring> subfolders;
    ListSubfolders(subfolders, book);
    const wstring data = GetDataSubfolderName();
    // The answer is the view data's deletion (see the header); a data folder that stays is
    // still the first cause to name when that fails too.
    plat::Status cause;
    for (const wstring& name : subfolders) {
        if (name.size() >= data.size() && ToLowerText(name.substr(0, data.size())) == data) {
            RemoveTree(book + u"\\" + name, &cause);
        }
    }
    const bool bDeleted = DeleteFilesWithBaseName(GetViewdataTableName(), book, &cause);
    m_pLibrary->ForgetPathsContaining(book);
    return bDeleted || Failed(std::move(cause), "remove the view data of " + NarrowText(book));
}

bool KrdBookOperator::ExpandArchive(bool in_bFresh) {
    wstring book, staging, aside;
    if (!GetStagingPaths(book, staging, aside)) {
        return Failed({}, "find the folder of the book " + NarrowText(m_sBookFolder));
    }
    if (!in_bFresh && !IsFolder(book)) {
        // Nothing to expand over, and nothing is touched.
        return Failed(SourceFolderStatus(book), "expand over the book");
    }
    std::string narrowBook;
    if (!in_bFresh && !NarrowPath(book, narrowBook)) {
        return Failed({}, "read the book folder " + NarrowText(book));
    }
    return StageBookFolder(in_bFresh, [&](const std::string& in_Staging, plat::Status* io_pCause) {
        // Not fresh: the archive's files go over a copy of the installed book.
        if (!in_bFresh &&
            !CopyFolderTreeA(narrowBook, in_Staging, 1, nullptr, 0, nullptr, io_pCause)) {
            return false;
        }
        return m_pLibrary->GetCompress().ExpandArchive(m_sSource, WidenText(in_Staging)) ||
               KeptFailure(plat::Status::Failure(plat::ErrorCode::Io,
                                                 "cannot expand " + NarrowText(m_sSource)),
                           io_pCause);
    });
}

// ---- the source archive and the book's parts

bool KrdBookOperator::DeleteSourceArchive() {
    if (!m_bArchive) {
        return true;
    }
    return !m_sSource.empty() && DeleteFileAt(m_sSource);
}

std::uint32_t KrdBookOperator::GetSourceArchiveSize() {
    std::uint32_t lSize = 0;
    m_pLibrary->GetCompress().GetArchiveSize(m_sSource, lSize);
    return lSize;
}

bool KrdBookOperator::MoveBookTools() {
    wstring source;
    if (!m_pLibrary->GetBookKindPath(source, KrdLibraryKind::kBookToolsFolder, m_sBookFolder,
                                     KrdPathLocation::kDataOnly, false) ||
        !IsFolder(source)) {
        return false;
    }
    wstring target;
    m_pLibrary->GetKindPath(target, KrdLibraryKind::kProgramToolsFolder, KrdPathLocation::kDataOnly,
                            true);
    if (target.empty() || (!IsFolder(target) && !CreateFolder(WithoutBackslash(target)))) {
        return false;
    }
    std::string narrowSource, narrowTarget;
    if (!NarrowPath(WithoutBackslash(source), narrowSource) ||
        !NarrowPath(WithoutBackslash(target), narrowTarget)) {
        return false;
    }
    const bool bCopied = CopyFolderTreeA(narrowSource, narrowTarget, 0, nullptr, 0, nullptr);
    if (bCopied) {
        RemoveFolderTreeA(narrowSource);
        m_pLibrary->ForgetPathsContaining(WithoutBackslash(source));
    }
    return bCopied;
}

std::uint32_t KrdBookOperator::GetDataFoldersSize() {
    wstring folder;
    if (!GetBookFolder(folder)) {
        return 0;
    }
    std::uint32_t lSum = 0;
    for (std::uint32_t n = 1;; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "%04X", static_cast<unsigned>(n));
        const wstring path = folder + GetDataSubfolderName() + WidenText(number);
        if (!IsFolder(path)) {
            return lSum;
        }
        // The bytes of the folder's files: the size of the folder entry itself says nothing.
        lSum += FolderTreeSize(path);
    }
}

bool KrdBookOperator::GetBooksFolderPathA(std::string& io_Path, const std::string& in_Relative) {
    io_Path.clear();
    wstring books;
    if (!m_pLibrary->GetBookKindPath(books, KrdLibraryKind::kBookFolder, wstring(),
                                     KrdPathLocation::kDataOnly, false)) {
        return false;
    }
    std::string narrow;
    if (!NarrowPath(books, narrow)) {
        return false;
    }
    io_Path = narrow + (in_Relative.empty() ? std::string() : in_Relative.substr(1));
    return true;
}
