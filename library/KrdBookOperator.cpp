// The book operator's preparation and identification: opening the library table and the
// book's library entry, finding the book in the library, and the clean-up at the end.
#include "library/KrdBookOperator.h"

#include "datamodel/KrdLibraryKind.h"
#include "datamodel/KrdLibraryNames.h"
#include "foundation/KruText.h"
#include "foundation/files/KruFolderTree.h"
#include "foundation/files/KruPathText.h"
#include "library/KrdLibrary.h"
#include "library/KrdOpenTable.h"
#include "storage/KrdTable.h"

namespace {

const wstring kLibEntryName = u"libentry";

}  // namespace

KrdBookOperator::KrdBookOperator(KrdLibrary* in_pLibrary) : m_pLibrary(in_pLibrary) {}

KrdBookOperator::~KrdBookOperator() {
    if (m_bStaged) {
        DiscardBookFolder();
    }
    // Not virtual here: the derived part is gone already and closed its own tables.
    KrdBookOperator::CloseTables();
    // The unpacked library entry goes in every case, also when nothing was unpacked.
    wstring userFolder;
    if (m_pLibrary != nullptr && m_pLibrary->GetKindPath(userFolder, KrdLibraryKind::kUserFolder,
                                                         KrdPathLocation::kDataOnly, false)) {
        DeleteFilesWithBaseName(kLibEntryName, userFolder);
    }
}

bool KrdBookOperator::Failed(plat::Status in_Cause, const std::string& in_What) {
    m_LastStatus = in_Cause.IsOk() ? plat::Status::Failure(plat::ErrorCode::Io, "cannot " + in_What)
                                   : std::move(in_Cause);
    return false;
}

bool KrdBookOperator::TableFailed(const KrdTable* in_pTable, const std::string& in_What) {
    return Failed(in_pTable != nullptr ? in_pTable->GetLastStatus() : plat::Status(), in_What);
}

void KrdBookOperator::CloseTables() {
    m_pEntryTable.reset();
    m_pLibraryTable.reset();
}

bool KrdBookOperator::OpenLibraryTable() {
    if (!m_pLibrary->GetKindPath(m_sUserFolder, KrdLibraryKind::kUserFolder,
                                 KrdPathLocation::kDataOnly, false)) {
        return Failed({}, "find the library's user folder");
    }
    // A library that has no table yet is looked for in the secondary data folder.
    wstring path;
    if (!m_pLibrary->GetKindPath(path, KrdLibraryKind::kLibraryTable,
                                 KrdPathLocation::kDataOrSecondary, false)) {
        return Failed({}, "find the library table");
    }
    plat::Status cause;
    m_pLibraryTable = OpenExistingTable(m_lTableKind, path, &cause);
    return m_pLibraryTable != nullptr || Failed(std::move(cause), "open " + NarrowText(path));
}

bool KrdBookOperator::OpenEntryTable(const wstring& in_Folder) {
    wstring path = in_Folder;
    AppendBackslash(path);
    path += kLibEntryName;
    plat::Status cause;
    m_pEntryTable = OpenExistingTable(m_lTableKind, path, &cause);
    if (!m_pEntryTable) {
        return Failed(std::move(cause), "open " + NarrowText(path));
    }
    m_sBookFolderPath.clear();
    return true;
}

bool KrdBookOperator::Prepare(const wstring* in_pSource) {
    if (!m_bInPlace) {
        if (in_pSource == nullptr) {
            return true;  // nothing to open
        }
        m_sSource = *in_pSource;
    }
    if (!OpenLibraryTable()) {
        return false;
    }
    wstring entryFolder;
    if (m_bInPlace) {
        // The book folder may be a plain name under the Books folder or a rooted path: its
        // full path is the library's to build.
        if (!GetBookFolder(entryFolder)) {
            return Failed({}, "find the folder of the book " + NarrowText(m_sBookFolder));
        }
    } else {
        if (!UnpackArchive(m_sSource)) {
            return false;
        }
        entryFolder = m_sUserFolder;
    }
    return OpenEntryTable(entryFolder);
}

bool KrdBookOperator::PrepareFromFolder(const wstring& in_Folder) {
    return OpenLibraryTable() && OpenEntryTable(in_Folder);
}

bool KrdBookOperator::ReadEntryText(const char* in_pField, wstring& io_Value) {
    io_Value.clear();
    return m_pEntryTable != nullptr && m_pEntryTable->Top(nullptr) == 0 &&
           !m_pEntryTable->IsEof() && m_pEntryTable->GetString(in_pField, io_Value) == 0;
}

bool KrdBookOperator::FindBookInLibrary(std::int32_t in_lMode) {
    if (m_pLibraryTable == nullptr) {
        return false;
    }
    const bool bEmpty = m_pLibraryTable->GetRecordCount() == 0;
    wstring isbn;
    // The ISBN names the book's folder, which later steps create and remove: anything but
    // one plain name is refused before a file is touched.
    if (!ReadEntryText("ISBN", isbn) || isbn.empty() || !IsSingleName(isbn)) {
        return false;
    }
    m_sIsbn = isbn;
    if (in_lMode == 1) {
        m_sBookFolder = m_sIsbn;
        m_sBookPath = m_sIsbn;
    } else if (in_lMode == 3 && !SetRemovableLocation()) {
        return false;
    }
    if (bEmpty) {
        return false;
    }
    wstring key = m_sIsbn;
    if (!m_pLibraryTable->PadToFieldWidth("ISBN", key) ||
        m_pLibraryTable->Seek(key, "ISBN", true) != 0) {
        return false;
    }
    if (m_pLibraryTable->GetUInt32("ID", m_lBookId) != 0) {
        return false;
    }
    if (in_lMode == 2) {
        if (m_pLibraryTable->GetString("BOOKPATH", m_sBookPath) != 0) {
            return false;
        }
        m_sBookFolder = m_sBookPath;
        std::int32_t lLocationKind = 0;
        m_pLibrary->ResolveRemovablePath(lLocationKind, m_sBookFolder);
    }
    return true;
}

void KrdBookOperator::SetBook(wstring in_BookFolder, std::uint32_t in_lBookId) {
    m_sBookFolder = std::move(in_BookFolder);
    m_lBookId = in_lBookId;
    m_sBookPath = m_sBookFolder;
}

std::uint8_t KrdBookOperator::NotifyStep(std::int32_t in_lA, std::int32_t in_lB, std::int32_t in_lC,
                                         std::int32_t in_lD) {
    if (!m_pProgress) {
        return 1;
    }
    return m_pProgress(in_lA, in_lB, in_lC, in_lD, 0) ? 1 : 0;
}
