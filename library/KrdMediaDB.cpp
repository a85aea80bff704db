#include "library/KrdMediaDB.h"

#include "datamodel/KrdFactory.h"
#include "datamodel/KrdLibraryKind.h"
#include "foundation/KruException.h"
#include "library/KrdLibrary.h"
#include "storage/KrdTable.h"
#include "storage/KrdThreadTableState.h"

namespace {

// The table key of the xBase table: the media database is one whatever the library's kind.
constexpr int kXBaseTable = 1;

// Opens the table object on an existing table at the path, shareable. False when it cannot
// be opened; any other failure of the table layer passes through.
bool OpenExisting(KrdTable& io_Table, const wstring& in_Path) {
    try {
        return io_Table.Open(in_Path, 0, 1, 0, 1) == 0;
    } catch (const KruException& error) {
        if (error.GetCode() != KruExceptionCode::kTableOpenFailed) {
            throw;
        }
        return false;  // the table object keeps why (GetLastStatus)
    }
}

}  // namespace

KrdMediaDB::KrdMediaDB() = default;

KrdMediaDB::~KrdMediaDB() = default;

bool KrdMediaDB::Open(KrdLibrary* in_pLibrary) {
    if (in_pLibrary == nullptr) {
        return false;
    }
    m_pLibrary = in_pLibrary;
    m_pTable = OpenTable(KrdLibraryKind::kMediaDBTable);
    return true;
}

KrdTable* KrdMediaDB::GetTable() {
    if (!m_pTable) {
        m_pTable = OpenTable(KrdLibraryKind::kMediaDBTable);
    }
    return m_pTable.get();
}

std::unique_ptr<KrdTable> KrdMediaDB::OpenTable(std::int32_t in_lKind) {
    wstring path;
    if (m_pLibrary == nullptr ||
        !m_pLibrary->GetBookKindPath(path, in_lKind, wstring(), KrdPathLocation::kDataOrSecondary,
                                     false)) {
        return nullptr;
    }
    std::unique_ptr<KrdTable> pTable = KrdFactory().CreateTable(kXBaseTable);
    if (!pTable || !OpenExisting(*pTable, path)) {
        return nullptr;
    }
    return pTable;
}

void KrdMediaDB::CloseAndDelete() {
    if (!m_pTable) {
        return;
    }
    m_pTable.reset();
    AnnounceSecondaryTable();
}

void KrdMediaDB::Reopen() {
    if (!m_pTable) {
        return;
    }
    // Its answer is not needed: only a batch, which this table never holds, can leave records
    // unwritten at a close, and the open below lets go of the old files in any case.
    static_cast<void>(m_pTable->Close());
    const wstring path = AnnounceSecondaryTable();
    // A table that cannot be opened there is not kept closed: GetTable would hand out a
    // table that answers nothing, for good. Without one, GetTable tries the normal rules.
    if (path.empty() || !OpenExisting(*m_pTable, path)) {
        m_pTable.reset();
    }
}

wstring KrdMediaDB::AnnounceSecondaryTable() {
    wstring path;
    // A missing file is announced all the same: a manager may still hold the file of a disk
    // that has gone. The answer only says whether the file is there now.
    m_pLibrary->GetKindPath(path, KrdLibraryKind::kMediaDBTable, KrdPathLocation::kSecondaryOnly,
                            false);
    // An empty path would match every table a manager keeps.
    if (!path.empty()) {
        NotifyFileReplaced(path);
    }
    return path;
}
